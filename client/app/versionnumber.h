#pragma once

#include <QString>

namespace versionnumber {

/// The longest leading decimal number of the text, after leading white space (optional sign,
/// digits, at most one point, optional exponent); not-a-number when there is none.
/// "1.2.3" reads 1.2, "2.0" reads 2, "1.10" reads 1.1.
double parse(const QString &text);

/// The shortest decimal form of a real: 2.0 is written "2", 1.25 "1.25".
QString shortest(double value);

/// The versionNumber element of the application's own package descriptor (its namespace only),
/// or a null text when the descriptor has none.
QString fromDescriptor(const QByteArray &descriptor);

} // namespace versionnumber
