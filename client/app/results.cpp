/*
 * Decodes answer bodies into JSON values and flattens them into text records, and compares loosely
 * typed fields with numbers. The decoders check the size before parsing, so an oversized body
 * costs no parse; a body that does not parse gives an empty or absent value, not an error. The
 * comparisons all rest on toNumber, so numbers, booleans and numeric texts follow one rule.
 */
#include "results.h"

#include <QJsonDocument>
#include <QLocale>

namespace results {

namespace {

QJsonDocument decode(const QByteArray &body)
{
    if (body.size() > MaxBodyBytes)
        return {};
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError ? doc : QJsonDocument {};
}

bool toNumber(const QJsonValue &value, double *out)
{
    if (value.isDouble()) {
        *out = value.toDouble();
        return true;
    }
    if (value.isBool()) {
        *out = value.toBool() ? 1 : 0;
        return true;
    }
    // Null, objects and arrays read as an empty text here and fail. " 2 " gives 2; "abc" fails but
    // still writes 0 to out, so callers must test the result first.
    bool ok = false;
    *out = value.toString().trimmed().toDouble(&ok);
    return value.isString() && ok;
}

} // namespace

std::optional<QJsonValue> json(const QByteArray &body)
{
    // decode() makes the same check, but its empty document would not stop the wrapped parse
    // below.
    if (body.size() > MaxBodyBytes)
        return std::nullopt;
    const QJsonDocument doc = decode(body);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    // The document reader takes only objects and arrays: a lone value is read as the one
    // element of an array.
    QJsonParseError error;
    // "42" becomes [42] and passes; "1,2" becomes two elements and an empty body none, so both are
    // refused.
    const QJsonArray wrapped = QJsonDocument::fromJson('[' + body + ']', &error).array();
    if (error.error == QJsonParseError::NoError && wrapped.size() == 1)
        return wrapped.first();
    return std::nullopt;
}

QJsonObject jsonObject(const QByteArray &body)
{
    return decode(body).object();
}

QJsonArray jsonArray(const QByteArray &body)
{
    return decode(body).array();
}

std::optional<QJsonArray> jsonArrayIfAny(const QByteArray &body)
{
    const QJsonDocument doc = decode(body);
    return doc.isArray() ? std::optional(doc.array()) : std::nullopt;
}

QString text(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

Record toRecord(const QJsonObject &object)
{
    Record record;
    // A null member passes the filter and keeps its key with an empty text.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isObject() && !it.value().isArray() && !it.value().isUndefined())
            record.insert(it.key(), text(it.value()));
    return record;
}

bool looseEquals(const QJsonValue &value, int code)
{
    double number = 0;
    return toNumber(value, &number) && number == code;
}

bool looseEquals(const QString &value, int code)
{
    return looseEquals(QJsonValue(value), code);
}

bool greaterThan(const QJsonValue &value, double bound)
{
    double number = 0;
    return toNumber(value, &number) && number > bound;
}

bool greaterThanZero(const QJsonValue &value)
{
    return greaterThan(value, 0);
}

bool greaterThanZero(const QString &value)
{
    return greaterThanZero(QJsonValue(value));
}

} // namespace results
