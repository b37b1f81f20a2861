#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

/// Data handed between screens: named text fields, whatever the source of the row.
using Record = QVariantMap;

namespace results {

/// Results larger than this are not decoded at all.
constexpr qsizetype MaxBodyBytes = qsizetype(2) * 1024 * 1024;

/// The decoded JSON text, whatever its shape (object, array or a lone value such as 42);
/// nullopt when the text is not JSON at all. Tells "not JSON" from "JSON of another shape".
std::optional<QJsonValue> json(const QByteArray &body);
/// The decoded object, or an empty one when the text is not a JSON object.
QJsonObject jsonObject(const QByteArray &body);
/// The decoded array, or an empty one when the text is not a JSON array.
QJsonArray jsonArray(const QByteArray &body);
/// The decoded array, or none when the text is not a JSON array (an empty array is one).
std::optional<QJsonArray> jsonArrayIfAny(const QByteArray &body);

/// A JSON value as text: a number is written in its shortest decimal form (42 -> "42").
QString text(const QJsonValue &value);
/// The object's members as texts; nested objects and arrays are left out.
Record toRecord(const QJsonObject &object);

/// Loose equality of a result value with a code: the number 2 equals the text "2".
bool looseEquals(const QJsonValue &value, int code);
bool looseEquals(const QString &value, int code);
/// "Greater than bound" with a numeric text read as a number.
bool greaterThan(const QJsonValue &value, double bound);
/// "Greater than 0" with a numeric text read as a number.
bool greaterThanZero(const QJsonValue &value);
bool greaterThanZero(const QString &value);

} // namespace results
