/*
 * Derives two different SHA-256 values from one request identity by prefixing a purpose, so the
 * digest does not reveal the sealing key.
 */
#include "replayanswer.h"

#include <QCryptographicHash>

ReplayId ReplayId::of(
    const QByteArray &key, const QString &operation, qint64 member, const QByteArray &body)
{
    // The body hash has a fixed length and the client's key comes last, so the joined fields stay
    // distinguishable.
    const QByteArray identity = QCryptographicHash::hash(body, QCryptographicHash::Sha256) + '\n'
        + operation.toUtf8() + '\n' + QByteArray::number(member) + '\n' + key;
    const auto derive = [&identity](const char *purpose) {
        return QCryptographicHash::hash(purpose + identity, QCryptographicHash::Sha256);
    };
    return { derive("velunor-replay-id\n"), derive("velunor-replay-seal\n"), member };
}

bool ReplayId::validKey(const QByteArray &key)
{
    if (key.isEmpty() || key.size() > 128)
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}
