// "设置" and the autostart entry it writes: a valid desktop entry (desktop-file-validate says so)
// whose Exec, read back the way the desktop reads it, names the program, whatever its path holds;
// the box shows whether the entry is there; unticking removes it; a failed write is told.

#include "WindowTestMain.h"
#include "app/SettingsDialog.h"
#include "browser/MessageBoxes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entryStartsTheProgram_data();
    void entryStartsTheProgram();
    void writeFailureIsTold();
    void userFolderFollowsXdg();
    void screenshot();
};

namespace {

// The Exec value's arguments as the desktop reads them: the string's escapes first, then the
// quoting, then "%%".
QStringList execArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\') || i + 1 == value.size()) {
            unescaped += value.at(i);
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's':
            unescaped += QLatin1Char(' ');
            break;
        case 'n':
            unescaped += QLatin1Char('\n');
            break;
        case 't':
            unescaped += QLatin1Char('\t');
            break;
        case 'r':
            unescaped += QLatin1Char('\r');
            break;
        default:
            unescaped += value.at(i);
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped.at(i);
        if (quoted && c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
            current += unescaped.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c == QLatin1Char(' ')) {
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        arguments << current;
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

// Ticks or unticks the box and presses OK, as the person does.
void choose(SettingsDialog &dialog, bool autostart)
{
    dialog.show();
    dialog.autostartBox->setChecked(autostart);
    dialog.okButton->click();
}

} // namespace

void TestSettingsDialog::init()
{
    MessageBoxes::clearTestState();
}

void TestSettingsDialog::entryStartsTheProgram_data()
{
    QTest::addColumn<QString>("program"); // below the temporary folder
    QTest::newRow("plain path") << QStringLiteral("/opt/varnelle/varnelle-assistant");
    QTest::newRow("spaces and Chinese") << QStringLiteral("/学员 甲/挂机 助手/varnelle-assistant");
    QTest::newRow("characters the desktop escapes")
        << QStringLiteral(R"(/a "b" $HOME `c` \d %f 100%/varnelle-assistant)");
}

void TestSettingsDialog::entryStartsTheProgram()
{
    QFETCH(QString, program);
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("config/autostart"));
    const QString entry = folder + QStringLiteral("/varnelle-assistant.desktop");
    SettingsDialog dialog(folder, program);

    // Off until the person turns it on; the folder need not be there yet.
    dialog.show();
    QVERIFY(!dialog.autostartBox->isChecked());
    dialog.reject();
    choose(dialog, true);
    QVERIFY(!dialog.isVisible());
    QVERIFY(MessageBoxes::shown().isEmpty());
    QVERIFY(QFile::exists(entry));

    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY2(validate.waitForStarted(), "desktop-file-validate (Debian package desktop-file-utils) is needed");
    QVERIFY(validate.waitForFinished());
    const QString said = QString::fromUtf8(validate.readAll());
    QVERIFY2(validate.exitCode() == 0 && said.trimmed().isEmpty(), qPrintable(said));

    QSettings read(entry, QSettings::IniFormat);
    read.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(read.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(read.value(QStringLiteral("X-GNOME-Autostart-enabled")).toString(), QStringLiteral("true"));
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("Name=Varnelle挂机助手")));
    const QStringList exec = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
    QCOMPARE(exec.size(), 1);
    QCOMPARE(execArguments(exec.constFirst().mid(5)), QStringList {program});

    // The next opening shows it; unticking removes it, and the opening after shows that.
    dialog.show();
    QVERIFY(dialog.autostartBox->isChecked());
    choose(dialog, false);
    QVERIFY(!QFile::exists(entry));
    dialog.show();
    QVERIFY(!dialog.autostartBox->isChecked());
    dialog.reject();
}

void TestSettingsDialog::writeFailureIsTold()
{
    // A file where the autostart folder should be: nothing can be written under it, not even as root.
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("autostart"));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsDialog dialog(folder, QStringLiteral("/opt/varnelle/varnelle-assistant"));
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    choose(dialog, true);
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().constFirst().kind, MessageBoxes::Kind::Error);
    QVERIFY(MessageBoxes::shown().constFirst().text.startsWith(QStringLiteral("无法保存自动启动设置。")));
    QVERIFY(MessageBoxes::shown().constFirst().text.contains(QStringLiteral("varnelle-assistant.desktop")));
    // The dialog stays open and shows what is really there.
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.autostartBox->isChecked());
    dialog.reject();
}

void TestSettingsDialog::userFolderFollowsXdg()
{
    // $XDG_CONFIG_HOME/autostart, and ~/.config/autostart without it.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("xdg"))));
    QCOMPARE(AutostartEntry(QString(), QStringLiteral("/p")).filePath(),
        home.filePath(QStringLiteral("xdg/autostart/varnelle-assistant.desktop")));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(AutostartEntry::userFolder(), home.filePath(QStringLiteral(".config/autostart")));
    qputenv("HOME", savedHome);
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

// A picture of the dialog for a person to look at; taken only when a folder is named.
void TestSettingsDialog::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the picture");
    QVERIFY(QDir().mkpath(folder));
    QTemporaryDir home;
    SettingsDialog dialog(home.path(), QStringLiteral("/opt/varnelle/varnelle-assistant"));
    QString error;
    QVERIFY(AutostartEntry(home.path(), QStringLiteral("/opt/varnelle/varnelle-assistant")).setEnabled(true, &error));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.autostartBox->isChecked());
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/settings-dialog.png")));
    dialog.reject();
}

VARNELLE_WINDOW_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
