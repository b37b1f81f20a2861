#pragma once

#include "call.h"

#include <QString>

/// The application shell's and the menu's operations.
namespace ops {

struct LatestVersion {
    QString version; ///< null when the answer names none
    QString urlApplication;
};
Call<LatestVersion> checkVersion();
/// The member leaves: presence ends and the token is revoked.
Request coupure();
/// The presence heartbeat.
Request deconnexion();

struct MailCount {
    QString count; ///< as received; null when the answer has none
};
Call<MailCount> nombremessagesbal();

} // namespace ops
