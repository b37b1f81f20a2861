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
inline constexpr QLatin1StringView lecture { "lecture" };
inline constexpr QLatin1StringView numero { "numero" };
inline constexpr QLatin1StringView mailenvoyeur { "mailenvoyeur" };
inline constexpr QLatin1StringView genreenvoyeur { "genreenvoyeur" };
inline constexpr QLatin1StringView genreauteur { "genreauteur" };

} // namespace wire
