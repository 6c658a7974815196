/*
 * Runs the simulated site: start() opens two loopback servers, one that hands page requests to the
 * site and one that answers only the state and control addresses. Sessions, study tracker and site
 * are built on the same options, clock and counters, and the run-time switches write to those
 * options. A switch comes in through a setter or through control(), which passes each name to
 * setOption() and answers with the JSON of state(). Network faults live in an object that only the
 * page server is given, so the control port stays reachable during one. Addresses carry real ports
 * only once start() has run.
 */
#include "SimPlatform.h"

#include "SimCatalogue.h"
#include "SimHttpServer.h"
#include "SimNetworkFault.h"
#include "SimSessionStore.h"
#include "SimSite.h"
#include "SimStudyTracker.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Dividing as double keeps the fraction that integer division would drop: 1500 ms reads 1.5, not
// 1.
double seconds(qint64 ms)
{
    return double(ms) / 1000.0;
}

// index counts from 0, as the tracker's lists do, while the JSON numbers courses and chapters from
// 1, like the row options. The unsaved time is reported beside the credited time and is not added
// to it.
QJsonObject courseJson(const SimCourse &course, int index, qint64 unsavedMs, const SimStudyLedger &ledger,
                       bool asPercent)
{
    QJsonArray chapters;
    for (int k = 0; k < course.chapters.size(); ++k) {
        const SimChapter &chapter = course.chapters[k];
        chapters.append(QJsonObject{{u"index"_s, k + 1},
                                    {u"title"_s, chapter.title},
                                    {u"required"_s, seconds(chapter.requiredMs)},
                                    {u"credited"_s, seconds(chapter.creditedMs)},
                                    {u"done"_s, chapter.done()},
                                    {u"playersOpened"_s, chapter.playersOpened}});
    }
    return {{u"index"_s, index + 1},
            {u"name"_s, course.name},
            {u"required"_s, seconds(course.requiredMs())},
            {u"credited"_s, seconds(course.creditedMs())},
            {u"unsaved"_s, seconds(unsavedMs)},
            {u"progress"_s, course.progressText(asPercent)},
            {u"finished"_s, course.finished()},
            {u"study"_s, ledger.toJson()},
            {u"books"_s, ledger.booksJson()},
            {u"chapters"_s, chapters}};
}

} // namespace

// Passes a null steady clock on, which leaves the platform's time running with real time.
SimPlatform::SimPlatform(const SimOptions &options, QObject *parent)
    : SimPlatform(options, nullptr, parent)
{
}

SimPlatform::SimPlatform(const SimOptions &options, const SteadyClock &steady, QObject *parent)
    : SimPlatform(options, &steady, parent)
{
}

