#include "session/sessionpseudo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memberRecordCopy()
    {
        sessionpseudo &s = sessionpseudo::instance();
        s.clear();
        QCOMPARE(s.pseudo(), QString());
        QCOMPARE(sessionpseudo::memberKeys().size(), 39);
        QCOMPARE(sessionpseudo::memberKeys().first(), u"pseudo"_s);
        QCOMPARE(sessionpseudo::memberKeys().last(), u"telephone"_s);

        s.setMessageprecedent(u"bonjour<br>toi"_s);
        QSignalSpy pseudoChanged(&s, &sessionpseudo::pseudoChanged);
        const auto first = QJsonDocument::fromJson(
            R"({"pseudo":"zoe","indice":42,"mail":"z@x.fr","photomembrea":"3","token":"t"})")
                               .object();
        s.copyMemberRecord(first);
        QCOMPARE(s.indice(), u"42"_s);
        QCOMPARE(s.pseudo(), u"zoe"_s);
        QCOMPARE(pseudoChanged.count(), 1);
        QVERIFY(s.telephone().isNull()); // a missing key leaves no value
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

    void photoPathParts_data()
    {
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("305") << u"305"_s << QStringList { u"03"_s, u"05"_s };
        QTest::newRow("7") << u"7"_s << QStringList { u"00"_s, u"07"_s };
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
