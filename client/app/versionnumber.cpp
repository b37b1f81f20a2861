/*
 * Converts versions between text and real numbers, and finds the version text in a package
 * descriptor.
 */
#include "versionnumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <limits>

using namespace Qt::StringLiterals;

namespace versionnumber {

double parse(const QString &text)
{
    static const QRegularExpression number(
        u"^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"_s);
    const auto match = number.match(text);
    if (!match.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    // The C locale reads the point as the decimal separator whatever the system's language is.
    return QLocale::c().toDouble(match.captured(1));
}

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString fromDescriptor(const QByteArray &descriptor)
{
    QXmlStreamReader xml(descriptor);
    QString rootNamespace;
    while (!xml.atEnd()) {
        // Gives up at a DTD, before any entity it declares could be used.
        if (xml.readNext() == QXmlStreamReader::DTD)
            return {};
        if (!xml.isStartElement())
            continue;
        // The first start element is the root: it only supplies the namespace that a later
        // versionNumber must share.
        if (rootNamespace.isNull())
            rootNamespace = xml.namespaceUri().toString();
        else if (xml.name() == "versionNumber"_L1 && xml.namespaceUri() == rootNamespace)
            return xml.readElementText();
    }
    return {};
}

} // namespace versionnumber
