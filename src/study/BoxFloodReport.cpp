/*
 * Passes the shared boxes-stopped signal of PageHealthReports on as a recovery whose text carries
 * the page's address in its display form, which omits a password.
 */
#include "study/BoxFloodReport.h"

#include "browser/PageHealthReports.h"
#include "browser/WebPage.h"

#include <QUrl>

BoxFloodReport::BoxFloodReport(QObject *parent)
    : QObject(parent)
{
    connect(&PageHealthReports::instance(), &PageHealthReports::boxesStopped, this, [this](WebPage *, const QUrl &url) {
        Q_EMIT recovered(Recovery::Kind::BoxesStopped,
            QStringLiteral("网页%1接连弹出提示框，已不再显示它的提示框。").arg(url.toDisplayString()));
    });
}
