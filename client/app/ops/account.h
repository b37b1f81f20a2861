#pragma once

#include "call.h"

#include <QString>

/// The member's care of his own account: its password, its sessions, its data, its end, and
/// the forgotten password before sign-in.
namespace ops {

/// The answer of an account write: done, or the entry the server refused.
struct AccountAnswer {
    enum Outcome {
        Unknown, ///< an answer of another shape
        Done,
        WrongPassword, ///< the current password is not the member's
        RefusedNewPassword, ///< the new password breaks the registration rules
        WrongCode, ///< the code is wrong, used, expired or tried too often
    };
    Outcome outcome = Unknown;
};

Call<AccountAnswer> changermotdepasse(const QString &ancien, const QString &nouveau);
/// Signs out every session of the member, this one too.
Call<AccountAnswer> deconnexionpartout();
Call<AccountAnswer> supprimercompte(const QString &passe);
/// Sends a code to the account's address, if there is such an account; always Done.
Call<AccountAnswer> motdepasseoublie(const QString &identifiant);
Call<AccountAnswer> nouveaumotdepasse(
    const QString &identifiant, const QString &code, const QString &nouveau);

/// The largest export of the member's data taken.
inline constexpr qint64 MaxExportBytes = qint64(256) * 1024 * 1024;
/// The file name the service gives the export.
QString exportFileName();
struct SavedFile { };
/// The member's data as a ZIP file, streamed into `file`.
Call<SavedFile> exportdonnees(const QString &file);

} // namespace ops
