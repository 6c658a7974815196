#pragma once

#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// The login page's captcha: every login page it is shown on gets a code of its own, drawn as an
// image for the person at the browser. A code answers one login attempt only, right or wrong.
class SimCaptchas
{
public:
    explicit SimCaptchas(quint32 seed);

    // A new code; the answer is the token that names it in the page and in the image's address.
    QString issue();
    // The image of the code behind token (SVG); empty when the token is unknown.
    QByteArray image(const QString &token) const;
    // Whether typed is the code behind token; the code is used up either way.
    bool redeem(const QString &token, const QString &typed);

private:
    static constexpr qsizetype kKept = 64;
    QRandomGenerator m_random;
    QHash<QString, QString> m_codes;
    QStringList m_order; // oldest first, so that codes nobody used do not pile up
};
