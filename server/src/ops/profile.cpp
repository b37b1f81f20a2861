// The member's own profile, its editing and the four photo slots.
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/erasure.h"
#include "domain/labels.h"
#include "domain/lobbyrows.h"
#include "domain/localities.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "photos/photostore.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using Labels::Attribute;
using Status = QHttpServerResponse::StatusCode;

namespace {

// Index order of the slots, shared with the photo ids and addresses: index 2 is slot c.
const QString SlotNames[] = { u"a"_s, u"b"_s, u"c"_s, u"d"_s };

// Turns the stored codes into labels before sending them. The photo addresses come from the photos
// field of the same profile, one per slot; a member without a profile gets 404 before anything is
// built.
QHttpServerResponse monprofil(Call &call)
{
    const auto p = call.services.members.profile(call.member);
    if (!p)
        return Reply::notFound();
    const auto photos = call.services.members.photoUrls(call.member, p->photos);
    return Reply::json(QJsonObject { { u"nom_pays"_s, u"France"_s }, { u"nom_region"_s, p->region },
        { u"nom_departement"_s, p->departement }, { u"nom_ville"_s, p->ville },
        { u"origine"_s, Labels::label(Attribute::Origine, p->origine) },
        { u"religion"_s, Labels::label(Attribute::Religion, p->religion) },
        { u"cheveux"_s, Labels::label(Attribute::Cheveux, p->cheveux) },
        { u"yeux"_s, Labels::label(Attribute::Yeux, p->yeux) }, { u"taille"_s, p->taille },
        { u"poids"_s, p->poids }, { u"fumeur"_s, Labels::label(Attribute::Fumeur, p->fumeur) },
        { u"sportif"_s, Labels::label(Attribute::Sportif, p->sportif) },
        { u"interet"_s, Labels::label(Attribute::Interet, p->interet) },
        { u"matrimoniale"_s, Labels::label(Attribute::Matrimoniale, p->matrimoniale) },
        { u"enfants"_s, Labels::label(Attribute::Enfants, p->enfants) },
        { u"profession"_s, p->profession }, { u"description"_s, p->description },
        { u"photoa"_s, photos[0] }, { u"photob"_s, photos[1] }, { u"photoc"_s, photos[2] },
        { u"photod"_s, photos[3] } });
}

// Answers 1 for a slot whose id is not 0: ids 12, 0, 31, 0 give photoa 1, photob 0, photoc 1,
// photod 0.
QHttpServerResponse photooupas(Call &call)
{
    const auto slotIds = call.services.members.photoSlots(call.member);
    QJsonObject result;
    for (size_t i = 0; i < 4; ++i)
        result.insert(u"photo"_s + SlotNames[i], slotIds[i] ? 1 : 0);
    return Reply::json(result);
}

QHttpServerResponse deletePhoto(Call &call, const QString &slot)
{
    Services &s = call.services;
    const QVariant photo = s.db.scalar(Sql::photoInSlot, { call.member, slot });
    if (photo.isValid()) {
        // The id was read before the row goes, since it also names the file. An empty slot skips
        // all of this and still answers ok, so deleting twice does no harm.
        s.db.run(Sql::deletePhoto, { photo });
        s.photos.remove(call.member, photo.toLongLong());
        s.polls.changed(s.db, call.member);
        s.lobbyRows.forget(call.member);
    }
    return Reply::ok();
}

// A checked edit on its way from parseEdit to modifprofil. taille and poids stay text so that
// empty can mean not given; birthYear 0 means keep the stored year.
struct ProfileEdit {
    QString pseudo, mail, profession, description, telephone;
    int birthYear = 0;
    QString taille, poids;
    QStringList codes; // religion, origine, cheveux, yeux, fumeur, sportif, enfants, interet,
                       // matrimoniale, in the order of updateProfile
    Localities::Match locality;
};

// Gives nothing as soon as a code, height, weight or age is out of bounds, and modifprofil then
// answers 400 with nothing written. Pseudonym and locality are not judged here: modifprofil falls
// back to the stored ones.
std::optional<ProfileEdit> parseEdit(Call &call)
{
    static const QRegularExpression digits(u"^[0-9]*$"_s);
    const Params &p = call.params;
    ProfileEdit e { p.text(u"pseudo"_s).trimmed(), p.text(u"mail"_s).trimmed(),
        p.text(u"profession"_s), p.text(u"description"_s), p.text(u"telephone"_s),
        p.text(u"naissance"_s).toInt(), p.text(u"taille"_s), p.text(u"poids"_s), {}, {} };
    // Form field names beside their attributes. The order must stay that of updateProfile, because
    // the codes are later bound by position and not by name.
    const std::pair<const char *, Attribute> coded[] = { { "religion", Attribute::Religion },
        { "origines", Attribute::Origine }, { "cheveuxx", Attribute::Cheveux },
        { "yeuxx", Attribute::Yeux }, { "fumeurs", Attribute::Fumeur },
        { "sportifs", Attribute::Sportif }, { "enfants", Attribute::Enfants },
        { "loisirs", Attribute::Interet }, { "matrimoniales", Attribute::Matrimoniale } };
    for (const auto &[key, attribute] : coded) {
        const QString code = p.text(QString::fromLatin1(key));
        if (!Labels::validCode(attribute, code))
            return std::nullopt;
        e.codes << code;
    }
    // A difference of calendar years: in 2025, birth years 1905 to 2007 pass. Missing or
    // non-numeric text has become 0 and skips the check.
    const int age = call.services.clock.now().date().year() - e.birthYear;
    const int height = e.taille.toInt(), weight = e.poids.toInt();
    // toInt accepts a sign such as "+170", which the digits pattern refuses, since the text itself
    // is stored. Empty text passes; otherwise height must be 100 to 214 and weight 40 to 129.
    if (!digits.match(e.taille).hasMatch() || !digits.match(e.poids).hasMatch()
        || (!e.taille.isEmpty() && (height < 100 || height > 214))
        || (!e.poids.isEmpty() && (weight < 40 || weight > 129))
        || (e.birthYear != 0 && (age < 18 || age > 120)))
        return std::nullopt;
    e.locality = Localities::find(call.services.db, p.text(u"codepostal"_s), p.text(u"ville"_s));
    return e;
}

QHttpServerResponse modifprofil(Call &call)
{
    const auto e = parseEdit(call);
    if (!e)
        return Reply::badRequest();
    Services &s = call.services;
    const auto current = s.members.profile(call.member);
    const QVariant locality = s.db.scalar(Sql::memberLocality, { call.member });
    if (!current || !locality.isValid())
        return Reply::notFound();
    // A pseudonym that is malformed or taken by someone else stays as it was.
    const auto holder = s.members.idByPseudo(e->pseudo);
    // A name nobody holds must also not be reserved by Erasure at this moment; the member's own
    // name skips that test because holder is then set.
    const bool renamed = Members::validPseudo(e->pseudo) && (!holder || *holder == call.member)
        && (holder || !Erasure::pseudoHeld(s.db, e->pseudo, s.clock.epochSeconds()));
    const QString pseudo = renamed ? e->pseudo : current->pseudo;
    // Bound by position: these ten values, then nine codes, then the time and the member, 21 in
    // all. The key is made from the name finally chosen, so that both stay in step.
    QVariantList values { pseudo, Members::pseudoKey(pseudo), e->mail, e->profession,
        e->description, e->telephone, e->locality.rows == 1 ? QVariant(e->locality.id) : locality,
        e->birthYear ? e->birthYear : current->birthYear, e->taille, e->poids };
    for (const QString &code : e->codes)
        values << code;
    values << s.clock.epochSeconds() << call.member;
    s.db.run(Sql::updateProfile, values);
    s.polls.changed(s.db, call.member);
    if (pseudo != current->pseudo)
        s.polls.changed(s.db, PollCache::Room); // the board shows pseudonyms
    s.lobbyRows.forget(call.member);
    // ok is 1 even when the new name was turned down; the client learns the outcome from the
    // returned pseudo.
    return Reply::json(QJsonObject { { u"ok"_s, 1 }, { u"pseudo"_s, pseudo } });
}

QHttpServerResponse envoi(Call &call)
{
    Services &s = call.services;
    const auto parts = PhotoStore::pathParts(call.member);
    // The request must repeat the caller's own path parts and number: member 503 sends chiffre1
    // 03, chiffre2 05 and indice 503.
    if (call.params.text(u"chiffre1"_s) != parts.chiffre1
        || call.params.text(u"chiffre2"_s) != parts.chiffre2
        || call.params.number(u"indice"_s) != call.member)
        return Reply::error(Status::Forbidden, u"chemin de photo d'un autre membre"_s);
    // A '+' of the Base64 text sent unescaped arrives as a blank.
    QByteArray base64 = call.params.text(u"image"_s).toLatin1().replace(' ', '+');
    // Line breaks must go as well, because AbortOnBase64DecodingErrors fails on characters outside
    // the alphabet.
    base64.replace('\n', QByteArray()).replace('\r', QByteArray());
    const auto decoded
        = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !PhotoStore::isJpeg(*decoded))
        return Reply::badRequest(u"image JPEG attendue"_s);
    const auto slotIds = s.members.photoSlots(call.member);
    // Id 0 marks a free slot and the first one is taken: ids 12, 31, 0, 0 stop at index 2, which
    // is slot c.
    const auto free = std::find(slotIds.begin(), slotIds.end(), 0);
    if (free == slotIds.end())
        return Reply::error(Status::Conflict, u"les quatre photos sont prises"_s);
    const QString slot = SlotNames[free - slotIds.begin()];
    bool saved = false;
    s.db.transaction([&] {
        // The insert comes first because it yields the number that names the file. A failed save
        // throws, so polls.changed is not reached.
        const qint64 photo
            = s.db.scalar(Sql::insertPhoto, { call.member, slot, s.clock.epochSeconds() })
                  .toLongLong();
        saved = s.photos.save(call.member, photo, *decoded);
        if (!saved)
            throw StorageError("photo file not written");
        s.polls.changed(s.db, call.member);
    });
    s.lobbyRows.forget(call.member);
    return Reply::text("ok");
}

} // namespace

void addProfileOperations(Operations &ops)
{
    ops.push_back(memberOp(u"monprofil/recupprofil"_s, monprofil));
    ops.push_back(memberOp(u"photooupas"_s, photooupas));
    // Registers supprimerphotoa to supprimerphotod. Each handler captures its own copy of the slot
    // name, as it runs after the loop has ended.
    for (const QString &slot : SlotNames) {
        ops.push_back(remembered(memberOp(
            u"supprimerphoto"_s + slot, [slot](Call &call) { return deletePhoto(call, slot); })));
    }
    ops.push_back(remembered(memberOp(u"modifprofil"_s, modifprofil)));
    ops.push_back(upload(remembered(memberOp(u"envoi"_s, envoi, 4 * 1024 * 1024))));
}
