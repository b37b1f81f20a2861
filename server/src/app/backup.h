#pragma once

#include <QStringList>

/// `backup --data DIR DEST`: a consistent copy of a data folder, taken while its server runs.
/// `restore SRC --data DIR`: puts such a copy into an empty data folder.
/// Both return the process's exit code.
int runBackup(const QStringList &arguments);
int runRestore(const QStringList &arguments);
