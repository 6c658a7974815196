#pragma once

#include <QString>

#include <optional>

// What a study lane and the program that started it tell each other, one line of JSON each way.
// A lane is a program of its own that studies one student of a queue (see LaneOptions); it writes
// its messages to its standard output and reads its commands from its standard input. The lines
// are plain JSON objects with a "kind"; fields a reader does not know are ignored, so that either
// side may learn more later.
//
// From the lane:
//   {"kind":"started","student":"..."}                       the lane is up and logs the student in
//   {"kind":"state","student":"...","course":2,"courses":3,"progress":"45%","elapsedMs":7500000,
//    "state":"studying","text":"第 2/3 门  进度 45%  已学习 2小时05分"}
//                                                              how far it has come, at least once a minute
//   {"kind":"ended","student":"...","result":"done"|"nothing"|"skipped","why":"..."}
//                                                              the student's study is over; the lane ends next
// To the lane:
//   {"kind":"show"}   bring the lane's window to the front
//   {"kind":"stop"}   stop studying (the person's "停止挂机") and end
// The end of the lane's standard input (the program that started it has gone) stops the lane as
// "stop" does, without telling the student done: whoever takes the queue up again studies them on.
struct LaneMessage {
    enum class Kind { Started, State, Ended, Show, Stop };
    // What a lane is doing, for the colour of its row.
    enum class Activity { LoggingIn, Studying, Recovering, HandedOff, Ended };
    enum class Result { Done, Nothing, Skipped };

    Kind kind = Kind::State;
    QString student;
    int course = 0;
    int courses = 0;
    QString progress;
    qint64 elapsedMs = -1;
    Activity activity = Activity::LoggingIn;
    QString text;
    Result result = Result::Done;
    QString why;

    bool operator==(const LaneMessage &) const = default;

    // One line of JSON, ending in '\n'.
    QByteArray toLine() const;
    // None for a line that is not such an object or has no kind it knows (a line written by
    // something else in the lane, say).
    static std::optional<LaneMessage> fromLine(const QByteArray &line);

    static LaneMessage started(const QString &student);
    static LaneMessage ended(const QString &student, Result result, const QString &why = QString());
    static LaneMessage command(Kind kind);
};
