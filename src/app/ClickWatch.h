#pragma once

#include <QObject>

class QWidget;

// Turns a left click on any of the watched widgets into clicked(): labels have no click signal of
// their own. A click is a press and a release of the left button over the same widget.
class ClickWatch : public QObject
{
    Q_OBJECT
public:
    explicit ClickWatch(QObject *parent = nullptr);

    void watch(QWidget *widget);

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
