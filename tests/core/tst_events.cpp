/*
 * Checks how custom events travel from a Qt Quick item to the listeners attached to it and its
 * ancestors. Events::dispatch sends an event that climbs the chain of parent items, while an event
 * built directly stays with the item it is dispatched on. Listeners append to a shared list, whose
 * size and order tell who heard what.
 */
#include "Events/eventtarget.h"

#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

// No QML engine imports the module here, so initTestCase calls its registration function directly.
void qml_register_types_Velunor();

class TestEvents : public QObject {
    Q_OBJECT

    struct Heard {
        // The name of the listening item, not of the one that dispatched.
        QString where;
        QString type;
        QVariantMap data;
    };
    static void listen(QQuickItem *item, const QString &name, QList<Heard> &heard)
    {
        // The last argument creates the attached object when the item has none yet.
        auto *target
            = qobject_cast<EventTarget *>(qmlAttachedPropertiesObject<EventTarget>(item, true));
        QObject::connect(target, &EventTarget::received, item, [&heard, name](CustomEvent *e) {
            heard.append({ name, e->type(), e->data() });
        });
    }

private Q_SLOTS:
    void initTestCase() { qml_register_types_Velunor(); } // attached types need the registry

    void rowEventsBubbleToTheList()
    {
        QQuickItem list, content, row, button;
        // Sets the visual parent only, not QObject ownership, so these items can live on the
        // stack.
        content.setParentItem(&list);
        row.setParentItem(&content);
        button.setParentItem(&row);
        QList<Heard> heard;
        listen(&list, u"liste"_s, heard);

        Events events;
        const QVariantMap data { { u"pseudo"_s, u"zoe"_s }, { u"region"_s, u"Bretagne"_s } };
        events.dispatch(&button, CustomEvent::CLICK_CONTACT, data);
        events.dispatch(&button, CustomEvent::CLICK_REFUSDUO);
        QCOMPARE(heard.size(), 2);
        QCOMPARE(heard[0].where, u"liste"_s);
        QCOMPARE(heard[0].type, u"click_contact"_s);
        QCOMPARE(heard[0].data, data);
        QCOMPARE(heard[1].type, u"click_refusduodirect"_s);
        QVERIFY(heard[1].data.isEmpty());
    }

    void withoutBubblingOnlyTheDispatcherHears()
    {
        QQuickItem list, row;
        row.setParentItem(&list);
        QList<Heard> heard;
        listen(&list, u"liste"_s, heard);
        listen(&row, u"row"_s, heard);
        CustomEvent event(CustomEvent::CLICK_PROFIL);
        // The defaults matter: with bubbling off, the list above the row must hear nothing.
        QVERIFY(!event.bubbles() && !event.cancelable() && event.data().isEmpty());
        EventTarget::dispatch(&row, &event);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard[0].where, u"row"_s);
    }

    void typeTexts()
    {
        // The texts can't be derived from the constants' names: CLICK_EFFACEDUO is "efface_duo".
        const QStringList types { CustomEvent::CLICK_CONTACT, CustomEvent::CLICK_PROFIL,
            CustomEvent::CLICK_LIREMESMESSDIRECT, CustomEvent::CLICK_IGNOREMESSDIRECT,
            CustomEvent::CLICK_SUPPRIMERMESS, CustomEvent::CLICK_REFUSDUO,
            CustomEvent::CLICK_ACCEPTDUO, CustomEvent::CLICK_EFFACEDUO };
        QCOMPARE(types,
            QStringList({ u"click_contact"_s, u"click_profil"_s, u"click_liremesmessdirect"_s,
                u"click_ignoremessdirect"_s, u"click_supprimemessdirect"_s,
                u"click_refusduodirect"_s, u"click_acceptduo"_s, u"efface_duo"_s }));
    }
};

QTEST_MAIN(TestEvents)
#include "tst_events.moc"