// Both public constructors end here. m_clock is declared before m_network, so the fault object
// gets a clock that is already built; the two servers stay null until start().
SimPlatform::SimPlatform(const SimOptions &options, const SteadyClock *steady, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_clock(options.speed, steady, options.studySpeed)
    , m_network(new SimNetworkFault(m_clock, this))
{
    connect(m_network, &SimNetworkFault::ended, this, &SimPlatform::networkFaultEnded);
    // The host is known before start() switches the command line's fault on, so a host-limited
    // fault is limited from its first moment.
    m_network->setHost(m_options.netHost);
    QList<SimStudent> students;
    // The catalogue is built once, outside the loop, so every account starts with the same courses
    // and chapter lengths.
    const QList<SimCourse> courses = SimCatalogue::build(m_options);
    for (const SimStudentAccount &account : std::as_const(m_options.students))
        students.append({account, courses});
    m_sessions = std::make_unique<SimSessionStore>(m_options, m_clock, m_counters);
    m_tracker = std::make_unique<SimStudyTracker>(m_options, m_clock, m_counters, students);
    // The site takes references to the sessions and the tracker, so it is built last. Members are
    // destroyed in reverse order of declaration, which makes it the first of the three to go; keep
    // that order in the class.
    m_site = std::make_unique<SimSite>(m_options, m_clock, m_counters, *m_sessions, *m_tracker);
}

// As children the servers would be deleted by QObject's own destructor, but that runs after the
// unique_ptr members are gone, and their handlers use m_site. Before start() both are null, which
// delete accepts.
SimPlatform::~SimPlatform()
{
    // The fronts go first: they ask the fault and the site, which go with the platform.
    delete m_server;
    delete m_controlServer;
}

bool SimPlatform::start(quint16 port)
{
    // A second call opens nothing and ignores its port: it reports how the first one ended, so a
    // failed start cannot be retried on the same object.
    if (m_server)
        return m_port != 0 && m_controlPort != 0;
    m_server = new SimHttpServer(this);
    m_server->setHandler([this](const SimRequest &request) { return route(request); });
    m_server->setDelay([this](const SimRequest &request) { return m_site->delayFor(request); });
    m_server->setNetworkFault(m_network);
    m_port = m_server->listenLoopback(port);
    // With port 0 the system picks the number, so the site can learn it only after listening.
    m_site->setPort(m_port);
    m_controlServer = new SimHttpServer(this);
    // This server goes straight to controlRoute() and gets neither the delay nor the network
    // fault, so slow pages and dropped connections do not hold up a script's switches.
    m_controlServer->setHandler([this](const SimRequest &request) { return controlRoute(request); });
    m_controlPort = m_controlServer->listenLoopback(m_options.controlPort);
    // A fault of the command line strikes from the start.
    if (m_port != 0)
        m_network->set(m_options.netFault, m_options.netFaultSeconds);
    // A port of 0 stands for a failed listen. One failure makes the whole start false, though the
    // other server may be listening.
    return m_port != 0 && m_controlPort != 0;
}

QUrl SimPlatform::baseUrl() const
{
    return url(u"/"_s);
}

// Splits at the first question mark, because setPath() would encode it as part of the path:
// "/a?b=1" becomes path "/a" and query "b=1".
QUrl SimPlatform::url(const QString &path) const
{
    QUrl u;
    u.setScheme(u"http"_s);
    u.setHost(m_options.host);
    u.setPort(m_port);
    const qsizetype q = path.indexOf(u'?');
    u.setPath(q < 0 ? path : path.left(q));
    if (q >= 0)
        u.setQuery(path.mid(q + 1));
    return u;
}

QUrl SimPlatform::loginUrl() const
{
    return url(SimSite::loginPath());
}

// Only the host changes; port, path and query stay those of url().
QUrl SimPlatform::loopbackUrl(const QString &path) const
{
    QUrl u = url(path);
    u.setHost(u"127.0.0.1"_s);
    return u;
}

QUrl SimPlatform::controlUrl(const QString &path) const
{
    QUrl u = loopbackUrl(path);
    u.setPort(m_controlPort);
    return u;
}

// The prefix is tested before the site sees the request, so no page can be served under /__sim/.
// The page port thus offers the same switches as the control port.
SimResponse SimPlatform::route(const SimRequest &request)
{
    if (request.path.startsWith("/__sim/"_L1))
        return controlRoute(request);
    return m_site->handle(request);
}

// Paths are compared whole, so anything else, a trailing slash included, is not found.
SimResponse SimPlatform::controlRoute(const SimRequest &request)
{
    if (request.path == "/__sim/state"_L1)
        return SimResponse::json(state());
    if (request.path == "/__sim/control"_L1)
        return control(request);
    return SimResponse::notFound();
}

// Faulty parts of a request do not stop the rest: each is noted in problems and the others still
// take effect.
SimResponse SimPlatform::control(const SimRequest &request)
{
    QStringList problems;
    const QString action = request.arg(u"action"_s);
    if (action == "stall"_L1)
        stallOpenPlayers();
    else if (action == "expire"_L1)
        expireSessions();
    else if (!action.isEmpty())
        problems << u"unknown action: "_s + action;
    // The address's switches come in no order of their own: the host of the network faults is
    // taken before the faults, so that one address sets up a host-limited fault from its start,
    // and one address switches one network fault at most.
    QStringList names = request.query.keys();
    // The action has been dealt with above; left in the list, it would go to setOption() as if it
    // were an option.
    names.removeAll(u"action"_s);
    // Plain alphabetical order would not do: "net-hold" sorts before "net-host", and the fault
    // would begin without its host.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return (a == "net-host"_L1) != (b == "net-host"_L1) ? a == "net-host"_L1 : a < b;
    });
    const QStringList netFaults = names.filter(QRegularExpression(u"^net-(refuse|reset|hold)$"_s));
    // When two or more are named, none of them is applied, since picking one would depend on the
    // sort order. A net-host in the same request still counts.
    if (netFaults.size() > 1) {
        problems << u"one network fault at a time: "_s + netFaults.join(u", "_s);
        for (const QString &name : netFaults)
            names.removeAll(name);
    }
    for (const QString &name : std::as_const(names)) {
        QString error;
        if (!setOption(name, request.query.value(name), &error))
            problems << error;
    }
    // Taken after the switches, so the answer shows what is now in force. A 400 therefore does not
    // mean that nothing changed.
    QJsonObject answer = state();
    if (!problems.isEmpty())
        answer.insert(u"errors"_s, QJsonArray::fromStringList(problems));
    return SimResponse::json(answer, problems.isEmpty() ? 200 : 400);
}

