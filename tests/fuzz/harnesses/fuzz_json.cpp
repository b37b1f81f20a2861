// The client's JSON results: the readers of results.h and every declared decoder of a JSON
// answer. Decoders are total, so nothing here may crash, hang or misbehave.
#include "app/ops/live.h"
#include "app/ops/shell.h"
#include "app/ops/signin.h"
#include "app/results.h"

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

void readValues(const QJsonObject &object)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString text = results::text(it.value());
        (void)results::looseEquals(it.value(), 1);
        (void)results::looseEquals(text, 0);
        (void)results::greaterThan(it.value(), 2);
        (void)results::greaterThanZero(it.value());
        (void)results::greaterThanZero(text);
    }
    (void)results::toRecord(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    readValues(results::jsonObject(body));
    for (const QJsonValue &row : results::jsonArray(body))
        readValues(row.toObject());

    static const auto signIn = ops::loginpseudo(u"Paul"_s, u"secret1"_s);
    static const auto postcode = ops::verifvillecodepostal(u"35000"_s, u"Rennes"_s);
    static const auto registration = ops::insertioninscrits({});
    static const auto duoWatch = ops::duoaccepte();
    static const auto lobbyCount = ops::nbremessagesLobby();
    static const auto contact = ops::lecontacterlive(u"Paul"_s);
    static const auto duoRequest = ops::demandeduolive(u"Paul"_s);
    static const auto mailCount = ops::nombremessagesbal();
    const ops::SignIn in = signIn.decode(body);
    // A refusal carries no record; an answer that is not one is the record itself.
    if (in.refused && in.usable())
        __builtin_trap();
    (void)postcode.decode(body);
    const ops::Registration r = registration.decode(body);
    if (r.taken && r.usable())
        __builtin_trap();
    (void)duoWatch.decode(body);
    (void)lobbyCount.decode(body);
    (void)contact.decode(body);
    (void)duoRequest.decode(body);
    (void)mailCount.decode(body);
    return 0;
}
