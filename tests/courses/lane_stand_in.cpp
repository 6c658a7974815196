// Stands in for a study lane in the launcher's test: started as the program starts a lane, it
// writes what a lane writes and ends in the way its last argument names. It reads nothing but
// its own arguments and standard input.
//   tells     started, a state naming its arguments, an ending cut in two around a "show" from
//             its standard input, and a line that is no message; ends well
//   crashes   started, then aborts
//   quits     started, then ends well without an ending
//   fails     started and an ending, then ends with an error
//   trails    an ending without its line break, then ends well
//   obeys     started, then ends well without an ending at "stop" or the end of its input
//   ignores   started, then waits for ever whatever it is told

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

std::string argument(int argc, char **argv, const char *name)
{
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], name) == 0)
            return argv[k + 1];
    }
    return {};
}

void write(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::string startedLine(const std::string &student)
{
    return "{\"kind\":\"started\",\"student\":\"" + student + "\"}\n";
}

// The signal the lane is sent when its parent ends, 0 for none.
int parentDeathSignal()
{
    int signal = 0;
#ifdef __linux__
    prctl(PR_GET_PDEATHSIG, &signal);
#endif
    return signal;
}

// Whether a line read from standard input holds what; false at its end.
bool readLineWith(const char *what)
{
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        if (std::strstr(line, what))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string student = argument(argc, argv, "--lane-student");
    const std::string behaviour = argc > 1 ? argv[argc - 1] : "";
    const std::string ended = "{\"kind\":\"ended\",\"student\":\"" + student + "\",\"result\":\"skipped\"}";
    if (behaviour == "tells") {
        std::string all;
        for (int k = 1; k < argc; ++k)
            all += (k > 1 ? " " : "") + std::string(argv[k]);
        write(startedLine(student));
        write("{\"kind\":\"state\",\"student\":\"" + student + "\",\"course\":" + argument(argc, argv, "--lane")
            + ",\"courses\":" + argument(argc, argv, "--lane-minutes") + ",\"progress\":\""
            + std::to_string(parentDeathSignal()) + "\",\"text\":\"" + all + "\"}\n");
        write(ended.substr(0, ended.size() / 2));
        if (!readLineWith("\"show\""))
            return 4;
        write(ended.substr(ended.size() / 2) + "\nnot a message\n");
        return 0;
    }
    if (behaviour == "crashes") {
        write(startedLine(student));
        std::abort();
    }
    if (behaviour == "quits") {
        write(startedLine(student));
        return 0;
    }
    if (behaviour == "fails") {
        write(startedLine(student) + ended + "\n");
        return 3;
    }
    if (behaviour == "trails") {
        write(ended);
        return 0;
    }
    if (behaviour == "obeys") {
        write(startedLine(student));
        readLineWith("\"stop\"");
        return 0;
    }
    if (behaviour == "ignores") {
        write(startedLine(student));
        for (;;)
            pause();
    }
    return 5;
}
