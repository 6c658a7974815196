/*
 * Draws credited minutes against time, one line per course. The widget repaints when the report
 * changes and hands the report's courses to the static paint, which keeps nothing between calls,
 * so another painter and rectangle serve as well. Painting first turns the courses into series and
 * finds their ranges, then sizes the legend and axis labels from the font, and only then maps
 * points to pixels. That order matters, because the plot gets whatever width the legend and the
 * labels leave.
 */
#include "app/CreditChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Distinct at a glance, also for the commonest colour blindness (no red beside green alone).
const std::array<QColor, 10> kColours {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
    QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
    QColor(0x17, 0xbe, 0xcf), QColor(0xbc, 0xbd, 0x22), QColor(0x7f, 0x7f, 0x7f)};

// A round step that puts about `wanted` marks over the span: 1, 2 or 5 times a power of ten.
double niceStep(double span, int wanted)
{
    // The lower bound keeps log10 away from zero when no minutes are credited yet. A span of 42
    // with 5 marks wanted gives raw 8.4 and power 1; 1, 2 and 5 are too small, so the step is 10.
    const double raw = std::max(span, 1e-9) / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10.0 * power;
}

// Marks of the time axis on whole clock minutes, so they read as times of day.
qint64 timeStepSeconds(qint64 span)
{
    for (qint64 minutes : {1, 2, 5, 10, 15, 30, 60, 120, 180, 240, 360, 720, 1440}) {
        // The division truncates, so a little under seven steps still passes. An hour gives 12 for
        // five-minute marks and 6 for ten-minute ones, so ten minutes is chosen.
        if (span / (minutes * 60) <= 6)
            return minutes * 60;
    }
    return 2880 * 60;
}

struct Series {
    QString label;
    QColor colour;
    QList<QPointF> points; // seconds since the epoch, credited minutes
};

} // namespace

CreditChart::CreditChart(const StudyReport &report, QWidget *parent)
    : QWidget(parent)
    , m_report(&report)
{
    setObjectName(QStringLiteral("cht_jr"));
    // A hidden chart can skip the update, because showing it paints the report as it then stands.
    connect(&report, &StudyReport::changed, this, [this] {
        if (isVisible())
            update();
    });
}

QColor CreditChart::colourOf(qsizetype index)
{
    // Colours repeat after ten courses: index 10 gets the first one again.
    return kColours.at(std::size_t(index) % kColours.size());
}

void CreditChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The guarded pointer becomes null if the report is destroyed first; the chart then shows its
    // empty text.
    paint(painter, rect(), m_report ? m_report->courses() : QList<StudyReport::Course>());
}

