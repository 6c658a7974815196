#pragma once

#include "study/Recovery.h"

#include <QObject>

// Tells, as a recovery, that a page raised boxes faster than they were answered and gets no more of
// them (its boxes stopped, PageHealthReports::boxesStopped): whichever page, run or no run.
class BoxFloodReport : public QObject
{
    Q_OBJECT
public:
    explicit BoxFloodReport(QObject *parent = nullptr);

Q_SIGNALS:
    // BoxesStopped, with the page's address in the text.
    void recovered(Recovery::Kind kind, const QString &text);
};
