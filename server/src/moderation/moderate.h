#pragma once

#include <QStringList>

/// `velunor-server moderate --data DIR [--db E] [--pg C] [--redis H:P [--redis-prefix P]]
/// list|show N|suspend PSEUDO|dismiss N`: the arguments after "moderate"; prints to stdout,
/// returns the exit status. With the running servers' Redis, a suspension revokes the member's
/// sessions in every one of them at once; without, each lets go of them within Tokens::CacheMs.
int moderate(const QStringList &arguments);
