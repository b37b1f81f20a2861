#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class CrowdMember;
namespace ops {
struct Interests;
}

/// Profiles and crushes: the member visits the profile of whoever writes to it or asks it
/// for a duo (now and then), and answers a new visit or crush with a crush of its own (now
/// and then, once per member). What was there before the member came is not answered.
class Visits : public QObject {
    Q_OBJECT
public:
    explicit Visits(CrowdMember &member);
    void start();
    void noticed(const QString &pseudo);

private:
    void entries(const ops::Interests &answer);
    void visit(const QString &pseudo);

    CrowdMember &m_member;
    bool m_polled = false;
    QSet<QString> m_seen; ///< visitor and time of each entry already looked at
    QSet<QString> m_crushed;
    QHash<QString, qint64> m_visited; ///< member, when last visited
};
