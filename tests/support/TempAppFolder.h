#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away program folder holding sysfiles/dbase.kvq freshly made from the checked-in script,
// and a private folder for the password key.
class TempAppFolder
{
public:
    explicit TempAppFolder(bool withDatabase = true);

    bool isValid() const { return m_valid; }
    // With trailing separator, like the program's own folder.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString databasePath() const { return path() + QStringLiteral("sysfiles/dbase.kvq"); }
    QString keyFolder() const { return path() + QStringLiteral("keys"); }

    // Runs raw SQL on the database file behind the program's back (to set up legacy rows, or to
    // look at every column). Rows, if wanted, come back as their cells joined by '|'.
    bool execRaw(const QString &sql, QStringList *rows = nullptr) const;
    // Every byte of the database file and its write-ahead log.
    QByteArray rawBytes() const;

    static bool makeDatabase(const QString &target);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
