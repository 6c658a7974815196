#pragma once

#include <QObject>
#include <QSet>

class QSocketNotifier;

// Connections the platform holds without a word: nothing is read from them and nothing written,
// and each stays open until its client gives up (closes or resets its end), whatever the fault
// that took it does meanwhile. One epoll set watches them for the peer's hang-up only
// (EPOLLRDHUP), so a request waiting unread in a held connection wakes nothing; the set's own
// descriptor is watched on the event loop.
class SimHeldConnections : public QObject
{
    Q_OBJECT

public:
    explicit SimHeldConnections(QObject *parent = nullptr);
    ~SimHeldConnections() override;

    void hold(int descriptor); // takes the descriptor over
    int count() const { return int(m_descriptors.size()); }

private:
    void release(); // closes those whose clients have gone

    int m_epoll = -1;
    QSocketNotifier *m_notifier = nullptr;
    QSet<int> m_descriptors;
};
