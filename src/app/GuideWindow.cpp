#include "app/GuideWindow.h"

#include "app/ProgramIcon.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

GuideWindow::GuideWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("guideWindow"));
    setWindowIcon(ProgramIcon::icon());
    setWindowTitle(QStringLiteral("如何使用"));
    // Links to the platform or elsewhere go to the desktop's browser; the guide's own stay here.
    m_text->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    resize(760, 640);
}

bool GuideWindow::showGuide(const QString &htmlFile)
{
    QFile file(htmlFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray html = file.readAll();
    if (html.isEmpty())
        return false;
    // Pictures beside the guide are found from its folder.
    m_text->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(htmlFile).absolutePath() + QLatin1Char('/')));
    m_text->setHtml(QString::fromUtf8(html));
    const QString title = m_text->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("如何使用") : title);
    show();
    raise();
    activateWindow();
    return true;
}

QString GuideWindow::guideTitle() const
{
    return m_text->documentTitle();
}
