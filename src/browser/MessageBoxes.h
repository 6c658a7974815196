#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every message box of the program goes through here. A test sets the next answers in advance;
// while answers are queued no box is shown, and each text asked is recorded, so no test ever
// blocks on a modal box.
class MessageBoxes
{
public:
    enum class Kind { Plain, Error, Information, Confirmation };

    static void plain(QWidget *parent, const QString &text);
    static void error(QWidget *parent, const QString &text);
    static void information(QWidget *parent, const QString &text);
    // True when the user chose OK.
    static bool confirm(QWidget *parent, const QString &text);
    // A plain box with its own title (the shutdown failures).
    static void titled(QWidget *parent, const QString &title, const QString &text);

    // The program's title, shown in the plain box.
    static QString programTitle();
    // How wide a box must be for the desktop to show the whole title in its frame, within the
    // screen's width.
    static int titleWidth(const QWidget &box, const QString &title);

    // Test seam.
    static void setNextAnswer(QMessageBox::StandardButton answer);
    // Under test, a box that would appear with no answer queued is not shown (it would wait for a
    // person forever); it goes to this handler instead, which fails the test, and answers "no".
    static void setUnansweredHandler(std::function<void(const QString &text)> handler);
    static bool hasQueuedAnswers();
    static void clearTestState();
    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };
    // As the box shows it (line breaks as the desktop draws them).
    static const QList<Shown> &shown();

    // Carriage returns, alone or before a line feed, as line feeds.
    static QString lineBreaksShown(const QString &text);

private:
    static QMessageBox::StandardButton ask(QWidget *parent, Kind kind, const QString &title, const QString &text);
};
