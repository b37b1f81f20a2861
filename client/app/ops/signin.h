#pragma once

#include "call.h"

#include <QJsonObject>
#include <QString>

/// Signing in and registering.
namespace ops {

/// A member record with its token, as sign-in and registration return it on success.
struct MemberRecord {
    QJsonObject record; ///< empty when the answer holds none
    bool usable() const { return !record.isEmpty(); }
};

struct SignIn : MemberRecord {
    bool refused = false; ///< wrong pseudonym or password, or a suspended account
    bool suspended = false; ///< refused because the account is suspended
};
Call<SignIn> loginpseudo(const QString &pseudo, const QString &passe);

struct PostcodeCheck {
    bool parsed = false; ///< the answer is a JSON object
    bool matches = false; ///< exactly one locality has that postcode and town
    int indice = 0;
    QString nomRegion;
    QString codeRegion;
};
Call<PostcodeCheck> verifvillecodepostal(const QString &codepostal, const QString &ville);

struct Registration : MemberRecord {
    bool taken = false; ///< the pseudonym exists already
};
struct NewMember {
    QString pseudo, passe, genre, cherche, annee, codepostal, ville;
    int indice = 0;
    QString nomregion;
};
Call<Registration> insertioninscrits(const NewMember &member);

} // namespace ops
