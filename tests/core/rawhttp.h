#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

/// One HTTP/1.1 message read off a raw socket: its head, its Content-Length body, its bytes.
struct RawMessage {
    QByteArray head;
    QByteArray body;
    QByteArray bytes;

    /// The value of a header, its name in any case; empty when absent.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }

    /// Takes the first whole message off `buffer`; nothing while it is incomplete.
    static std::optional<RawMessage> take(QByteArray &buffer)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return std::nullopt;
        RawMessage message;
        message.head = buffer.left(end);
        const qsizetype length = message.header("content-length").toLongLong();
        if (buffer.size() < end + 4 + length)
            return std::nullopt;
        message.body = buffer.mid(end + 4, length);
        message.bytes = buffer.left(end + 4 + length);
        buffer.remove(0, message.bytes.size());
        return message;
    }
};
