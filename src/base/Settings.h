#pragma once

#include <QString>

// The program's fixed settings. There is no command line, environment variable or file for them:
// they are set here, and tests may change them in code.
struct Settings {
    // A login address must lie on this domain before the program types a password into it.
    QString platformDomain = QStringLiteral("varnelle.cn");
    // The host that serves the platform's login page.
    QString platformLoginHost = QStringLiteral("www.varnelle.cn");
    // Opened by the "作者主页" button.
    QString authorHomeUrl = QStringLiteral("http://www.varnelle.cn/");
    // The database password of the original file format. SQLite has no database password, so the
    // store does not use it; kept so that the value has one home.
    QString databasePassword = QStringLiteral("KVQ%^*^^&^%");

    static Settings &instance();
};
