// The cookies of one site forgotten in the browser profile, as the study queue logs a student out
// of a platform whose pages offer no logout: the site's own and its hosts' go, including those of
// a site served on loopback for it; another site's stay, and so does one whose name only ends the
// same way.

#include "TestMain.h"
#include "browser/BrowserProfile.h"
#include "browser/SiteCookies.h"

#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace {

QNetworkCookie cookie(const QByteArray &name, const QString &domain)
{
    QNetworkCookie made(name, "value");
    made.setDomain(domain);
    made.setPath(u"/"_s);
    return made;
}

QStringList namesOf(const QList<QNetworkCookie> &cookies)
{
    QStringList names;
    for (const QNetworkCookie &c : cookies)
        names << QString::fromLatin1(c.name());
    names.sort();
    return names;
}

} // namespace

class TestSiteCookies : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void forgetsOnlyTheSitesCookies();
};

void TestSiteCookies::forgetsOnlyTheSitesCookies()
{
    BrowserProfile profile({}, true);
    // The engine starts the profile's store with its first page.
    QWebEnginePage page(profile.profile());
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setUrl(QUrl(u"about:blank"_s));
    QVERIFY(loaded.wait(10000));
    QWebEngineCookieStore *store = profile.profile()->cookieStore();
    SiteCookies cookies(store);
    QSignalSpy added(store, &QWebEngineCookieStore::cookieAdded);
    QSignalSpy removed(store, &QWebEngineCookieStore::cookieRemoved);
    const QList<std::pair<QNetworkCookie, QUrl>> set {
        {cookie("host", u"www.varnelle.cn"_s), QUrl(u"http://www.varnelle.cn/"_s)},
        {cookie("domain", u".varnelle.cn"_s), QUrl(u"http://varnelle.cn/"_s)},
        {cookie("loopback", u"www.varnelle.cn.localhost"_s), QUrl(u"http://www.varnelle.cn.localhost/"_s)},
        {cookie("other", u"www.example.org"_s), QUrl(u"http://www.example.org/"_s)},
        {cookie("lookalike", u"notvarnelle.cn"_s), QUrl(u"http://notvarnelle.cn/"_s)},
    };
    for (const auto &[c, origin] : set)
        store->setCookie(c, origin);
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 5, 10000);
    QCOMPARE(namesOf(cookies.of(u"varnelle.cn"_s)), (QStringList {u"domain"_s, u"host"_s, u"loopback"_s}));

    // It returns once the engine has let them go, not merely asked it to.
    QVERIFY(cookies.clear(u"varnelle.cn"_s, std::chrono::milliseconds(10000)));
    QCOMPARE(removed.size(), 3);
    QVERIFY(cookies.of(u"varnelle.cn"_s).isEmpty());
    QCOMPARE(namesOf(cookies.of(u"example.org"_s)), QStringList {u"other"_s});
    QCOMPARE(namesOf(cookies.of(u"notvarnelle.cn"_s)), QStringList {u"lookalike"_s});
}

VARNELLE_TEST_MAIN(TestSiteCookies)
#include "tst_sitecookies.moc"
