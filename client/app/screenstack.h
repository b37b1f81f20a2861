#pragma once

#include "results.h"
#include "screen.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

/// The stack of screens. Only the top screen lives; the stack keeps each covered screen's kind
/// and data so that going back makes it afresh. The view layer follows navigated().
class ScreenStack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY navigated)
    Q_PROPERTY(QString currentKind READ currentKind NOTIFY navigated)

public:
    static ScreenStack &instance();
    static ScreenStack *create(QQmlEngine *, QJSEngine *);

    int depth() const { return int(m_entries.size()); }
    QString currentKind() const;
    Record currentData() const;
    /// The view of a screen kind: "login" -> LoginView.qml in the views folder.
    Q_INVOKABLE static QUrl viewUrl(const QString &kind);

    /// Ends the top screen and puts a new one of that kind on top.
    Q_INVOKABLE void open(const QString &kind, const QVariantMap &data = {});
    /// Ends the top screen and makes the one below afresh; the last screen stays.
    Q_INVOKABLE void back();

    /// Called by a screen once it is complete: it is now the live one.
    void attach(Screen *screen);
    Screen *current() const { return m_current; }
    /// Empties the stack (tests and start-up).
    void reset();

Q_SIGNALS:
    /// The view must show viewUrl(currentKind) with currentData; forward tells push from pop.
    void navigated(const QUrl &view, const QVariantMap &data, bool forward);

private:
    ScreenStack() = default;
    void endCurrent();
    struct Entry {
        QString kind;
        Record data;
    };
    QList<Entry> m_entries;
    QPointer<Screen> m_current;
};
