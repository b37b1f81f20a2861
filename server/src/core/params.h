#pragma once

#include <QHash>
#include <QString>

#include <optional>

/// The form fields of a request body (application/x-www-form-urlencoded, UTF-8).
class Params {
public:
    /// Longest value accepted for a text field; `image` (the photo upload) is exempt.
    static constexpr qsizetype MaxText = 10'000;

    /// What a field given more than once comes to: its last value, or no form at all.
    enum class Repeats { LastWins, Refused };

    /// Nothing when the body is not a well-formed form: bad UTF-8 (a sequence cut at the end
    /// of a value included), a NUL, an over-long value, or a repeated field where refused.
    static std::optional<Params> fromForm(
        const QByteArray &body, Repeats repeats = Repeats::LastWins);

    QString text(const QString &key) const { return m_values.value(key); }
    bool has(const QString &key) const { return m_values.contains(key); }
    /// The field as a whole number; nothing when absent or not a number.
    std::optional<qint64> number(const QString &key) const;

private:
    QHash<QString, QString> m_values;
};
