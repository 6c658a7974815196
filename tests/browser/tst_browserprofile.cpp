// The shared browser profile: the platform's cookies survive a restart, and a second running
// copy never shares the folder.

#include "LocalPages.h"
#include "TestMain.h"
#include "PageWaits.h"
#include "browser/BrowserProfile.h"
#include "browser/WebView.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineProfile>

namespace {

// Whether the profile's cookie database on disk holds value.
bool cookieStoreHolds(const QString &folder, const QByteArray &value)
{
    QDirIterator files(folder, {QStringLiteral("Cookies*")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(value))
            return true;
    }
    return false;
}

} // namespace

class TestBrowserProfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cookiesSurviveRestart();
    void secondCopyFallsBackToPrivateProfile();
};

void TestBrowserProfile::cookiesSurviveRestart()
{
    LocalPages pages;
    pages.set(QStringLiteral("/space.html"), QStringLiteral("<p>学习空间</p>"));
    const QUrl url = pages.url(QStringLiteral("/space.html"));
    QTemporaryDir storage;
    {
        BrowserProfile profile(storage.path());
        QVERIFY(profile.isPersistent());
        auto view = std::make_unique<WebView>(profile.profile());
        view->load(url);
        QVERIFY(waitForPage(view.get(), url));
        // A session cookie, as login pages set them: kept across restarts all the same.
        runScript(view.get(), QStringLiteral("document.cookie = 'ASP.NET_SessionId=abc123; path=/';"));
        QCOMPARE(runScript(view.get(), QStringLiteral("document.cookie")).toString(),
                 QStringLiteral("ASP.NET_SessionId=abc123"));
    }
    // The engine writes its cookie store behind the profile's back, on its own schedule and at the
    // latest when the profile is released; a program that starts again reads what was written.
    // Within one process that moment is the sync point.
    QTRY_VERIFY_WITH_TIMEOUT(cookieStoreHolds(storage.path(), "abc123"), 60000);
    BrowserProfile again(storage.path());
    QVERIFY(again.isPersistent());
    auto view = std::make_unique<WebView>(again.profile());
    view->load(url);
    QVERIFY(waitForPage(view.get(), url));
    QCOMPARE(runScript(view.get(), QStringLiteral("document.cookie")).toString(),
             QStringLiteral("ASP.NET_SessionId=abc123"));
}

void TestBrowserProfile::secondCopyFallsBackToPrivateProfile()
{
    QTemporaryDir storage;
    BrowserProfile first(storage.path());
    BrowserProfile second(storage.path());
    QVERIFY(first.isPersistent());
    QVERIFY(!second.isPersistent());
    QVERIFY(second.profile()->isOffTheRecord());
}

VARNELLE_TEST_MAIN(TestBrowserProfile)
#include "tst_browserprofile.moc"
