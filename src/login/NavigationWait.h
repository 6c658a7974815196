#pragma once

#include <chrono>

class LoginWindow;

// The login's wait for its page: an event loop that ends when the window reports navigationDone,
// when the time limit is reached or when the program is closing. Timers, browser events and input
// go on meanwhile; no CPU is used while nothing happens.
class NavigationWait
{
public:
    enum class Outcome {
        Done, // navigationDone is set
        TimedOut, // the limit was reached first
        Closing, // the main window is closing or the application is quitting
    };

    static Outcome wait(LoginWindow &window, std::chrono::milliseconds limit);
};
