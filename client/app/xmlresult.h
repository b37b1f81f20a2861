#pragma once

#include "results.h"

#include <QList>
#include <QString>

#include <memory>

/// A parsed XML result. Any DTD is refused (so no entity can expand), and depth, element count
/// and size are capped: a result beyond them parses as an empty document.
class XmlResult {
public:
    struct Element {
        QString name;
        /// The element's own character data as received; blanks that only lay out child
        /// elements are not kept.
        QString text;
        QList<Element> children;
    };

    static constexpr int MaxDepth = 32;
    static constexpr int MaxElements = 50000;

    static XmlResult parse(const QByteArray &body);

    bool isValid() const { return m_root != nullptr; }
    /// The first element of that name at any depth, in document order; nullptr if none.
    const Element *find(const QString &name) const;
    /// Every element of that name at any depth, in document order.
    QList<const Element *> findAll(const QString &name) const;
    /// Text of the first element of that name, or a null text when absent.
    QString text(const QString &name) const;

    /// A row element turned into its child elements' texts.
    static Record toRecord(const Element &row);

private:
    std::shared_ptr<const Element> m_root;
};
