#pragma once

#include "behaviour.h"
#include "fakemedia.h"
#include "faketransport.h"
#include "member.h"
#include "virtualclock.h"

using namespace Qt::StringLiterals;

/// A lobby member with fixed delays and certain choices, nothing started on its own.
inline Behaviour quick(const QString &pseudo = u"Lucie"_s)
{
    Behaviour b;
    b.pseudo = pseudo;
    b.answerChance = b.acceptChance = b.mailAnswerChance = 1;
    b.answerDelay = b.acceptDelay = b.mailAnswerDelay = b.lineDelay = { 1000, 1000 };
    b.askEvery = b.writeEvery = b.mailEvery = b.boardEvery = {};
    b.watchDelay = { 500, 500 };
    b.duoStay = { 20000, 20000 };
    b.lines = 1;
    b.phrases = { { u"Bien reçu {partenaire}"_s }, { u"Salut {partenaire}"_s },
        { u"Coucou {partenaire}"_s }, { u"Bonsoir le salon"_s }, { u"Bienvenue {partenaire}"_s },
        { u"Merci {partenaire}"_s } };
    return b;
}

/// One member on the fakes; Paul is of the crowd, everyone else is somebody it plays with.
struct Rig {
    std::shared_ptr<FakeTransport> net = std::make_shared<FakeTransport>();
    VirtualClock clock;
    std::unique_ptr<CrowdMember> member;

    /// Without `media` the camera is left out.
    explicit Rig(const Behaviour &b, quint32 seed = 1, FakeMedia *media = nullptr)
    {
        member = std::make_unique<CrowdMember>(b, seed,
            CrowdLinks { net, &clock, media, u"rtmp://media"_s, nullptr,
                [](const QString &pseudo) { return pseudo != u"Paul"_s; } });
        member->start();
    }
    QString param(const QString &name, const QString &key) const
    {
        const FakeTransport::Sent *sent = net->last(name);
        return sent ? net->param(*sent, key) : u"(none)"_s;
    }
    /// Answers every pending request of that name.
    void answer(const QString &name, const QByteArray &body)
    {
        while (net->reply(name, body)) { }
    }
    /// Whether any request carried that value.
    bool anyParam(const QString &value) const
    {
        for (const FakeTransport::Sent &s : net->sent())
            for (const auto &[k, v] : s.request.params)
                if (v == value)
                    return true;
        return false;
    }
};
