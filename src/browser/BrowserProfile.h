#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QWebEngineProfile;

// The one browser profile shared by both tabs. It lives on disk so that the platform's login
// cookies survive a restart. A second running copy of the program cannot share the folder safely
// and falls back to a profile that keeps nothing.
class BrowserProfile : public QObject
{
    Q_OBJECT
public:
    // storageFolder empty: the user's data folder. offTheRecord: never touch the disk (tests).
    explicit BrowserProfile(const QString &storageFolder = {}, bool offTheRecord = false, QObject *parent = nullptr);
    ~BrowserProfile() override;

    QWebEngineProfile *profile() const { return m_profile; }
    bool isPersistent() const;

    static QString defaultStorageFolder();

private:
    std::unique_ptr<QLockFile> m_lock;
    QWebEngineProfile *m_profile = nullptr;
};
