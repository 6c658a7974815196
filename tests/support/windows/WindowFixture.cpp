#include "WindowFixture.h"

WindowFixture::WindowFixture(bool withDatabase, const Timings &timings, SystemShutdown *systemShutdown,
    const SteadyClock *clock, const ServicesChange &change)
    : folder(withDatabase)
    , profile(QString(), true)
    , program(std::make_unique<ProgramAssembly>(timings, profile.profile(), services(systemShutdown, clock, change)))
    , window(&program->window())
    , lane(&program->lane())
    , vault(program->vault())
    , dbase(program->dbase())
    , pubdata(program->pubdata())
    , windows(program->windows())
    , automation(&lane->automation())
{
    automation->start();
}

ProgramAssembly::Services WindowFixture::services(
    SystemShutdown *systemShutdown, const SteadyClock *clock, const ServicesChange &change)
{
    // The folder and the recording stand-in are made before the program.
    ProgramAssembly::Services s {systemShutdown ? *systemShutdown : shutdown, folder.path(), folder.keyFolder(), clock,
        nullptr, autostartFolder(), nullptr, nullptr, userDataFolder()};
    if (change)
        change(s);
    return s;
}

QString WindowFixture::autostartFolder() const
{
    return folder.path() + QStringLiteral("autostart");
}

QString WindowFixture::userDataFolder() const
{
    return folder.path() + QStringLiteral("user");
}

Timings WindowFixture::testTimings()
{
    return Timings::defaults().scaled(0.01);
}
