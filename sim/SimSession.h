#pragma once

#include <QString>

// A login: the cookie token, whose it is and when it began (simulated time).
struct SimSession {
    QString token;
    int student = -1;
    qint64 loginSimMs = 0;
    bool ended = false;   // logged out, or expired and already reported
    bool expired = false; // ended by the platform rather than by the student
    bool loggedOut = false; // ended by the student's own logout
    qint64 endSimMs = -1;   // when it was logged out or found expired; -1 while it runs
};