bool SimPlatform::setOption(const QString &name, const QString &value, QString *error)
{
    // Checked before set(), which also knows the options that count only at the start; a refused
    // name leaves m_options untouched.
    if (!SimOptions::runtimeNames().contains(name)) {
        if (error)
            *error = u"--"_s + name + u": cannot be changed while the platform runs"_s;
        return false;
    }
    if (!m_options.set(name, value, error))
        return false;
    // Comes after the value is stored, and for every option, so the site hears of a switch only
    // when the new value is in place.
    m_site->faultSwitched(name);
    if (name == "net-host"_L1) {
        m_network->setHost(m_options.netHost);
    } else if (name.startsWith("net-"_L1)) {
        // A switch to 0 leaves the options' fault as it was when it names another kind; the
        // network then ends nothing either.
        const SimNetFaultKind kind = name == "net-refuse"_L1 ? SimNetFaultKind::Refuse
            : name == "net-reset"_L1                         ? SimNetFaultKind::Reset
                                                             : SimNetFaultKind::Hold;
        // The kind falls back to Hold for any other net- name, so a new one needs its own branch.
        // Example: with Refuse on for 30 seconds, net-reset at 0 gives kind Reset, which is not
        // the options' fault, so 0.0 is passed.
        m_network->set(kind, m_options.netFault == kind ? m_options.netFaultSeconds : 0.0);
    }
    return true;
}

// Keeps m_options in step with the network object. Zero or less clears the options only when they
// name this kind, so ending Reset leaves a stored Refuse as it is.
void SimPlatform::setNetworkFault(SimNetFaultKind kind, double realSeconds)
{
    if (realSeconds > 0) {
        m_options.netFault = kind;
        m_options.netFaultSeconds = realSeconds;
    } else if (m_options.netFault == kind) {
        m_options.netFault = SimNetFaultKind::None;
        m_options.netFaultSeconds = 0;
    }
    m_network->set(kind, realSeconds);
}

void SimPlatform::setNetworkHost(const QString &host)
{
    // netHost is kept in lower case, so the name is brought to that form here.
    m_options.netHost = host.trimmed().toLower();
    m_network->setHost(m_options.netHost);
}

