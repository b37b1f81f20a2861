#pragma once

#include <QString>

struct ServerConfig;

/// Fills the storage named by `config` with the benchmark's members, straight through the
/// server's storage layer (registering 100,000 members over HTTP would hash as many passwords).
bool seedMembers(const ServerConfig &config, int count, QString *error);
