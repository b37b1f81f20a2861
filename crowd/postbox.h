#pragma once

#include "app/results.h"
#include "rowbook.h"

#include <QObject>

class CrowdMember;
namespace ops {
struct Mailbox;
}

/// The member's mailbox, looked at as the menu counts it: a mail from a member it plays with
/// is read, answered after a while (or not) and deleted; other mail is left. Now and then a
/// first mail to somebody connected.
class Postbox : public QObject {
    Q_OBJECT
public:
    explicit Postbox(CrowdMember &member);
    void start();

private:
    void count(const QString &count);
    void rows(const ops::Mailbox &answer, quint64 read);
    void read(const QString &indice, const QString &auteur);
    void answer(const QString &indice, const QString &auteur);
    void drop(const QString &indice, const QString &auteur);
    void write();

    CrowdMember &m_member;
    RowBook m_book; ///< mail by number
    bool m_fetching = false;
};
