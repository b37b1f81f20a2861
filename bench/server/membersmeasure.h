#pragma once

#include <QString>

/// Sends members-list pages and searches one at a time to a server on 127.0.0.1 that holds the
/// benchmark's `members`, and prints p50/p99/max per kind of request.
int measureMembers(quint16 port, int members, int requests, const QString &label);
