#pragma once

#include "app/results.h"
#include "call.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

/// The members list, the search by pseudonym, a member's profile, crushes and visits.
namespace ops {

/// The members list's filter codes; the empty code (enfants 0) filters nothing.
struct MemberFilters {
    QString cheveuxx, yeuxx, ages, fumeurs, matrimoniales, religions;
    unsigned enfants = 0;
    QString lesregions;
};
struct MembersPage {
    unsigned nbrepage = 0; ///< 0 when absent or not a number
    QList<Record> profils; ///< member elements: pseudo, indice, photo, region, genre, …
};
Call<MembersPage> inscrits(unsigned page, const MemberFilters &filters);

struct Region {
    QString nom_region, code_region;
};
struct Regions {
    QList<Region> regions; ///< empty when the answer is not an array or an empty one
};
Call<Regions> regionale();

/// Whether the asker's last mail to a member is still unread ("un").
struct LastMail {
    bool unread = false;
};
Call<LastMail> nbremessagesInscrits(const QString &destinataire);
Call<LastMail> nbremessagesRecherche(const QString &indicepseudo);

struct FoundMember {
    QString genre, photoa, pseudo, indice;
};
struct FoundMembers {
    QList<FoundMember> members; ///< in the answer's order; empty when it is not an array
};
Call<FoundMembers> recuppseudo(const QString &pseudo);

/// Another member's profile: each value as the server sends it, nothing where it has none.
struct MemberProfile {
    std::array<std::optional<QString>, 4> photos; ///< photoa … photod
    std::optional<QString> pays, region, ville, sex, age, origine, religion, cheveux, yeux, taille,
        poids, fumeur, sportif, loisir, matrimoniale, enfants, profession, description;
    bool blockedByMe = false; ///< the asker blocks that member
};
Call<MemberProfile> recupprofilMembre(const QString &pseudo);

struct CrushAnswer {
    bool answered = false; ///< the answer carries `ligne`
    bool sentBefore = false; ///< a crush to that member had been sent before
    bool blockedByMe = false; ///< refused: the asker blocks that member
};
Call<CrushAnswer> requetecoupdecoeur(const QString &pseudo);

/// A member who visited the asker's profile or sent a crush.
struct Interest {
    QString genrevisiteur, pseudovisiteur, datejour, heurejour, image, indicevisiteur;
};
struct Interests {
    QList<Interest> entries; ///< empty when the answer is not an array
};
Call<Interests> coupdefoudre();

/// Whether the asker may write to a visitor ("zero": the last mail to him has been read).
struct MayWrite {
    bool zero = false;
};
Call<MayWrite> infomessageVisiteur(const QString &datapseudo, const QString &dataindice);
/// Removes that visitor's entries from the asker's list.
Request supprimepseudo(const QString &pseudo);

} // namespace ops
