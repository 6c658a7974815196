#pragma once

#include "SimClock.h"
#include "SimCounters.h"
#include "SimOptions.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <memory>

class SimHttpServer;
class SimNetworkFault;
class SimSessionStore;
class SimSite;
class SimStudyTracker;
class SteadyClock;
struct SimRequest;
struct SimResponse;

// The simulated training platform: its pages on loopback, its students and their progress, and
// the faults it can be told to raise. Tests run it in-process; varnelle-sim wraps it in a program.
// Besides the pages it serves /__sim/state (everything it knows, as JSON) and /__sim/control
// (the run-time switches, for scripts), on its port and on a control port of their own that no
// network fault touches.
class SimPlatform : public QObject
{
    Q_OBJECT

public:
    // The platform's time runs with real time, scaled by the speed option.
    explicit SimPlatform(const SimOptions &options = SimOptions(), QObject *parent = nullptr);
    // The platform's time is read from steady, scaled by the speed option, and moves only as
    // steady does: its tests give it a manual clock. steady outlives the platform.
    SimPlatform(const SimOptions &options, const SteadyClock &steady, QObject *parent = nullptr);
    ~SimPlatform() override;

    // Listens on port (0: a free one) and on the control port of the options. False when either
    // cannot be had.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    quint16 controlPort() const { return m_controlPort; }
    QUrl controlUrl(const QString &path) const; // a path at 127.0.0.1 on the control port
    QUrl baseUrl() const;                        // http://www.varnelle.cn.localhost:PORT/
    QUrl url(const QString &path) const;         // a path under baseUrl()
    QUrl loginUrl() const;
    QUrl loopbackUrl(const QString &path) const; // the same path at 127.0.0.1, for clients that
                                                 // do not resolve *.localhost themselves

    const SimOptions &options() const { return m_options; }
    const SimClock &clock() const { return m_clock; }
    QJsonObject state() const;

    // Faults, switched at run time.
    void setStallAfter(double simSeconds);
    void setAlertOnSave(bool on);
    void setConfirmOnClose(bool on);
    void setLeaveQuestion(bool on);
    void setSlowPages(int simMs);
    void setExpireAfter(double simSeconds);
    void setMissingStudyLinkRow(int row);
    void setMissingLoginInput(const QString &elementId);
    void setLoginCaptcha(bool on);
    void setFinishedAsPercent(bool on);
    // The player page's faults apply to players opened after they are switched.
    void setAlertInSaveClick(bool on);
    void setConfirmAtChapterEnd(bool on);
    void setMissingPlayerElement(const QString &elementId);
    void setPlayerWithoutFrame(bool on);
    void setLenInfoHold(double simSeconds, bool empty = false);
    void setNextBoxUnstyled(bool on);
    // Pages that stop answering or close, for the next `times` openings (0: every one), and
    // saves that credit nothing: see the options of the same names.
    void setPlayerHang(double simSeconds, int times = 1);
    void setCourseListHang(double simSeconds, int times = 1);
    void setPlayerClose(double simSeconds, int times = 1);
    void setUncredited(double afterSimSeconds, int courseRow = 0);
    // The network going away for realSeconds of the steady clock, in place of the fault on;
    // 0 ends a fault of that kind now. See the net-* options.
    void setNetworkFault(SimNetFaultKind kind, double realSeconds);
    void setNetworkHost(const QString &host); // empty: the faults strike every connection
    void stallOpenPlayers(); // every open player's clock stops until that player is reloaded
    void expireSessions();   // every session ends now
    // Any run-time option by its command-line name; false with a reason for the others.
    bool setOption(const QString &name, const QString &value, QString *error = nullptr);

Q_SIGNALS:
    void networkFaultEnded(); // by its time, by a switch, or replaced by none

private:
    SimPlatform(const SimOptions &options, const SteadyClock *steady, QObject *parent);

    SimResponse route(const SimRequest &request);
    SimResponse controlRoute(const SimRequest &request); // the control port: state and switches only
    SimResponse control(const SimRequest &request);

    SimOptions m_options;
    SimClock m_clock;
    SimCounters m_counters;
    std::unique_ptr<SimSessionStore> m_sessions;
    std::unique_ptr<SimStudyTracker> m_tracker;
    std::unique_ptr<SimSite> m_site;
    SimNetworkFault *m_network = nullptr;
    SimHttpServer *m_server = nullptr;
    SimHttpServer *m_controlServer = nullptr;
    quint16 m_port = 0;
    quint16 m_controlPort = 0;
};
