#pragma once

#include <QObject>

struct StudyContext;

// Notices, as soon as a page of either tab has loaded, that the platform has sent it to its login
// page during the automatic run: a save answered with the login page, a player sent there, the
// course list after the session ended. The run then checks at once instead of at its next tick.
class LoginPageWatch : public QObject
{
    Q_OBJECT
public:
    explicit LoginPageWatch(const StudyContext &context, QObject *parent = nullptr);

public Q_SLOTS:
    // A document of tab page `tab` has completely loaded.
    void pageLoaded(int tab);

Q_SIGNALS:
    // Tab page `tab` shows a login page (one the program can fill or not) while a run is on.
    void loginPageSeen(int tab);

private:
    const StudyContext &m_context;
};
