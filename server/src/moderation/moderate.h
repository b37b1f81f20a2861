#pragma once

#include <QStringList>

/// `velunor-server moderate --data DIR [--db E] [--pg C] list|show N|suspend PSEUDO|dismiss N`:
/// the arguments after "moderate"; prints to stdout, returns the exit status.
int moderate(const QStringList &arguments);
