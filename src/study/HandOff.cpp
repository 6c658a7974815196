/*
 * Keeps the causes already told in a set, so a repeated raise emits nothing until clear.
 */
#include "study/HandOff.h"

HandOff::HandOff(QObject *parent)
    : QObject(parent)
{
}

void HandOff::raise(Cause cause, const QString &text)
{
    if (m_raised.contains(cause))
        return;
    m_raised.insert(cause);
    Q_EMIT handedOff(cause, text);
}

void HandOff::clear(Cause cause)
{
    m_raised.remove(cause);
}
