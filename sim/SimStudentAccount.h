#pragma once

#include <QString>

// A student the platform knows: the three values its login form asks for.
struct SimStudentAccount {
    QString id;       // identity number, typed into tbx_UserID
    QString name;     // typed into tbx_UserName
    QString password; // typed into tbx_Password
};
