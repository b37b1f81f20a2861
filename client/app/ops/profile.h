#pragma once

#include "app/results.h"
#include "call.h"

#include <QString>

#include <array>

/// The member's own profile, its editing and the four photo slots.
namespace ops {

/// The own profile as the server holds it, every value as text.
struct OwnProfile {
    Record values; ///< empty when the answer holds none
};
Call<OwnProfile> recupprofil();

/// Which of the slots a, b, c, d hold a photo.
struct PhotoSlots {
    bool answered = false; ///< the answer is a JSON object
    std::array<bool, 4> filled {};
};
Call<PhotoSlots> photooupas();

/// Deletes the photo of slot 0 to 3 (a to d).
Request supprimerphoto(int slot);

/// What the editor saves: the texts, the twelve chosen codes and the checked locality.
struct ProfileChange {
    QString pseudo, mail, profession, description, telephone, ville, codepostal;
    QString naissance, taille, poids, religion, origines, cheveuxx, yeuxx, fumeurs, sportifs,
        enfants, loisirs, matrimoniales;
    QString indice, nomRegion, codeRegion;
};
struct ProfileSaved {
    bool saved = false;
    QString pseudo; ///< the pseudonym in force after the change
};
Call<ProfileSaved> modifprofil(const ProfileChange &change);

struct PhotoSent {
    bool ok = false; ///< the answer is the text "ok"
};
/// Uploads a JPEG given as Base64 lines, with the member's photo path parts and number.
Call<PhotoSent> envoi(const QByteArray &image, const QString &chiffre1, const QString &chiffre2,
    const QString &indice);

} // namespace ops
