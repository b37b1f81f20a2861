#pragma once

#include <QStringList>

/// The page buttons first..last as the tests write them: the number, with a * on the red one.
inline QStringList range(int first, int last, int red = 0)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n) + (n == red ? QStringLiteral("*") : QString());
    return out;
}