// These setters write m_options directly, past the name check of setOption(). Negative numbers
// become 0, which is off for times and for the missing row.
void SimPlatform::setStallAfter(double simSeconds) { m_options.stallAfterSeconds = qMax(0.0, simSeconds); }
void SimPlatform::setAlertOnSave(bool on) { m_options.alertOnSave = on; }
void SimPlatform::setConfirmOnClose(bool on) { m_options.confirmOnClose = on; }
void SimPlatform::setLeaveQuestion(bool on) { m_options.leaveQuestion = on; }
void SimPlatform::setSlowPages(int simMs) { m_options.slowPageMs = qMax(0, simMs); }
void SimPlatform::setExpireAfter(double simSeconds) { m_options.expireAfterSeconds = qMax(0.0, simSeconds); }
void SimPlatform::setMissingStudyLinkRow(int row) { m_options.missingStudyLinkRow = qMax(0, row); }
void SimPlatform::setMissingLoginInput(const QString &elementId) { m_options.missingLoginInput = elementId; }
void SimPlatform::setLoginCaptcha(bool on) { m_options.loginCaptcha = on; }
void SimPlatform::setFinishedAsPercent(bool on) { m_options.finishedAsPercent = on; }
void SimPlatform::setAlertInSaveClick(bool on) { m_options.alertInSaveClick = on; }
void SimPlatform::setConfirmAtChapterEnd(bool on) { m_options.confirmAtChapterEnd = on; }
void SimPlatform::setMissingPlayerElement(const QString &elementId) { m_options.missingPlayerElement = elementId; }
void SimPlatform::setPlayerWithoutFrame(bool on) { m_options.playerWithoutFrame = on; }
void SimPlatform::setLenInfoHold(double simSeconds, bool empty)
{
    m_options.lenInfoHoldSeconds = qMax(0.0, simSeconds);
    m_options.lenInfoHoldEmpty = empty;
}
void SimPlatform::setNextBoxUnstyled(bool on) { m_options.nextBoxUnstyled = on; }
// A negative times becomes 0, which means every opening and not none. The site is told by the
// option's command-line name, as setOption() would do, because openings are counted from the
// switch.
void SimPlatform::setPlayerHang(double simSeconds, int times)
{
    m_options.playerHangSeconds = qMax(0.0, simSeconds);
    m_options.playerHangTimes = qMax(0, times);
    m_site->faultSwitched(u"player-hang"_s);
}
void SimPlatform::setCourseListHang(double simSeconds, int times)
{
    m_options.courseListHangSeconds = qMax(0.0, simSeconds);
    m_options.courseListHangTimes = qMax(0, times);
    m_site->faultSwitched(u"course-list-hang"_s);
}
void SimPlatform::setPlayerClose(double simSeconds, int times)
{
    m_options.playerCloseSeconds = qMax(0.0, simSeconds);
    m_options.playerCloseTimes = qMax(0, times);
    m_site->faultSwitched(u"player-close"_s);
}
// Either value alone turns the fault on: (0, 2) denies credit to the second course from the
// beginning, (600, 0) to every course after 600 seconds, and (0, 0) turns it off.
void SimPlatform::setUncredited(double afterSimSeconds, int courseRow)
{
    m_options.uncreditedAfterSeconds = qMax(0.0, afterSimSeconds);
    m_options.uncreditedCourse = qMax(0, courseRow);
}
// Strikes the players open now, whatever their age, and leaves stallAfterSeconds alone.
void SimPlatform::stallOpenPlayers() { m_tracker->stallAll(); }
void SimPlatform::expireSessions() { m_sessions->expireAll(); }

