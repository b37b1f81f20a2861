// The client's XML results: XmlResult and every declared decoder of an XML answer.
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/ops/shell.h"
#include "app/xmlresult.h"

#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// Every element reachable by name, as the screens look them up.
void lookUp(const XmlResult &xml)
{
    // Looks up fixed names whether or not the input contains them, so both the found and the
    // missing paths are run.
    for (const QString &name :
        { u"connecte"_s, u"messagedirect"_s, u"profil"_s, u"reponse"_s, u"page"_s, u"version"_s }) {
        const XmlResult::Element *first = xml.find(name);
        const QList<const XmlResult::Element *> all = xml.findAll(name);
        // The two lookups must agree: find() is null exactly when findAll() is empty, and
        // otherwise both point to the same first element.
        if (bool(first) != !all.isEmpty() || (first && first != all.first()))
            __builtin_trap();
        for (const XmlResult::Element *row : all)
            (void)XmlResult::toRecord(*row);
        if (first && xml.text(name) != first->text)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the input without copying it, so this must not be used after the call returns.
    const QByteArray body
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const XmlResult xml = XmlResult::parse(body);
    // An invalid document gives no element and a null text, not merely an empty one.
    if (!xml.isValid() && (xml.find(u"version"_s) || !xml.text(u"version"_s).isNull()))
        __builtin_trap();
    lookUp(xml);

    // Built on the first call and reused for later inputs.
    static const auto version = ops::checkVersion();
    static const auto lobby = ops::dialoguedirect();
    static const auto messages = ops::messages();
    static const auto pending = ops::troisdemandes();
    (void)version.decode(body);
    const ops::Lobby l = lobby.decode(body);
    // An invalid document must decode to an empty lobby.
    if (!xml.isValid() && (l.nbreconnectes != 0 || !l.connectes.isEmpty()))
        __builtin_trap();
    (void)messages.decode(body);
    (void)pending.decode(body);
    return 0;
}
