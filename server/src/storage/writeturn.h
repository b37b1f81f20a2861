#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <memory>

/// The writers of one SQLite file in this process, served in the order they came. SQLite's own
/// busy wait polls with growing sleeps, so under a burst of writes one writer could lose every
/// race until its timeout passed and its write failed; other processes still meet that wait.
class WriteTurn {
public:
    static std::shared_ptr<WriteTurn> forFile(const QString &path);

    void acquire();
    void release();

private:
    QMutex m_mutex;
    QWaitCondition m_next;
    quint64 m_tickets = 0;
    quint64 m_serving = 0;
};

/// Holds the turn for a scope.
class WriteTurnHolder {
public:
    explicit WriteTurnHolder(WriteTurn *turn)
        : m_turn(turn)
    {
        if (m_turn)
            m_turn->acquire();
    }
    ~WriteTurnHolder()
    {
        if (m_turn)
            m_turn->release();
    }
    WriteTurnHolder(const WriteTurnHolder &) = delete;
    WriteTurnHolder &operator=(const WriteTurnHolder &) = delete;

private:
    WriteTurn *m_turn;
};