// Although const, this changes the tracker: prune() runs first, so that all the figures below are
// read after closed players are gone.
QJsonObject SimPlatform::state() const
{
    m_tracker->prune(); // players that stopped reporting have closed by now
    QJsonArray students;
    const QList<SimStudent> &all = m_tracker->students();
    // The position s is the student's key in the tracker, the sessions and the site alike, and
    // follows the order of the accounts in the options.
    for (int s = 0; s < all.size(); ++s) {
        QJsonArray courses;
        for (int c = 0; c < all[s].courses.size(); ++c)
            courses.append(courseJson(all[s].courses[c], c, m_tracker->unsavedMs(s, c),
                                      m_tracker->ledger(s, c), m_options.finishedAsPercent));
        const SimStudyLedger ledger = m_tracker->studentLedger(s);
        students.append(QJsonObject{{u"id"_s, all[s].account.id},
                                    {u"name"_s, all[s].account.name},
                                    {u"loggedIn"_s, m_sessions->hasValidSession(s)},
                                    {u"sessions"_s, m_sessions->toJson(s)},
                                    {u"sessionCrossings"_s, m_site->crossings(s).toJson()},
                                    {u"study"_s, ledger.toJson()},
                                    {u"books"_s, ledger.booksJson()},
                                    {u"courses"_s, courses},
                                    {u"players"_s, m_tracker->playersJson(s)},
                                    // Whether a player of the student is earning: one
                                    // counted lately, and without a break since countingSince.
                                    {u"lastCountedAt"_s, seconds(m_tracker->lastCountedSimMs(s))},
                                    {u"countingSince"_s, seconds(m_tracker->countingSinceSimMs(s))}});
    }
    // Times are in seconds except the keys ending in Ms. The network fault has its own object
    // beside "faults", and its count of held connections is 0 before start(). The seed is widened
    // to qint64 because a quint32 can exceed an int.
    return {
        {u"baseUrl"_s, baseUrl().toString()},
        {u"port"_s, int(m_port)},
        {u"controlPort"_s, int(m_controlPort)},
        {u"speed"_s, m_clock.speed()},
        {u"simSeconds"_s, seconds(m_clock.simMs())},
        {u"studySpeed"_s, m_clock.studySpeed()},
        {u"studySeconds"_s, seconds(m_clock.studyMs())},
        {u"network"_s, m_network->toJson(m_server ? m_server->heldConnections() : 0)},
        {u"seed"_s, qint64(m_options.seed)},
        {u"beatMs"_s, m_tracker->beatIntervalRealMs()},
        {u"dropAfterMs"_s, m_tracker->dropAfterRealMs()},
        {u"faults"_s,
         QJsonObject{{u"stallAfter"_s, m_options.stallAfterSeconds},
                     {u"alertOnSave"_s, m_options.alertOnSave},
                     {u"alertInSaveClick"_s, m_options.alertInSaveClick},
                     {u"confirmOnClose"_s, m_options.confirmOnClose},
                     {u"confirmAtChapterEnd"_s, m_options.confirmAtChapterEnd},
                     {u"leaveQuestion"_s, m_options.leaveQuestion},
                     {u"slowMs"_s, m_options.slowPageMs},
                     {u"expireAfter"_s, m_options.expireAfterSeconds},
                     {u"missingStudyLink"_s, m_options.missingStudyLinkRow},
                     {u"missingLoginInput"_s, m_options.missingLoginInput},
                     {u"loginCaptcha"_s, m_options.loginCaptcha},
                     {u"loginPageForm"_s, m_options.loginPageForm},
                     {u"loginBusy"_s, m_options.loginBusyTimes},
                     {u"missingPlayerElement"_s, m_options.missingPlayerElement},
                     {u"playerWithoutFrame"_s, m_options.playerWithoutFrame},
                     {u"lenInfoHold"_s, m_options.lenInfoHoldSeconds},
                     {u"lenInfoHoldText"_s, m_options.lenInfoHoldEmpty ? u"empty"_s : u"wait"_s},
                     {u"nextBoxUnstyled"_s, m_options.nextBoxUnstyled},
                     {u"playerHang"_s, m_options.playerHangSeconds},
                     {u"playerHangTimes"_s, m_options.playerHangTimes},
                     {u"courseListHang"_s, m_options.courseListHangSeconds},
                     {u"courseListHangTimes"_s, m_options.courseListHangTimes},
                     {u"playerClose"_s, m_options.playerCloseSeconds},
                     {u"playerCloseTimes"_s, m_options.playerCloseTimes},
                     {u"uncreditedAfter"_s, m_options.uncreditedAfterSeconds},
                     {u"uncreditedCourse"_s, m_options.uncreditedCourse},
                     {u"finishedLabel"_s, m_options.finishedAsPercent ? u"percent"_s : u"done"_s}}},
        {u"counters"_s, m_counters.toJson()},
        {u"students"_s, students},
    };
}
