#pragma once

#include <QProxyStyle>

// Password fields show a "*" for every character typed, whatever the desktop's style draws.
class PasswordEcho : public QProxyStyle
{
    Q_OBJECT
public:
    explicit PasswordEcho(QObject *parent);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;
};
