/*
 * Holds the open captcha codes in a hash by token, with a list of the same tokens in order of
 * issue; whatever enters or leaves one must do so in the other. Drawing the image leaves a code in
 * place, while redeeming takes it out.
 */
#include "SimCaptchas.h"

using namespace Qt::StringLiterals;

SimCaptchas::SimCaptchas(quint32 seed)
    : m_random(seed ^ 0xc0deu)
{
}

QString SimCaptchas::issue()
{
    const QString token
        = u"%1%2"_s.arg(m_random.generate(), 8, 16, QLatin1Char('0')).arg(m_random.generate(), 8, 16, QLatin1Char('0'));
    // The padding keeps leading zeros, so a draw of 42 is stored as "0042" and must be typed that
    // way.
    m_codes.insert(token, u"%1"_s.arg(m_random.bounded(10000u), 4, 10, QLatin1Char('0')));
    m_order.append(token);
    while (m_order.size() > kKept)
        m_codes.remove(m_order.takeFirst());
    return token;
}

QByteArray SimCaptchas::image(const QString &token) const
{
    const QString code = m_codes.value(token);
    if (code.isEmpty())
        return {};
    QString svg = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"28\">"
                  "<rect width=\"80\" height=\"28\" fill=\"#eef\"/>"
                  "<line x1=\"0\" y1=\"20\" x2=\"80\" y2=\"6\" stroke=\"#99a\"/>"_s;
    for (qsizetype i = 0; i < code.size(); ++i) {
        svg += u"<text x=\"%1\" y=\"%2\" font-size=\"18\" font-family=\"monospace\" fill=\"#335\" "
               "transform=\"rotate(%3 %1 14)\">%4</text>"_s.arg(8 + 17 * i)
                   .arg(i % 2 ? 22 : 19)
                   .arg(i % 2 ? 8 : -8)
                   .arg(code.at(i));
    }
    return (svg + u"</svg>"_s).toUtf8();
}

bool SimCaptchas::redeem(const QString &token, const QString &typed)
{
    // Without this check an unknown token would yield an empty code, which an empty answer would
    // match.
    if (!m_codes.contains(token))
        return false;
    m_order.removeOne(token);
    const QString code = m_codes.take(token);
    return typed.trimmed() == code;
}
