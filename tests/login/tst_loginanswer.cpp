// What the platform answered a submitted login with, read from tab page 0 in a real browser: the
// collected page variants (the student's page at the login address, the form back with its
// message, the busy page with its box before the document) and the stand-in platform's own
// answers, each loaded after the form it answers; and the form's own page, which is no answer.

#include "LoginFixture.h"
#include "PageVariants.h"
#include "SimOptions.h"
#include "SimPortalPages.h"
#include "SimStudent.h"
#include "WindowTestMain.h"
#include "browser/PageDialog.h"
#include "login/LoginAnswer.h"

#include <QTimer>

class TestLoginAnswer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void theFormsOwnPageIsNoAnswer();
};

namespace {

using Kind = LoginAnswer::Kind;

const QString kWrongRecord = QStringLiteral("登录失败：身份证号、姓名或密码错误，请重新输入。");
const QString kBusy = QStringLiteral("系统繁忙，请稍后再试。");

QString simLogin(const QString &error = QString(), const QString &notice = QString(), bool captcha = false)
{
    return SimPortalPages::login(error, notice, QString(), QStringLiteral("110101199001011234"),
        QStringLiteral("王小明"), captcha ? QStringLiteral("0123abcd") : QString());
}

} // namespace

void TestLoginAnswer::answers_data()
{
    QTest::addColumn<QString>("variant"); // a file of the collected variants, or none
    QTest::addColumn<QString>("html"); // the page itself when there is no file
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("form");
    QTest::addColumn<int>("boxes"); // boxes the page raises while it loads

    QTest::newRow("l09: the login address, logged in already")
        << QStringLiteral("login/l09-logged-in.html") << QString() << Kind::Accepted << QString() << false << 0;
    QTest::newRow("l11: the form back, the record refused")
        << QStringLiteral("login/l11-refused-password.html") << QString() << Kind::Refused
        << QStringLiteral("身份证号或密码错误！") << true << 0;
    QTest::newRow("l12: busy, the box before the doctype, no form")
        << QStringLiteral("login/l12-refused-busy.html") << QString() << Kind::Refused << kBusy << false << 1;

    const SimStudent student {SimOptions::demoStudent(), {}};
    QTest::newRow("stand-in: the student's space")
        << QString() << SimPortalPages::studentSpace(student, false) << Kind::Accepted << QString() << false << 0;
    QTest::newRow("stand-in: wrong record")
        << QString() << simLogin(kWrongRecord) << Kind::Refused << kWrongRecord << true << 0;
    QTest::newRow("stand-in: wrong captcha code")
        << QString() << simLogin(QStringLiteral("验证码错误，请重新输入。"), QString(), true) << Kind::Refused
        << QStringLiteral("验证码错误，请重新输入。") << true << 0;
    QTest::newRow("stand-in: busy") << QString() << SimPortalPages::busy() << Kind::Refused << kBusy << false << 1;
    QTest::newRow("stand-in: login page again, no message")
        << QString() << simLogin(QString(), QStringLiteral("您的登录已超时，请重新登录。")) << Kind::Refused
        << QString() << true << 0;
    QTest::newRow("stand-in: home page, nobody named")
        << QString() << SimPortalPages::home(QString()) << Kind::Unclear << QString() << false << 0;
}

void TestLoginAnswer::answers()
{
    QFETCH(QString, variant);
    QFETCH(QString, html);
    QFETCH(Kind, kind);
    QFETCH(QString, reason);
    QFETCH(bool, form);
    QFETCH(int, boxes);
    if (!variant.isEmpty()) {
        if (!PageVariants::available())
            QSKIP("the collected page variants are not there");
        const std::optional<QString> page = PageVariants::page(variant);
        QVERIFY2(page, qPrintable(variant));
        html = *page;
    }
    LoginFixture f;
    f.site.set(QStringLiteral("/answer.html"), html);
    // The box a page raises is answered as the dismissal would.
    int raised = 0;
    connect(f.tab(0)->webPage(), &WebPage::dialogOpened, this, [&raised](PageDialog *box) {
        ++raised;
        QTimer::singleShot(0, box, &PageDialog::answerYes);
    });
    // The form the answer comes to: the document the login was sent from.
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/login.html"), LoginPages::kHost)));
    const PageDocument sentFrom = f.pages.TabDocument(0);
    QVERIFY(!sentFrom.isNull());
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/answer.html"), LoginPages::kHost)));

    const LoginAnswer answer = LoginAnswer::read(f.pages, sentFrom);
    QCOMPARE(answer.kind(), kind);
    QCOMPARE(answer.refused(), kind == Kind::Refused);
    QCOMPARE(answer.reason(), reason);
    QCOMPARE(answer.formShown(), form);
    QCOMPARE(raised, boxes);
    // Taken without the form's own document, the answer reads the same.
    const LoginAnswer again = LoginAnswer::read(f.pages);
    QCOMPARE(again.kind(), kind);
    QCOMPARE(again.reason(), reason);
}

// Until the platform's answer has come, tab page 0 shows the form's own document: that tells
// nothing, though it is a login page; nor does a tab page without any document.
void TestLoginAnswer::theFormsOwnPageIsNoAnswer()
{
    LoginFixture f;
    QCOMPARE(LoginAnswer::read(f.pages).kind(), Kind::Pending);
    f.site.set(QStringLiteral("/login.html"), simLogin(kWrongRecord));
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/login.html"), LoginPages::kHost)));
    const PageDocument sentFrom = f.pages.TabDocument(0);
    const LoginAnswer pending = LoginAnswer::read(f.pages, sentFrom);
    QCOMPARE(pending.kind(), Kind::Pending);
    QVERIFY(pending.reason().isEmpty());
    QVERIFY(!pending.formShown());
    // The same page loaded anew is an answer: the form came back.
    QVERIFY(load(f.tab(0), f.site.url(QStringLiteral("/login.html"), LoginPages::kHost)));
    const LoginAnswer back = LoginAnswer::read(f.pages, sentFrom);
    QCOMPARE(back.kind(), Kind::Refused);
    QCOMPARE(back.reason(), kWrongRecord);
    QVERIFY(back.formShown());
}

VARNELLE_WINDOW_TEST_MAIN(TestLoginAnswer)
#include "tst_loginanswer.moc"
