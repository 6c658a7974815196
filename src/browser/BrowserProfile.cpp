#include "browser/BrowserProfile.h"

#include <QDir>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

BrowserProfile::BrowserProfile(const QString &storageFolder, bool offTheRecord, QObject *parent)
    : QObject(parent)
{
    const QString folder = storageFolder.isEmpty() ? defaultStorageFolder() : storageFolder;
    if (!offTheRecord && QDir().mkpath(folder)) {
        auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/profile.lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_profile = new QWebEngineProfile(QStringLiteral("varnelle"), this);
            m_profile->setPersistentStoragePath(folder + QStringLiteral("/storage"));
            m_profile->setCachePath(folder + QStringLiteral("/cache"));
            m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        }
    }
    if (!m_profile)
        m_profile = new QWebEngineProfile(this);
    // Every page inherits these: the player is clicked and started by automation, not by a person,
    // and links that open windows are clicked from scripts.
    // The platform's pages in Chinese where it offers more than one language.
    m_profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
    m_profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
}

BrowserProfile::~BrowserProfile()
{
    // Pages must be gone before their profile; the owner destroys the views first.
    delete m_profile;
    m_profile = nullptr;
}

bool BrowserProfile::isPersistent() const
{
    return m_lock != nullptr;
}

QString BrowserProfile::defaultStorageFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/varnelle-assistant/browser");
}
