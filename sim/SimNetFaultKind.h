#pragma once

#include <QString>

// The ways the platform's network can go away (see SimNetworkFault), by the names of their options
// without "net-" and as the state view names them.
enum class SimNetFaultKind { None, Refuse, Reset, Hold };

inline QString simNetFaultName(SimNetFaultKind kind)
{
    switch (kind) {
    case SimNetFaultKind::Refuse:
        return QStringLiteral("refuse");
    case SimNetFaultKind::Reset:
        return QStringLiteral("reset");
    case SimNetFaultKind::Hold:
        return QStringLiteral("hold");
    case SimNetFaultKind::None:
        break;
    }
    return QString();
}
