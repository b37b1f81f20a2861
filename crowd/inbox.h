#pragma once

#include "app/results.h"
#include "app/transport.h"
#include "rowbook.h"

#include <QObject>

class CrowdMember;
namespace ops {
struct LiveMessages;
}

/// The member's live messages, read as the lobby's count and list would: text messages of the
/// members it plays with answered after a while (or ignored), their duo requests accepted or
/// refused, notices cleared; the rows of other members are left as they are. Now and then a
/// first live message to somebody connected.
class Inbox : public QObject {
    Q_OBJECT
public:
    explicit Inbox(CrowdMember &member);
    void start();

private:
    void count(const QString &count);
    void rows(const ops::LiveMessages &answer, quint64 read);
    void handle(const QString &key, const Record &row);
    void answer(const QString &key, const Record &row);
    void decideDuo(const QString &key, const QString &auteur);
    void write();
    /// Sends a request that takes the row away.
    void settle(
        const QString &key, const Request &request, RowBook::After after = RowBook::After::Kept);

    CrowdMember &m_member;
    RowBook m_book;
    bool m_fetching = false;
};
