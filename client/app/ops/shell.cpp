/*
 * Builds the calls that serve the whole application: the latest version, read from XML, the
 * member's leaving, the presence heartbeat and the mail count. The two in the middle return a bare
 * Request, as their answers are not decoded.
 */
#include "shell.h"

#include "app/results.h"
#include "app/xmlresult.h"

using namespace Qt::StringLiterals;

namespace ops {

Call<LatestVersion> checkVersion()
{
    return { reading(u"checkVersion"_s), [](const QByteArray &body) {
                const XmlResult xml = XmlResult::parse(body);
                return LatestVersion { xml.text(u"version"_s), xml.text(u"urlApplication"_s) };
            } };
}

Request coupure()
{
    return writing(u"coupure"_s);
}

Request deconnexion()
{
    return reading(u"deconnexion"_s);
}

Call<MailCount> nombremessagesbal()
{
    return { reading(u"nombremessagesbal"_s),
        [](const QByteArray &body) {
            return MailCount { results::text(results::jsonObject(body).value(u"nbremessages"_s)) };
        } };
}

} // namespace ops
