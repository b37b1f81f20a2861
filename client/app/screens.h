/*
 * Holds the strings that ScreenStack::open() takes as its kind, so that callers such as
 * SessionTransport::endSession() name a screen by a constant and a misspelt one fails to compile.
 * The text itself matters, because the stack keeps it with the screen's data and derives the
 * view's file from it. Changing a string therefore means renaming its view too. velunor::start()
 * passes "inscription" as a literal, which has to be changed along with the constant.
 */
#pragma once

#include <QLatin1StringView>

/// The kinds of screens, as the stack opens them (each has its view <Kind>View.qml).
namespace screens {

// The bottom of the stack, both at start and after a session ends.
inline constexpr QLatin1StringView inscription { "inscription" };
// endSession() opens this right after inscription on an emptied stack, so the depth is 2 and going
// back from it leads to inscription.
inline constexpr QLatin1StringView pagelogin { "pagelogin" };
inline constexpr QLatin1StringView login { "login" };
inline constexpr QLatin1StringView motdepasseoublie { "motdepasseoublie" };
inline constexpr QLatin1StringView nouveaumotdepasse { "nouveaumotdepasse" };
inline constexpr QLatin1StringView menu { "menu" };
inline constexpr QLatin1StringView compte { "compte" };
inline constexpr QLatin1StringView contact { "contact" };
inline constexpr QLatin1StringView textarea { "textarea" };
inline constexpr QLatin1StringView messagedirectlive { "messagedirectlive" };
inline constexpr QLatin1StringView liremesmessdirect { "liremesmessdirect" };
inline constexpr QLatin1StringView textarearepondremessagedirectlive {
    "textarearepondremessagedirectlive"
};
inline constexpr QLatin1StringView plusdetroisdemandesduo { "plusdetroisdemandesduo" };
inline constexpr QLatin1StringView duoarea { "duoarea" };
inline constexpr QLatin1StringView onmedemandeenduo { "onmedemandeenduo" };
inline constexpr QLatin1StringView chatroom2 { "chatroom2" };
inline constexpr QLatin1StringView lesinscrits { "lesinscrits" };
inline constexpr QLatin1StringView recherche { "recherche" };
inline constexpr QLatin1StringView voirprofil { "voirprofil" };
inline constexpr QLatin1StringView coupdecoeur { "coupdecoeur" };
inline constexpr QLatin1StringView boiteauxlettres { "boiteauxlettres" };
inline constexpr QLatin1StringView liremessagebal { "liremessagebal" };
inline constexpr QLatin1StringView repondrebal { "repondrebal" };
inline constexpr QLatin1StringView contactbal { "contactbal" };
inline constexpr QLatin1StringView contactbalinscrits { "contactbalinscrits" };
inline constexpr QLatin1StringView monprofil { "monprofil" };
inline constexpr QLatin1StringView modificationprofil { "modificationprofil" };

} // namespace screens
