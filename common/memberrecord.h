#pragma once

#include <array>
#include <cstddef>
#include <string_view>

/// The keys of the member record that sign-in and registration return, in the order of the
/// client's session record. The server fills them by name and the client's session record
/// indexes its fields through them, so a key is added or renamed here only.
namespace MemberRecord {

inline constexpr std::array<std::string_view, 39> keys { "pseudo", "indice", "genre", "cherche",
    "mail", "refusreceptionmail", "codemail", "indicelocalisation", "code_pays", "code_region",
    "photo", "validation_inscription", "valide", "photomembrea", "indphotoa", "photomembreb",
    "indphotob", "photomembrec", "indphotoc", "photomembred", "indphotod", "inscription",
    "last_connexion", "maj", "year", "description", "origine", "religion", "cheveux", "yeux",
    "taille", "poids", "fumeur", "sportif", "interet", "matrimoniale", "enfants", "profession",
    "telephone" };

/// Position of a key; a key that is not in the table does not compile.
consteval std::size_t index(std::string_view key)
{
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return i;
    }
    throw "not a member-record key";
}

/// Position of a key, or keys.size() when it is not in the table.
constexpr std::size_t find(std::string_view key)
{
    std::size_t i = 0;
    while (i < keys.size() && keys[i] != key)
        ++i;
    return i;
}

} // namespace MemberRecord
