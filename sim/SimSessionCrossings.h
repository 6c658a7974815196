#pragma once

#include <QJsonObject>

// Where one student's session and another's met in a request, for one student: what browsers
// that share cookies, or hand one student's page another student's cookie, would send. A platform
// serving several students at once, each in a browser of their own, sees none of it.
struct SimSessionCrossings {
    // Requests whose cookies held a session of this student and one of another student at once
    // (either may have ended already); counted for both.
    int mixedSessionRequests = 0;
    // Reports, saves, leave beacons and events of this student's players sent under the valid
    // session of another student.
    int foreignPlayerCalls = 0;
    // Logins of this student posted with the valid session of another student in the cookies.
    int foreignSessionLogins = 0;

    QJsonObject toJson() const
    {
        return {{QStringLiteral("mixedSessionRequests"), mixedSessionRequests},
            {QStringLiteral("foreignPlayerCalls"), foreignPlayerCalls},
            {QStringLiteral("foreignSessionLogins"), foreignSessionLogins}};
    }
};
