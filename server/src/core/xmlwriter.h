/*
 * Builds an XML document in memory: the constructor opens the root, later calls nest or fill
 * elements, and `finish` closes whatever is still open.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

/// A small XML document builder; texts are escaped by the stream writer.
class XmlWriter {
public:
    explicit XmlWriter(const QString &root)
        : m_writer(&m_bytes)
    {
        m_writer.writeStartDocument();
        m_writer.writeStartElement(root);
    }
    void begin(const QString &element) { m_writer.writeStartElement(element); }
    void end() { m_writer.writeEndElement(); }
    void field(const QString &element, const QString &text)
    {
        m_writer.writeTextElement(element, text);
    }
    QByteArray finish()
    {
        m_writer.writeEndDocument();
        return m_bytes;
    }

private:
    // Declared before the writer, which is constructed with its address.
    QByteArray m_bytes;
    QXmlStreamWriter m_writer;
};
