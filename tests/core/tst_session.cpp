/*
 * Checks the signed-in member's record: how a JSON answer is copied into it, how its fields show
 * as Qt properties, and how a member number gives the parts of a photo path. The record is a
 * single shared instance, so tests that fill it call clear() first, or values from an earlier test
 * would show through. The key table drives both the copy and the property checks.
 */
#include "session/sessionpseudo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memberRecordCopy()
    {
        sessionpseudo &s = sessionpseudo::instance();
        s.clear();
        QCOMPARE(s.pseudo(), QString());
        // Size, ends and one inner position are fixed here, so adding, removing or moving a key
        // shows up at once.
        QCOMPARE(sessionpseudo::memberKeys().size(), 39);
        QCOMPARE(sessionpseudo::memberKeys().first(), u"pseudo"_s);
        QCOMPARE(sessionpseudo::memberKeys().last(), u"telephone"_s);
        QCOMPARE(sessionpseudo::memberKeys().indexOf(u"photomembrea"_s), 13);

        s.setMessageprecedent(u"bonjour<br>toi"_s);
        // The spy is made after clear(), so the one change counted below comes from the copy.
        QSignalSpy pseudoChanged(&s, &sessionpseudo::pseudoChanged);
        const auto first = QJsonDocument::fromJson(
            R"({"pseudo":"zoe","indice":42,"mail":"z@x.fr","photomembrea":"3","token":"t"})")
                               .object();
        s.copyMemberRecord(first);
        QCOMPARE(s.indice(), u"42"_s);
        QCOMPARE(s.pseudo(), u"zoe"_s);
        QCOMPARE(pseudoChanged.count(), 1);
        QVERIFY(s.telephone().isNull()); // a missing key leaves no value
        // 42 is padded to 0042 and split into "00" and "42".
        QCOMPARE(sessionpseudo::photoPathParts(s.indice()), QStringList({ u"00"_s, u"42"_s }));

        // A second sign-in replaces every member field and keeps the message being answered.
        s.copyMemberRecord(
            QJsonDocument::fromJson(R"({"pseudo":"max","telephone":"0601"})").object());
        QCOMPARE(s.pseudo(), u"max"_s);
        QVERIFY(s.indice().isNull());
        QVERIFY(s.mail().isNull());
        QCOMPARE(s.telephone(), u"0601"_s);
        QCOMPARE(s.messageprecedent(), u"bonjour<br>toi"_s);
    }

    // Each key of the table is a property of its name, read and announced through its own field.
    void everyKeyIsAProperty()
    {
        sessionpseudo &s = sessionpseudo::instance();
        s.clear();
        const QMetaObject &meta = sessionpseudo::staticMetaObject;
        QStringList properties;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            properties << QString::fromLatin1(meta.property(i).name());
        // Properties must be declared in the order of the key table, with messageprecedent last;
        // starting at propertyOffset() leaves out those inherited from QObject.
        QCOMPARE(properties, sessionpseudo::memberKeys() + QStringList { u"messageprecedent"_s });

        // Each value carries its own key, so a field filled from or read through the wrong key is
        // noticed.
        QJsonObject record;
        for (const QString &key : sessionpseudo::memberKeys())
            record.insert(key, key + u"-value"_s);
        // Spies stand in the order of properties, so one index serves both lists. They are held by
        // pointer because a QSignalSpy can't be copied.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (const QString &key : properties) {
            const QMetaProperty property = meta.property(meta.indexOfProperty(key.toLatin1()));
            spies << std::make_shared<QSignalSpy>(&s, property.notifySignal());
        }
        s.copyMemberRecord(record);
        for (qsizetype i = 0; i < properties.size(); ++i) {
            const bool member = properties[i] != u"messageprecedent"_s;
            QCOMPARE(s.property(properties[i].toLatin1()).toString(),
                member ? properties[i] + u"-value"_s : QString());
            // Two members sharing one signal would be counted twice, and a copy that touched
            // messageprecedent would break its 0.
            QCOMPARE(spies[i]->count(), member ? 1 : 0);
        }
        s.setProperty("messageprecedent", u"x"_s);
        QCOMPARE(s.messageprecedent(), u"x"_s);
        QCOMPARE(spies.last()->count(), 1);
    }

    void photoPathParts_data()
    {
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("305") << u"305"_s << QStringList { u"03"_s, u"05"_s };
        QTest::newRow("7") << u"7"_s << QStringList { u"00"_s, u"07"_s };
        // The last four digits count, in pairs: 123456 gives 34 and 56, and shorter numbers are
        // filled with zeros on the left, 305 becoming 0305.
        QTest::newRow("123456") << u"123456"_s << QStringList { u"34"_s, u"56"_s };
    }
    void photoPathParts()
    {
        QFETCH(QString, indice);
        QTEST(sessionpseudo::photoPathParts(indice), "parts");
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
