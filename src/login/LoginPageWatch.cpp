#include "login/LoginPageWatch.h"

#include "login/LoginPageCheck.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"

LoginPageWatch::LoginPageWatch(const StudyContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
}

void LoginPageWatch::pageLoaded(int tab)
{
    // Outside a run, or without a one-click login to repeat, a login page is the person's business.
    if (!m_context.state.autoSwitchMode || m_context.state.oneClickStudent.isEmpty())
        return;
    if (LoginPageCheck::onTabPage(m_context.pages, tab) != LoginPageCheck::Kind::NotLoginPage)
        Q_EMIT loginPageSeen(tab);
}
