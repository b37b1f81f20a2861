// The server's form parsing: every request body goes through it before any handler.
#include "core/params.h"

#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Params> params = Params::fromForm(body);
    // The media server's questions are read refusing a repeated field: what that reading
    // takes, the ordinary one takes too, with the same values.
    const std::optional<Params> strict = Params::fromForm(body, Params::Repeats::Refused);
    if (strict
        && (!params || strict->text(u"name"_s) != params->text(u"name"_s)
            || strict->text(u"token"_s) != params->text(u"token"_s)))
        __builtin_trap();
    if (!params)
        return 0;
    for (const QString &key :
        { u"pseudo"_s, u"passe"_s, u"message"_s, u"indice"_s, u"page"_s, u"image"_s, u""_s }) {
        const QString text = params->text(key);
        // What a handler gets holds no NUL and, but for the photo, is not over-long.
        if (text.contains(QChar(0)) || (key != "image"_L1 && text.size() > Params::MaxText))
            __builtin_trap();
        (void)params->number(key);
    }
    return 0;
}
