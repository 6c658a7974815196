#pragma once

#include "study/StudyReport.h"

#include <QPointer>
#include <QWidget>

class QPainter;

// The credited time of each course over the run, one line and one colour per course, with its
// axes and a legend: a course that earns rises, one that stops earning goes flat. The export
// draws the same picture into its page.
class CreditChart : public QWidget
{
    Q_OBJECT
public:
    explicit CreditChart(const StudyReport &report, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {760, 300}; }
    QSize minimumSizeHint() const override { return {320, 180}; }

    // Paints the chart of these courses into rect, background included.
    static void paint(QPainter &painter, const QRectF &rect, const QList<StudyReport::Course> &courses);
    // The colour of the course at this place in the report; the table and the legend use it too.
    static QColor colourOf(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<const StudyReport> m_report;
};
