// The toolkit's own words come in Chinese once the program has set itself up as it does at start:
// a standard button, the folder chooser of "导出" and the context menu of a text field.

#include "TestMain.h"
#include "browser/ToolkitTranslations.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

class TestToolkitTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void standardWordsInChinese();
};

void TestToolkitTranslations::standardWordsInChinese()
{
    // Set up by the test's main as the program's main sets it up; asking again installs nothing twice.
    QCOMPARE(ToolkitTranslations::install(), 2);

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QVERIFY(buttons.button(QDialogButtonBox::Ok)->text().contains(QStringLiteral("确定")));

    // As "导出" of the study report asks for its folder on a desktop without a dialog of its own.
    QFileDialog chooser(nullptr, QStringLiteral("选择导出学习报告的文件夹"), QDir::homePath());
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setFileMode(QFileDialog::Directory);
    const auto *lookIn = chooser.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QVERIFY2(lookIn->text().contains(QStringLiteral("查找")), qPrintable(lookIn->text()));

    QLineEdit field;
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList words;
    for (const QAction *action : menu->actions())
        words << action->text();
    QVERIFY2(words.join(QLatin1Char(' ')).contains(QStringLiteral("粘贴")), qPrintable(words.join(QLatin1Char(' '))));

    // Pictures of both for the documentation, when a folder is named for them.
    const QString shots = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (!shots.isEmpty()) {
        chooser.resize(720, 420);
        chooser.show();
        QVERIFY(chooser.grab().save(shots + QStringLiteral("/export-folder-chooser-chinese.png")));
        field.setText(QStringLiteral("张三"));
        field.show();
        menu->popup(QPoint(0, 0));
        QVERIFY(menu->grab().save(shots + QStringLiteral("/text-field-menu-chinese.png")));
    }
}

VARNELLE_TEST_MAIN(TestToolkitTranslations)
#include "tst_toolkittranslations.moc"
