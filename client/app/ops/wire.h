/*
 * Gives the record keys one spelling that screens can share, so that a mistyped name fails to
 * compile instead of missing a field at run time. The quoted text is what must match the record,
 * not the constant's name. Each constant is a view that owns nothing, which holds because string
 * literals live as long as the program. Being inline, the constants can be included from several
 * sources without clashing.
 */
#pragma once

#include <QLatin1StringView>

/// Field names of the records that screens hand each other: rows and answers of the service
/// as they come off the wire (lobby rows, live message rows, pending duo requests, …).
namespace wire {

inline constexpr QLatin1StringView pseudo { "pseudo" };
inline constexpr QLatin1StringView photo { "photo" };
inline constexpr QLatin1StringView region { "region" };
inline constexpr QLatin1StringView genre { "genre" };
inline constexpr QLatin1StringView indice { "indice" };
inline constexpr QLatin1StringView auteur { "auteur" };
inline constexpr QLatin1StringView message { "message" };
inline constexpr QLatin1StringView destinataire { "destinataire" };
inline constexpr QLatin1StringView indicedestinataire { "indicedestinataire" };
inline constexpr QLatin1StringView token { "token" };

// mail
inline constexpr QLatin1StringView image { "image" };
// A mail row also has an author and an index; those keys are `auteur` and `indice` from the shared
// group above.
inline constexpr QLatin1StringView lecture { "lecture" };
inline constexpr QLatin1StringView numero { "numero" };
inline constexpr QLatin1StringView mailenvoyeur { "mailenvoyeur" };
inline constexpr QLatin1StringView genreenvoyeur { "genreenvoyeur" };
inline constexpr QLatin1StringView genreauteur { "genreauteur" };

// profile
inline constexpr QLatin1StringView nom_pays { "nom_pays" };
// Distinct from `region` above, as nom_pays is from `pays`: the keys are not interchangeable.
inline constexpr QLatin1StringView nom_region { "nom_region" };
inline constexpr QLatin1StringView nom_departement { "nom_departement" };
inline constexpr QLatin1StringView nom_ville { "nom_ville" };
inline constexpr QLatin1StringView pays { "pays" };
inline constexpr QLatin1StringView departement { "departement" };
inline constexpr QLatin1StringView ville { "ville" };
inline constexpr QLatin1StringView origine { "origine" };
// Singular, whereas the answer that recupprofilMembre decodes uses the key "religions"; the same
// goes for several neighbours, such as `interet` and "interets". These constants therefore cannot
// replace the keys there.
inline constexpr QLatin1StringView religion { "religion" };
inline constexpr QLatin1StringView cheveux { "cheveux" };
inline constexpr QLatin1StringView yeux { "yeux" };
inline constexpr QLatin1StringView taille { "taille" };
inline constexpr QLatin1StringView poids { "poids" };
inline constexpr QLatin1StringView fumeur { "fumeur" };
inline constexpr QLatin1StringView sportif { "sportif" };
inline constexpr QLatin1StringView interet { "interet" };
inline constexpr QLatin1StringView matrimoniale { "matrimoniale" };
inline constexpr QLatin1StringView enfants { "enfants" };
inline constexpr QLatin1StringView profession { "profession" };
inline constexpr QLatin1StringView description { "description" };
// The letters a to d match photo slots 0 to 3.
inline constexpr QLatin1StringView photoa { "photoa" };
inline constexpr QLatin1StringView photob { "photob" };
inline constexpr QLatin1StringView photoc { "photoc" };
inline constexpr QLatin1StringView photod { "photod" };

// account
inline constexpr QLatin1StringView identifiant { "identifiant" };

} // namespace wire
