/*
 * Decodes a form-encoded body into text values, refusing the whole body if one part is not valid
 * UTF-8 or is too long.
 */
#include "params.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> decodeComponent(QByteArray raw)
{
    // Must come before the percent decoding, or an encoded plus would turn into a space: `a+b%2Bc`
    // gives `a b+c`.
    raw.replace('+', ' ');
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(QByteArray::fromPercentEncoding(raw));
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<Params> Params::fromForm(const QByteArray &body)
{
    Params params;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        // A pair without `=` is a key with an empty value.
        const qsizetype eq = pair.indexOf('=');
        const auto key = decodeComponent(eq < 0 ? pair : pair.left(eq));
        const auto value = decodeComponent(eq < 0 ? QByteArray() : pair.mid(eq + 1));
        if (!key || !value)
            return std::nullopt;
        // `image` alone may exceed the text limit.
        if (value->size() > MaxText && *key != "image"_L1)
            return std::nullopt;
        params.m_values.insert(*key, *value);
    }
    return params;
}

std::optional<qint64> Params::number(const QString &key) const
{
    bool ok = false;
    // A missing key reads as empty text, which is no number either.
    const qint64 value = m_values.value(key).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
