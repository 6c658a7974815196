/*
 * Paints a bordered rounded square with a white character at eight sizes and collects the pixmaps
 * into one QIcon, made on the first call and shared by later ones.
 */
#include "app/ProgramIcon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawn(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Leaves room for the outline, half of which lies outside the face: at 32 the margin is 2 and
    // the pen 1 wide.
    const qreal edge = size / 16.0;
    const QRectF face(edge, edge, size - 2 * edge, size - 2 * edge);
    QPainterPath rounded;
    rounded.addRoundedRect(face, size / 6.0, size / 6.0);
    // The money-green of the study panel, darker, with the character for "keep running".
    p.fillPath(rounded, QColor(46, 125, 50));
    p.setPen(QPen(QColor(27, 94, 32), qMax(1.0, size / 32.0)));
    p.drawPath(rounded);
    QFont font;
    font.setFamilies(
        {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(qMax(8, size * 5 / 8));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(face, Qt::AlignCenter, QStringLiteral("挂"));
    return pixmap;
}

} // namespace

QIcon ProgramIcon::icon()
{
    // Pixmaps need a QGuiApplication, so the first call must come after it is constructed.
    static const QIcon made = [] {
        QIcon icon;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            icon.addPixmap(drawn(size));
        return icon;
    }();
    return made;
}
