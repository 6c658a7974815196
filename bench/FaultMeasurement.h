#pragma once

#include "EnduranceFault.h"
#include "StudentCredit.h"

#include <QString>
#include <QStringList>

#include <optional>

// One fault of the endurance run from its raising to credit going on again. It is measured from
// the moment it struck: when it was raised, for a player fault when its player reached the
// seconds after which it strikes, for an outage when the network came back. Credit is on again
// with the first unbroken counting of a player of the student that began after that moment; the
// minutes lost are what the platform's books booked as lost between the raising and then.
class FaultMeasurement
{
public:
    FaultMeasurement(
        const EnduranceFault &fault, double wallMinutes, const StudentCredit &atRaise, double limitSeconds);
    // A fault that was not raised, and why.
    static FaultMeasurement notRaised(const EnduranceFault &fault, double wallMinutes, const QString &why);

    // Takes the next look at the platform's state; true once the fault is measured or given up.
    bool look(const StudentCredit &credit);
    // A record of the program's journal, while the fault is being measured.
    void noteJournal(const QString &text);
    // The run ended before credit went on again.
    void cutShort(const StudentCredit &credit, const QString &why);

    const EnduranceFault &fault() const { return m_fault; }
    double wallMinutes() const { return m_wallMinutes; }
    bool done() const { return m_phase == Phase::Done; }
    // Seconds from the moment the fault struck to credit going on again, when it did.
    std::optional<double> secondsToCredit() const { return m_seconds; }
    // Why there is no figure, or what goes with it.
    const QString &outcome() const { return m_outcome; }
    bool lostMeasured() const { return m_lostMeasured; }
    double lostMinutes() const { return m_lostMinutes; }
    const QString &lostBy() const { return m_lostBy; } // "session 3.20, silent 0.40"
    const QStringList &journal() const { return m_journal; }

private:
    enum class Phase { Striking, Measuring, Done };

    void finish(const StudentCredit &credit);

    EnduranceFault m_fault;
    double m_wallMinutes = 0;
    double m_limitSeconds = 0;
    StudentCredit m_atRaise;
    Phase m_phase = Phase::Measuring;
    double m_from = 0; // when the fault struck, in the platform's seconds
    QString m_struckPlayer;
    std::optional<double> m_seconds;
    QString m_outcome;
    bool m_lostMeasured = false;
    double m_lostMinutes = 0;
    QString m_lostBy;
    QStringList m_journal;
};
