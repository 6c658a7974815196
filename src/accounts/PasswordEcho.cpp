/*
 * Overrides a single style hint and leaves the others to QProxyStyle.
 */
#include "accounts/PasswordEcho.h"

PasswordEcho::PasswordEcho(QObject *parent)
{
    // QProxyStyle's constructors take no parent, so the owner is set here.
    setParent(parent);
}

int PasswordEcho::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
