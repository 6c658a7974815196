#pragma once

#include <QColor>
#include <QtGlobal>

// Whether a pixel of a picture is the colour wanted, give or take what smoothing and colour
// conversion on the way to the screen change.
inline bool nearColour(QRgb pixel, QColor wanted, int tolerance = 8)
{
    return qAbs(qRed(pixel) - wanted.red()) <= tolerance && qAbs(qGreen(pixel) - wanted.green()) <= tolerance
        && qAbs(qBlue(pixel) - wanted.blue()) <= tolerance;
}
