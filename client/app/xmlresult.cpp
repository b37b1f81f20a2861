/*
 * Reads an XML body into a tree of elements and searches it by name. parse() has readChildren()
 * build the tree under a nameless root, and keeps it only if the whole body was read within the
 * limits; otherwise searches find nothing. The pointers from find() and findAll() lead into that
 * tree, so they hold only while an XmlResult sharing it lives.
 */
#include "xmlresult.h"

#include <QXmlStreamReader>

namespace {

using Element = XmlResult::Element;

bool readChildren(QXmlStreamReader &xml, Element &parent, int depth, int &count)
{
    // Texts are kept as received; only the layout between child elements is not a text.
    bool textValue = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement: {
            // The document element is read at depth 0, so 32 nested levels pass and the 33rd
            // fails. The count is shared by all the recursive calls and covers the whole document.
            if (depth >= XmlResult::MaxDepth || ++count > XmlResult::MaxElements)
                return false;
            Element child { xml.name().toString(), {}, {} };
            if (!readChildren(xml, child, depth + 1, count))
                return false;
            parent.children.append(std::move(child));
            break;
        }
        case QXmlStreamReader::EndElement:
            // The blanks in "<a> <b/> </a>" are dropped, but "<a> </a>" keeps its blank because it
            // has no children. A CDATA section counts as text even when blank.
            if (!textValue && !parent.children.isEmpty())
                parent.text.clear();
            return true;
        case QXmlStreamReader::Characters:
            parent.text += xml.text();
            textValue = textValue || xml.isCDATA() || !xml.isWhitespace();
            break;
        default:
            break;
        }
    }
    // Only the nameless root normally ends here, having no end tag of its own.
    return !xml.hasError();
}

void collect(const Element &from, const QString &name, QList<const Element *> &out, bool first)
{
    for (const Element &child : from.children) {
        // Stops a search for one element as soon as a sibling or its descendants gave a match.
        if (first && !out.isEmpty())
            return;
        if (child.name == name)
            out.append(&child);
        collect(child, name, out, first);
    }
}

} // namespace

XmlResult XmlResult::parse(const QByteArray &body)
{
    XmlResult result;
    if (body.size() > results::MaxBodyBytes)
        return result;
    QXmlStreamReader xml(body);
    auto root = std::make_shared<Element>();
    int count = 0;
    if (readChildren(xml, *root, 0, count) && !xml.hasError() && !root->children.isEmpty())
        result.m_root = root;
    return result;
}

const XmlResult::Element *XmlResult::find(const QString &name) const
{
    QList<const Element *> out;
    if (m_root)
        collect(*m_root, name, out, true);
    return out.isEmpty() ? nullptr : out.first();
}

QList<const XmlResult::Element *> XmlResult::findAll(const QString &name) const
{
    QList<const Element *> out;
    if (m_root)
        collect(*m_root, name, out, false);
    return out;
}

QString XmlResult::text(const QString &name) const
{
    const Element *e = find(name);
    // An empty element gives an empty but not null text, which tells it from an absent one.
    return e ? (e->text.isNull() ? QStringLiteral("") : e->text) : QString();
}

Record XmlResult::toRecord(const Element &row)
{
    Record record;
    // When a name repeats within a row, the first child wins.
    for (const Element &child : row.children)
        if (!record.contains(child.name))
            record.insert(child.name, child.text);
    return record;
}
