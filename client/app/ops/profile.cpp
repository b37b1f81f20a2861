/*
 * Builds the calls for the member's own profile: reading and saving it, and checking, deleting and
 * sending its photos. Each pairs a request with a decoder, except the deletion, which returns the
 * request alone. Photo slots count from 0 to 3 in photooupas's answer and in supprimerphoto alike,
 * so an index from one fits the other.
 */
#include "profile.h"

using namespace Qt::StringLiterals;

namespace ops {

Call<OwnProfile> recupprofil()
{
    return { reading({ u"recupprofil"_s, u"monprofil/recupprofil"_s }), [](const QByteArray &body) {
                return OwnProfile { results::toRecord(results::jsonObject(body)) };
            } };
}

Call<PhotoSlots> photooupas()
{
    return { reading(u"photooupas"_s), [](const QByteArray &body) {
                const QJsonObject result = results::jsonObject(body);
                PhotoSlots answer { !result.isEmpty(), {} };
                // The loop below is bounded by filled, so this array needs as many names as filled
                // has places, with keys[i] naming slot i.
                const char *keys[] = { "photoa", "photob", "photoc", "photod" };
                for (size_t i = 0; i < answer.filled.size(); ++i)
                    answer.filled[i]
                        = results::looseEquals(result.value(QLatin1StringView(keys[i])), 1);
                return answer;
            } };
}

Request supprimerphoto(int slot)
{
    static const QString names[] = { u"supprimerphotoa"_s, u"supprimerphotob"_s,
        u"supprimerphotoc"_s, u"supprimerphotod"_s };
    // The clamp keeps the index inside names: 7 becomes 3 and -1 becomes 0. A slot out of range
    // therefore still names a photo to delete, and callers must pass the right one.
    return writing(names[std::clamp(slot, 0, 3)]);
}

Call<ProfileSaved> modifprofil(const ProfileChange &c)
{
    const Params params { { u"pseudo"_s, c.pseudo }, { u"mail"_s, c.mail },
        { u"profession"_s, c.profession }, { u"description"_s, c.description },
        { u"telephone"_s, c.telephone }, { u"ville"_s, c.ville }, { u"codepostal"_s, c.codepostal },
        { u"naissance"_s, c.naissance }, { u"taille"_s, c.taille }, { u"poids"_s, c.poids },
        { u"religion"_s, c.religion }, { u"origines"_s, c.origines }, { u"cheveuxx"_s, c.cheveuxx },
        { u"yeuxx"_s, c.yeuxx }, { u"fumeurs"_s, c.fumeurs }, { u"sportifs"_s, c.sportifs },
        { u"enfants"_s, c.enfants }, { u"loisirs"_s, c.loisirs },
        { u"matrimoniales"_s, c.matrimoniales }, { u"indice"_s, c.indice },
        { u"nom_region"_s, c.nomRegion }, { u"code_region"_s, c.codeRegion } };
    return { writing(u"modifprofil"_s, params), [](const QByteArray &body) {
                const QJsonObject result = results::jsonObject(body);
                // pseudo is passed on whatever ok says, so saved has to be checked first.
                return ProfileSaved { results::looseEquals(result.value(u"ok"_s), 1),
                    results::text(result.value(u"pseudo"_s)) };
            } };
}

// The image must be Base64 text already, since fromLatin1 merely makes one character of each byte.
// The decoder compares the whole body: "ok" followed by a line break counts as not sent.
Call<PhotoSent> envoi(const QByteArray &image, const QString &chiffre1, const QString &chiffre2,
    const QString &indice)
{
    // Exactly these four fields travel.
    const Params params { { u"image"_s, QString::fromLatin1(image) }, { u"chiffre1"_s, chiffre1 },
        { u"chiffre2"_s, chiffre2 }, { u"indice"_s, indice } };
    return { writing(u"envoi"_s, params),
        [](const QByteArray &body) { return PhotoSent { body == "ok" }; } };
}

} // namespace ops