void CreditChart::paint(QPainter &painter, const QRectF &rect, const QList<StudyReport::Course> &courses)
{
    // The painter belongs to the caller, so its font, pen and hints are restored on each way out,
    // the two early returns included.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, Qt::white);
    const QFontMetricsF metrics(painter.font());
    const QColor ink(0x33, 0x33, 0x33);
    const QColor grid(0xe4, 0xe4, 0xe4);

    // Every course with a credited time; its line goes on to its latest reading.
    QList<Series> series;
    double maxMinutes = 0;
    // Both ends start at opposite extremes so that the first point replaces them. They are
    // subtracted only after the check for an empty series, as the difference of the starting
    // values would overflow.
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const StudyReport::Course &course = courses.at(i);
        if (course.credit.isEmpty())
            continue;
        // The colour follows the course's place in the report, not in series, so skipping a course
        // without credit does not shift the colours of those after it.
        Series line {course.name, colourOf(i), {}};
        if (course.lagging)
            line.label += QStringLiteral("（记入落后）");
        for (const StudyReport::Point &point : course.credit)
            line.points.append({double(point.time.toSecsSinceEpoch()), double(point.creditSeconds) / 60.0});
        const qint64 end = course.lastReadAt.toSecsSinceEpoch();
        // If credit last changed at 10:00 and the course was last read at 10:20, an extra point at
        // 10:20 with the same minutes draws the flat stretch.
        if (end > qint64(line.points.constLast().x()))
            line.points.append({double(end), line.points.constLast().y()});
        for (const QPointF &point : std::as_const(line.points)) {
            first = std::min(first, qint64(point.x()));
            last = std::max(last, qint64(point.x()));
            maxMinutes = std::max(maxMinutes, point.y());
        }
        series.append(line);
    }

    const QRectF title(rect.left() + 12, rect.top() + 6, rect.width() - 24, metrics.height() + 4);
    const QFont normal = painter.font();
    QFont bold = normal;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(ink);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("记入进度"));
    painter.setFont(normal);
    if (series.isEmpty()) {
        painter.setPen(QColor(0x88, 0x88, 0x88));
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("还没有读到课程的学习进度。"));
        painter.restore();
        return;
    }

    // The legend on the right, as wide as its longest name allows.
    double legendWidth = 0;
    for (const Series &line : std::as_const(series))
        legendWidth = std::max(legendWidth, metrics.horizontalAdvance(line.label));
    // The 30 pixels hold the colour sample and its gaps. The cap leaves room for the plot, and
    // longer names are elided when drawn.
    legendWidth = std::min(legendWidth + 30, rect.width() * 0.4);
    const QString yLabel = QStringLiteral("已记入（分钟）");
    const double yStep = niceStep(maxMinutes, 5);
    // Rounds up to a whole step: 42 minutes with a step of 10 gives 50. Being at least one step,
    // it is never zero, and toY divides by it.
    const double yMax = std::max(yStep, std::ceil(maxMinutes / yStep) * yStep);
    const int decimals = yStep < 1 ? 1 : 0;
    const double labelWidth = metrics.horizontalAdvance(QString::number(yMax, 'f', decimals));
    // Under the title the axis's unit, then the plot with half a line of room for its top mark;
    // below it one line for the times.
    const QRectF unitRow(rect.left() + 8, title.bottom() + 2, rect.width() / 2, metrics.height());
    const double top = unitRow.bottom() + metrics.height() / 2 + 4;
    const double bottom = rect.bottom() - metrics.height() - 12;
    const QRectF plot(
        rect.left() + labelWidth + 20, top, rect.width() - labelWidth - 20 - legendWidth - 24, bottom - top);
    // With too little room left, only the title stays; this also stops a negative width or height
    // from reaching the drawing below.
    if (plot.width() < 40 || plot.height() < 40) {
        painter.restore();
        return;
    }
    // A single reading has no span, and toX would divide by zero. It gets a minute around it: a
    // reading at 1000 spans 970 to 1030 and lands in the middle.
    if (last - first < 60) {
        first -= 30;
        last = first + 60;
    }
    const auto toX
        = [&](double seconds) { return plot.left() + (seconds - double(first)) / double(last - first) * plot.width(); };
    const auto toY = [&](double minutes) { return plot.bottom() - minutes / yMax * plot.height(); };

    // Grid and marks of the credited minutes.
    painter.setPen(ink);
    painter.drawText(unitRow, Qt::AlignLeft | Qt::AlignVCenter, yLabel);
    // Repeated adding of a fractional step can end slightly above yMax. Half a step of slack keeps
    // the top mark without letting in another.
    for (double value = 0; value <= yMax + yStep / 2; value += yStep) {
        const double y = toY(value);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        painter.drawText(QRectF(rect.left(), y - metrics.height() / 2, plot.left() - rect.left() - 6, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', decimals));
    }
    // Marks of the time of day.
    const qint64 step = timeStepSeconds(last - first);
    const QDateTime firstTime = QDateTime::fromSecsSinceEpoch(first);
    const qint64 offset = firstTime.offsetFromUtc();
    const bool days = firstTime.date() != QDateTime::fromSecsSinceEpoch(last).date();
    // Rounds up in local time, then shifts back to the epoch. With ten-minute steps a start at
    // 09:03 puts the first mark at 09:10. Without the offset, twelve-hour marks at UTC+8 would
    // fall on 08:00 and 20:00 instead of midnight and noon.
    for (qint64 mark = ((first + offset + step - 1) / step) * step - offset; mark <= last; mark += step) {
        const double x = toX(double(mark));
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(ink);
        const QString text = QDateTime::fromSecsSinceEpoch(mark).toString(
            days ? QStringLiteral("MM-dd HH:mm") : QStringLiteral("HH:mm"));
        painter.drawText(
            QRectF(x - 60, plot.bottom() + 4, 120, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    }
    painter.setPen(QPen(ink, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());

    // The lines, and a dot where a reading showed a new credited time.
    for (const Series &line : std::as_const(series)) {
        QPainterPath path;
        for (qsizetype i = 0; i < line.points.size(); ++i) {
            const QPointF at(toX(line.points.at(i).x()), toY(line.points.at(i).y()));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        painter.setPen(QPen(line.colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The dots of the previous course leave their brush set, and drawPath would fill the area
        // under this line with it.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(line.colour);
        for (qsizetype i = 0; i < line.points.size(); ++i) {
            // A last point with the same minutes as the one before it only carries the line to the
            // latest reading, so it gets no dot. The first point keeps its dot even when it is
            // alone.
            if (i > 0 && i == line.points.size() - 1 && line.points.at(i).y() == line.points.at(i - 1).y())
                break;
            painter.drawEllipse(QPointF(toX(line.points.at(i).x()), toY(line.points.at(i).y())), 2.6, 2.6);
        }
    }

    // The legend.
    double y = plot.top();
    const double x = plot.right() + 18;
    for (const Series &line : std::as_const(series)) {
        painter.setPen(QPen(line.colour, 3));
        painter.drawLine(QPointF(x, y + metrics.height() / 2), QPointF(x + 16, y + metrics.height() / 2));
        painter.setPen(ink);
        painter.drawText(QRectF(x + 22, y, legendWidth - 22, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(line.label, Qt::ElideRight, legendWidth - 22));
        y += metrics.height() + 6;
    }
    painter.restore();
}
