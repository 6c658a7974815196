#include "app/RunLinks.h"

#include "courses/CourseRun.h"
#include "login/RunRelogin.h"
#include "study/KeepAlive.h"

namespace RunLinks {

void holdSavingDuringSetUp(CourseRun &run, KeepAlive &keepAlive)
{
    QObject::connect(&run, &CourseRun::savingHeld, &keepAlive, &KeepAlive::holdSaving);
}

void reloginOnSessionEnd(CourseRun &run, RunRelogin &relogin)
{
    run.setSessionRecovery([&relogin](bool endSeen) { return relogin.recoverSession(endSeen); });
    QObject::connect(&run, &CourseRun::courseTableRead, &relogin, &RunRelogin::courseTableRead);
}

} // namespace RunLinks
