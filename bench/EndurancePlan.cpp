#include "EndurancePlan.h"

#include <QStringList>

#include <algorithm>

namespace {

const QStringList kOutages = {QStringLiteral("net-refuse"), QStringLiteral("net-reset"), QStringLiteral("net-hold")};
const QStringList kPlayerFaults = {QStringLiteral("player-hang"), QStringLiteral("player-close")};

// Seconds after a player opened that player-hang and player-close strike it: about the middle of a
// chapter of 20 minutes at study speed 30 (40 real seconds), so that the player struck is the one of
// a chapter begun, and it has counted some time it has not saved.
const QString kStrikeSeconds = QStringLiteral("15");

} // namespace

EndurancePlan EndurancePlan::standard()
{
    using K = EnduranceFault::Kind;
    auto fault = [](K kind, const char *name, const QString &value = QString()) {
        return EnduranceFault {kind, QString::fromLatin1(name), value, 0};
    };
    const EnduranceFault hang = fault(K::PlayerFault, "player-hang", kStrikeSeconds);
    const EnduranceFault expire = fault(K::Action, "expire");
    const EnduranceFault close = fault(K::PlayerFault, "player-close", kStrikeSeconds);
    const EnduranceFault kill = fault(K::RenderKill, "render-kill");
    const EnduranceFault stall = fault(K::Action, "stall");
    auto outage = [&fault](const char *name, int seconds) { return fault(K::Outage, name, QString::number(seconds)); };

    EndurancePlan plan;
    // The cheap ones twice, the long outages once, mixed so that a repeat does not follow its first.
    plan.faults = {hang, expire, close, kill, stall, outage("net-refuse", 30), outage("net-reset", 150), hang, expire,
        outage("net-hold", 150), close, kill, stall, outage("net-refuse", 30), outage("net-refuse", 150),
        outage("net-refuse", 600)};
    // The boxes of the platform's pages: the program answers them on the way. Slow pages are not
    // among them: they would lengthen the recoveries that fall into their stretch and not others.
    plan.conditions = {
        {QStringLiteral("alert-on-save"), QStringLiteral("on"), QStringLiteral("off"), 0, 25},
        {QStringLiteral("alert-in-save-click"), QStringLiteral("on"), QStringLiteral("off"), 25, -1},
        {QStringLiteral("confirm-on-close"), QStringLiteral("on"), QStringLiteral("off"), 0, -1},
        {QStringLiteral("confirm-at-chapter-end"), QStringLiteral("on"), QStringLiteral("off"), 0, -1},
    };
    return plan;
}

bool EndurancePlan::add(const QString &spec)
{
    const QString what = spec.section(QLatin1Char('@'), 0, 0);
    const QString when = spec.contains(QLatin1Char('@')) ? spec.section(QLatin1Char('@'), 1) : QString();
    bool ok = true;
    const double from = when.isEmpty() ? 0.0 : when.section(QLatin1Char('-'), 0, 0).toDouble(&ok);
    if (!ok || from < 0)
        return false;
    const QString name = what.section(QLatin1Char('='), 0, 0);
    const bool hasValue = what.contains(QLatin1Char('='));
    const QString value = what.section(QLatin1Char('='), 1);
    if (name.isEmpty())
        return false;

    if (when.contains(QLatin1Char('-'))) {
        const double to = when.section(QLatin1Char('-'), 1).toDouble(&ok);
        if (!ok || to < from || name.startsWith(QLatin1String("action:")))
            return false;
        conditions.push_back({name, hasValue ? value : QStringLiteral("on"), QStringLiteral("off"), from, to});
        return true;
    }
    using K = EnduranceFault::Kind;
    EnduranceFault f;
    f.notBeforeMinutes = from;
    if (name.startsWith(QLatin1String("action:"))) {
        f.kind = K::Action;
        f.name = name.mid(7);
        if (f.name.isEmpty() || hasValue)
            return false;
    } else if (name == QLatin1String("render-kill")) {
        f.kind = K::RenderKill;
        f.name = name;
        if (hasValue)
            return false;
    } else if (kOutages.contains(name) || kPlayerFaults.contains(name)) {
        f.kind = kOutages.contains(name) ? K::Outage : K::PlayerFault;
        f.name = name;
        f.value = value;
        if (!(value.toDouble(&ok) > 0) || !ok)
            return false;
    } else {
        f.kind = K::Option;
        f.name = name;
        f.value = hasValue ? value : QStringLiteral("on");
    }
    faults.push_back(f);
    return true;
}

void EndurancePlan::leaveOut(const QString &name)
{
    std::erase_if(faults, [&](const EnduranceFault &f) { return f.name == name || f.label() == name; });
    std::erase_if(conditions, [&](const EnduranceCondition &c) { return c.name == name; });
}
