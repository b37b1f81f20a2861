#pragma once

#include "transport.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

/// The block and report actions that several screens offer for a member: the confirmation
/// question, the requests and the notices. The screen hands its own fire-and-forget sender.
namespace safety {

using Sender = std::function<void(const Request &)>;

/// Asks "Voulez-vous vraiment bloquer … ?" in the pop-up; on yes sends the block and tells it.
void confirmBlock(QObject *owner, const QString &pseudo, const Sender &send);
/// Sends a report with the reason of that index among the captions, not tied to the screen,
/// and tells what the server did with it; false when the index is out of range.
bool report(QObject *owner, const QString &pseudo, int reason, const QString &text);
/// Tells the member that he blocks the member he tried to reach.
void tellBlockedByMe(QObject *owner);
/// An answer handler for a mail or live message: tells the member when the server refused it
/// because he blocks its recipient.
std::function<void(const QByteArray &body)> tellingIfBlockedByMe();
/// The reasons' French captions, in the order of their indexes.
QStringList reasons();

} // namespace safety
