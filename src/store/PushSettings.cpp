/*
 * Converts a push kind to its stored name and back, with both directions sharing kindName's
 * spellings.
 */
#include "store/PushSettings.h"

QString PushSettings::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Off:
        return QStringLiteral("off");
    case Kind::Ntfy:
        return QStringLiteral("ntfy");
    case Kind::Webhook:
        return QStringLiteral("webhook");
    case Kind::Mail:
        return QStringLiteral("mail");
    }
    return QStringLiteral("off");
}

PushSettings::Kind PushSettings::kindFromName(const QString &name)
{
    for (Kind kind : {Kind::Ntfy, Kind::Webhook, Kind::Mail}) {
        if (name == kindName(kind))
            return kind;
    }
    // Unknown, empty or differently cased text also reads as off.
    return Kind::Off;
}
