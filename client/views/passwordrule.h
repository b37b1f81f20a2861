#pragma once

#include <QString>

/// The registration's rule for a password, shared by every screen that sets one: its message
/// when the password breaks it, else empty.
QString passwordFailure(const QString &passe);
