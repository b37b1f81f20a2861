#include "params.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

// Stateless, so that a sequence cut at the end of a value is an error and not silently
// dropped; a NUL is refused too, for no stored text may hold one (PostgreSQL cannot).
std::optional<QString> decodeComponent(QByteArray raw)
{
    raw.replace('+', ' ');
    const QByteArray bytes = QByteArray::fromPercentEncoding(raw);
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<Params> Params::fromForm(const QByteArray &body, Repeats repeats)
{
    Params params;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const auto key = decodeComponent(eq < 0 ? pair : pair.left(eq));
        const auto value = decodeComponent(eq < 0 ? QByteArray() : pair.mid(eq + 1));
        if (!key || !value)
            return std::nullopt;
        if (value->size() > MaxText && *key != "image"_L1)
            return std::nullopt;
        if (repeats == Repeats::Refused && params.m_values.contains(*key))
            return std::nullopt;
        params.m_values.insert(*key, *value);
    }
    return params;
}

std::optional<qint64> Params::number(const QString &key) const
{
    bool ok = false;
    const qint64 value = m_values.value(key).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
