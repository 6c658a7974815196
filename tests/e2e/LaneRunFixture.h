#pragma once

#include "StudyRunFixture.h"
#include "TempAppFolder.h"
#include "app/QueueDialog.h"
#include "courses/LaneQueue.h"
#include "courses/ProcessLaneLauncher.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSpinBox>
#include <QTemporaryDir>

#include <map>
#include <memory>

// The program the person sees, put together in this process as its entry point does, against the
// simulated platform, with its study lanes real processes of the built program at the platform's
// speed. The program is copied into the program folder of the store it uses, so that its lanes
// open the same store; they run with this fixture's user folders (its password key, their
// browser profiles), fresh for each test.
struct LaneRunFixture {
    LaneRunFixture(const SimOptions &options, QObject *context)
        : platform(options)
        , profile(QString(), true)
    {
        ready = home.isValid() && folder.isValid() && platform.start();
        for (const auto &[name, sub] :
            std::initializer_list<std::pair<const char *, const char *>> {{"HOME", ""}, {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CACHE_HOME", "/.cache"}, {"XDG_RUNTIME_DIR", "/runtime"}})
            qputenv(name, QFile::encodeName(home.path() + QLatin1String(sub)));
        QDir().mkpath(home.path() + QStringLiteral("/runtime"));
        QFile::setPermissions(
            home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ready = ready && QFile::copy(QStringLiteral(VARNELLE_APP_DIR "/varnelle-assistant"), programFile());
        launcher = std::make_unique<ProcessLaneLauncher>(
            std::chrono::seconds(20), programFile(), laneArguments(options.speed));
        program = std::make_unique<ProgramAssembly>(StudyRunFixture::runTimings(options), profile.profile(),
            ProgramAssembly::Services {shutdown, folder.path(), keyFolder(), nullptr, nullptr,
                folder.path() + QStringLiteral("autostart"), nullptr, nullptr, folder.path() + QStringLiteral("user"),
                nullptr, launcher.get()});
        program->lane().automation().start();
        program->window().resize(1200, 800);
        // The memory this machine has is not what is tested: the dialog allows the lanes asked for.
        QFile meminfo(folder.path() + QStringLiteral("meminfo"));
        ready = ready && meminfo.open(QIODevice::WriteOnly) && meminfo.write("MemAvailable:   16777216 kB\n") > 0;
        meminfo.close();
        program->queueDialog().setLaneLimit(LaneLimit(meminfo.fileName()));
        LaneQueue *lanes = program->laneQueue();
        QObject::connect(lanes, &LaneQueue::laneStarted, context, [this](int lane, const QString &student) {
            events << Event {Event::Started, lane, student, !launcher->isRunning(lane)};
        });
        QObject::connect(lanes, &LaneQueue::laneMessage, context, [this](int lane, const LaneMessage &message) {
            if (message.kind == LaneMessage::Kind::Ended)
                events << Event {Event::Told, lane, message.student, message.result != LaneMessage::Result::Skipped};
        });
        QObject::connect(launcher.get(), &LaneLauncher::ended, context, [this](int lane, bool cleanly) {
            events << Event {Event::Ended, lane, QString(), cleanly};
        });
        QObject::connect(lanes, &LaneQueue::finished, context, [this](const QString &summary) {
            finished << summary;
            for (int lane = 1; lane <= LaneQueue::kMostLanes; ++lane)
                runningAtFinish += launcher->isRunning(lane) ? 1 : 0;
        });
        // The platform's books of each student's counting, looked at as the study goes.
        sampler.setInterval(250);
        QObject::connect(&sampler, &QTimer::timeout, context, [this] { sample(); });
        sampler.start();
    }

    static QStringList laneArguments(double speed) { return {QStringLiteral("--lane-speed"), QString::number(speed)}; }
    QString programFile() const { return folder.path() + QStringLiteral("varnelle-assistant"); }
    QString keyFolder() const { return home.path() + QStringLiteral("/.config/varnelle-assistant"); }
    Tfrm_main &window() { return program->window(); }
    LaneQueue &lanes() { return *program->laneQueue(); }
    Tdm_Dbase &dbase() { return program->dbase(); }

    // Stores the platform's students, the given ones with a password it turns down.
    bool storeStudents(const QList<int> &wrongPasswords = {})
    {
        const QList<SimStudentAccount> students = platform.options().students;
        for (int k = 0; k < students.size(); ++k) {
            const SimStudentAccount &s = students[k];
            const QString password = wrongPasswords.contains(k) ? QStringLiteral("not-the-password") : s.password;
            if (!dbase().insertStudent(StudentRecord {s.name, platform.loginUrl().toString(), s.id, password, 600}))
                return false;
        }
        return true;
    }

    // Shows the window on the platform's home page, as the program starts.
    bool showOnHomePage()
    {
        if (!dbase().saveMainURL(platform.baseUrl().toString()))
            return false;
        window().show();
        return waitForPage(window().tabs().tabView(0), platform.baseUrl());
    }

    // "排队挂机" over every stored student with "同时学习的学员数" at laneCount and the computer
    // turned off at the end, answered from the dialog's own loop as a person answers it.
    bool startQueue(int laneCount)
    {
        QueueDialog *dialog = &program->queueDialog();
        bool chosen = false;
        QObject::connect(
            dialog, &QueueDialog::formShown, dialog,
            [dialog, &chosen, laneCount] {
                for (int row = 0; row < dialog->lst_students->count(); ++row)
                    dialog->lst_students->item(row)->setCheckState(Qt::Checked);
                dialog->cmb_finish->setCurrentIndex(2);
                dialog->spn_lanes->setValue(laneCount);
                chosen = dialog->spn_lanes->value() == laneCount;
                dialog->Btn_ok->click();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        window().ui().Btn_pdgj->click();
        return chosen && lanes().active() && lanes().laneCount() == laneCount;
    }

    QJsonArray students() const { return platform.state()[QStringLiteral("students")].toArray(); }
    QJsonObject student(int index) const { return students()[index].toObject(); }
    int studentIndex(const QString &name) const
    {
        const QList<SimStudentAccount> all = platform.options().students;
        for (int k = 0; k < all.size(); ++k) {
            if (all[k].name == name)
                return k;
        }
        return -1;
    }
    static bool allFinished(const QJsonObject &student)
    {
        for (const QJsonValue &course : student[QStringLiteral("courses")].toArray()) {
            if (!course[QStringLiteral("finished")].toBool())
                return false;
        }
        return true;
    }
    // The student's counting at the platform has gone on for at least seconds of its time.
    bool counting(int index, double seconds = 0) const
    {
        const QJsonObject s = student(index);
        const double since = s[QStringLiteral("countingSince")].toDouble(-1);
        return since >= 0 && s[QStringLiteral("lastCountedAt")].toDouble() - since >= seconds;
    }

    void sample()
    {
        const QJsonArray all = students();
        for (int k = 0; k < all.size(); ++k) {
            const QJsonObject s = all[k].toObject();
            const double since = s[QStringLiteral("countingSince")].toDouble(-1);
            if (since < 0)
                continue;
            double &until = spans[k][since];
            until = std::max(until, s[QStringLiteral("lastCountedAt")].toDouble());
        }
    }
    // Whether every student had a span of unbroken counting going on at one moment of the
    // platform's time together with the others.
    bool countedTogether() const
    {
        std::function<bool(int, double, double)> overlap = [&](int k, double from, double until) {
            if (k == int(platform.options().students.size()))
                return from < until;
            const auto found = spans.find(k);
            if (found == spans.end())
                return false;
            for (const auto &[since, to] : found->second) {
                if (overlap(k + 1, std::max(from, since), std::min(until, to)))
                    return true;
            }
            return false;
        };
        return overlap(0, 0, 1e12);
    }

    // A lane started for a student (cleanly: no process of that lane was left), its "ended" told
    // (cleanly: the student was not skipped), its process ended (cleanly: after its "ended").
    struct Event {
        enum Kind { Started, Told, Ended } kind;
        int lane;
        QString student;
        bool cleanly;
    };

    QTemporaryDir home;
    TempAppFolder folder;
    SimPlatform platform;
    bool ready = false;
    RecordingShutdown shutdown;
    BrowserProfile profile;
    // Outlives the program, which stops its lanes through it.
    std::unique_ptr<ProcessLaneLauncher> launcher;
    std::unique_ptr<ProgramAssembly> program;
    QList<Event> events;
    QList<Event> eventsOf(Event::Kind kind) const
    {
        QList<Event> found;
        for (const Event &event : events) {
            if (event.kind == kind)
                found << event;
        }
        return found;
    }
    QStringList finished;
    // Lane processes still there as the queue told its end.
    int runningAtFinish = 0;
    QTimer sampler;
    // Each student's spans of unbroken counting: where one began, the last moment seen counted.
    std::map<int, std::map<double, double>> spans;
};
