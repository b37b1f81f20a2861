/*
 * Pins down how raw server bodies become JSON values, XML trees and flat records, and which bodies
 * are refused. Most of the checks are tables of bodies with the outcome expected for each, read by
 * the test function of the same name. Refusal has one form per reader: an empty object, an empty
 * optional, or a result that is not valid and finds nothing. Bodies built from MaxBodyBytes tie
 * the size rows to the limit itself, so they follow it when it changes.
 */
#include "app/results.h"
#include "app/xmlresult.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestResults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jsonValuesReadAsText()
    {
        // Numbers become their shortest text, 42 giving "42" and 1.5 giving "1.5", while the array
        // has no text form and its key is left out of the record.
        const QJsonObject o
            = results::jsonObject(R"({"indice":42,"pseudo":"zoé","x":1.5,"n":null,"a":[1]})");
        const Record r = results::toRecord(o);
        QCOMPARE(r.value(u"indice"_s).toString(), u"42"_s);
        QCOMPARE(r.value(u"pseudo"_s).toString(), u"zoé"_s);
        QCOMPARE(r.value(u"x"_s).toString(), u"1.5"_s);
        QVERIFY(!r.contains(u"a"_s));
    }

    void looseComparison_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("equalsTwo");
        QTest::addColumn<bool>("positive");
        QTest::newRow("number") << "{\"v\":2}"_ba << true << true;
        QTest::newRow("text") << "{\"v\":\"2\"}"_ba << true << true;
        QTest::newRow("text zero") << "{\"v\":\"0\"}"_ba << false << false;
        QTest::newRow("negative") << "{\"v\":-1}"_ba << false << false;
        QTest::newRow("word") << "{\"v\":\"deux\"}"_ba << false << false;
        QTest::newRow("missing") << "{}"_ba << false << false;
        // Twelve is positive but isn't two: the text is compared as a whole number, not by its
        // digits.
        QTest::newRow("big text") << "{\"v\":\"12\"}"_ba << false << true;
    }
    void looseComparison()
    {
        QFETCH(QByteArray, json);
        const QJsonValue v = results::jsonObject(json).value(u"v"_s);
        QTEST(results::looseEquals(v, 2), "equalsTwo");
        QTEST(results::greaterThanZero(v), "positive");
    }

    void malformedJsonGivesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << "<html>erreur</html>"_ba;
        QTest::newRow("truncated") << "{\"a\":"_ba;
        // Well-formed JSON, refused because the caller asked for an object.
        QTest::newRow("array for object") << "[1,2]"_ba;
        QTest::newRow("deep") << QByteArray(100000, '[');
        // The wrapping adds 8 bytes to MaxBodyBytes. The body is otherwise a correct object, so
        // its size is the reason it gives nothing.
        QTest::newRow("huge") << ("{\"a\":\"" + QByteArray(results::MaxBodyBytes, 'x') + "\"}");
    }
    void malformedJsonGivesNothing()
    {
        QFETCH(QByteArray, body);
        QVERIFY(results::jsonObject(body).isEmpty());
    }

    // "Not JSON" is told from "JSON of another shape" (a lone value counts as JSON).
    void jsonOrNot_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("type");
        QTest::newRow("array") << "[1]"_ba << true << int(QJsonValue::Array);
        QTest::newRow("object") << "{}"_ba << true << int(QJsonValue::Object);
        QTest::newRow("number") << " 42\n"_ba << true << int(QJsonValue::Double);
        QTest::newRow("text") << "\"ok\""_ba << true << int(QJsonValue::String);
        QTest::newRow("null") << "null"_ba << true << int(QJsonValue::Null);
        // The 0 in this and the other refused rows is a filler: the type is compared when a value
        // is expected, and not otherwise.
        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("html") << "<html>erreur</html>"_ba << false << 0;
        // Put between brackets, this would parse as an array of two, so a reader that wraps lone
        // values has to reject more than one element.
        QTest::newRow("two values") << "1,2"_ba << false << 0;
        QTest::newRow("broken out of the wrapping") << "1],[2"_ba << false << 0;
        QTest::newRow("truncated") << "[{"_ba << false << 0;
        QTest::newRow("huge") << ("\"" + QByteArray(results::MaxBodyBytes, 'x') + "\"") << false
                              << 0;
    }
    void jsonOrNot()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, json);
        const std::optional<QJsonValue> value = results::json(body);
        // QCOMPARE leaves the function on a mismatch, so past this line a true json means that
        // value holds something to dereference.
        QCOMPARE(value.has_value(), json);
        if (json)
            QTEST(int(value->type()), "type");
    }

    void xmlLookupAtAnyDepth()
    {
        const auto xml = XmlResult::parse(
            "<?xml "
            "version=\"1.0\"?><root><a><version>1.3</version></a><row><pseudo>lu&amp;na</pseudo>"
            "<photo/></row><row><pseudo>max</pseudo></row></root>");
        QVERIFY(xml.isValid());
        QCOMPARE(xml.text(u"version"_s), u"1.3"_s);
        // Null tells an absent element from an empty one: photo is there without text, so its text
        // is empty but not null.
        QVERIFY(xml.text(u"absent"_s).isNull());
        QVERIFY(!xml.text(u"photo"_s).isNull());
        const auto rows = xml.findAll(u"row"_s);
        QCOMPARE(rows.size(), 2);
        const Record first = XmlResult::toRecord(*rows[0]);
        QCOMPARE(first.value(u"pseudo"_s).toString(), u"lu&na"_s);
        // Null and empty QStrings compare equal, so this line accepts either for the empty photo.
        QCOMPARE(first.value(u"photo"_s).toString(), QString());
    }

    // Texts come back as received; only the blanks that lay out child elements are dropped.
    void xmlTextsAsReceived_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The same document serves two rows. The blanks in row merely lay out its child n and are
        // dropped, while those in n surround its 2 and belong to the text.
        const QByteArray pretty = "<r>\n  <row>\n    <n>\n      2\n    </n>\n  </row>\n</r>\n";
        QTest::newRow("blanks around") << "<r><m>  salut  </m></r>"_ba << u"m"_s << u"  salut  "_s;
        QTest::newRow("blanks only") << "<r><m>   </m></r>"_ba << u"m"_s << u"   "_s;
        QTest::newRow("line breaks")
            << "<r><m>\nBonjour\n</m></r>"_ba << u"m"_s << u"\nBonjour\n"_s;
        QTest::newRow("layout is no text") << pretty << u"row"_s << QString();
        QTest::newRow("indented leaf") << pretty << u"n"_s << u"\n      2\n    "_s;
        QTest::newRow("text beside children")
            << "<r><row> a <n>1</n></row></r>"_ba << u"row"_s << u" a "_s;
    }
    void xmlTextsAsReceived()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        const auto xml = XmlResult::parse(body);
        QVERIFY(xml.isValid());
        QTEST(xml.text(name), "text");
        // The text lookup and the element's own text field must agree on the same blanks.
        QTEST(xml.find(name)->text, "text");
    }

    void hostileXmlIsRefusedQuickly_data()
    {
        QTest::addColumn<QByteArray>("body");
        // About 154 kB of input that would expand to 4000 x 50000, or 200 million, characters if
        // each reference were replaced.
        QByteArray bomb = "<!DOCTYPE r [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><r>";
        for (int i = 0; i < 50000; ++i)
            bomb += "&e;";
        QTest::newRow("entity expansion") << (bomb + "</r>");
        QTest::newRow("external entity")
            << "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"_ba;
        // The tags balance, so this is well-formed XML 40000 levels deep; the depth is what has to
        // be refused.
        QTest::newRow("deep nesting")
            << (QByteArray("<a>").repeated(40000) + QByteArray("</a>").repeated(40000));
        // Flat and well-formed too, with 60000 siblings: a limit on depth alone would let it
        // through.
        QTest::newRow("many elements") << ("<r>" + QByteArray("<i/>").repeated(60000) + "</r>");
        QTest::newRow("huge") << ("<r>" + QByteArray(results::MaxBodyBytes, 'x') + "</r>");
        QTest::newRow("not xml") << "{\"version\":\"9\"}"_ba;
        QTest::newRow("unclosed") << "<r><version>9</version>"_ba;
        QTest::newRow("undeclared entity") << "<r><version>&e;</version></r>"_ba;
    }
    void hostileXmlIsRefusedQuickly()
    {
        QFETCH(QByteArray, body);
        const auto xml = XmlResult::parse(body);
        QVERIFY(!xml.isValid());
        // In the "unclosed" row the version element is complete before the error comes. A refused
        // document must not give out what was read up to that point.
        QVERIFY(xml.text(u"version"_s).isNull());
        QVERIFY(xml.findAll(u"i"_s).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestResults)
#include "tst_results.moc"
