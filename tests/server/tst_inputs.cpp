// Text parameters as the server takes them, and what its log says about them.
#include "pgcluster.h"
#include "serverfixture.h"
#include "storage/database.h"

#include <QMutex>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every line logged while a test runs, whatever its category or level.
QMutex logMutex;
QStringList logged;

// A message handler is a plain function, hence the globals it writes to. The lock is needed
// because Qt calls it on whichever thread logs. Lines are kept and not passed on to the previous
// handler.
void keepLines(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex);
    logged << message;
}

class LogCapture {
public:
    LogCapture()
    {
        // Cleared before the handler goes in, so that lines from an earlier test cannot count
        // against this one.
        logged.clear();
        m_previous = qInstallMessageHandler(keepLines);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList linesWith(const QString &text) const
    {
        QMutexLocker lock(&logMutex);
        return logged.filter(text);
    }

private:
    QtMessageHandler m_previous;
};

} // namespace

// Sends malformed or failing input marked with the text MySecret, then looks for that mark in the
// places it must not reach: the log, the stored room messages and the error thrown.
class InputsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textParametersAreChecked_data();
    void textParametersAreChecked();
    void storageFaultsLogNoValues_data();
    void storageFaultsLogNoValues();
};

void InputsTest::textParametersAreChecked_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // The bytes are percent-encoded, so the C strings hold no real NUL that would cut them short.
    // C3 opens a two-byte UTF-8 sequence and F0 9F 98 are three bytes of a four-byte one. Keys are
    // covered as well as values, and MySecret stands in each body for the later search.
    const struct {
        const char *name;
        const char *path;
        const char *body;
    } cases[] = {
        { "NUL in a room message", "jenvoimonmessage", "message=MySecretRoomText%00tail" },
        { "NUL first", "areacontacter", "pseudo=Bob&message=%00MySecretLiveText" },
        { "NUL in a key", "jenvoimonmessage", "message=MySecretKeyed&mess%00age=1" },
        { "NUL in a pseudonym at sign-in", "loginpseudo", "pseudo=MySecretPseudo%00&passe=a1" },
        { "sequence cut at the end", "jenvoimonmessage", "message=MySecretTrunc%C3" },
        { "four-byte sequence cut", "envoimessage", "pseudo=Bob&area=MySecretMail%F0%9F%98" },
        { "sequence cut at the end of a key", "jenvoimonmessage", "message=MySecretK&a%C3=1" },
        { "sequence cut mid-value", "jenvoimonmessage", "message=MySecret%C3x" },
    };
    for (const char *engine : { "sqlite", "postgres" })
        for (const auto &c : cases)
            QTest::addRow("%s: %s", engine, c.name)
                << QString::fromLatin1(engine) << QString::fromLatin1(c.path) << QByteArray(c.body);
}

void InputsTest::textParametersAreChecked()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    VELUNOR_FIXTURE(server);
    server.signUp(u"Bob"_s);
    const QByteArray token = "Bearer " + server.signUp(u"Anna"_s, u"2"_s).toLatin1();
    // Anna enters the room first, so that a refused room message is due to its text and not to her
    // absence. `mid(7)` strips "Bearer " because `post` takes the bare token.
    QCOMPARE_EQ(server.post(u"insertionpseudodanschatroom"_s, {}, token.mid(7)).status, 200);
    // Capturing starts after the sign-ups, so just the lines of the faulty request and what
    // follows are searched.
    LogCapture log;
    const HttpReply reply = server.postBody(path, body, { { "Authorization", token } });
    QCOMPARE_EQ(reply.status, 400);
    QCOMPARE_EQ(log.linesWith(u"MySecret"_s), QStringList());
    // Nothing of it was stored either.
    QVERIFY(!server.post(u"recuperationmessages"_s, {}, token.mid(7)).body.contains("MySecret"));
}

void InputsTest::storageFaultsLogNoValues_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QByteArray>("statement");
    // Both fail while running, on a value the engine quotes back in its own message.
    QTest::newRow("sqlite") << u"sqlite"_s << "SELECT json(?)"_ba;
    QTest::newRow("postgres") << u"postgres"_s << "SELECT CAST(? AS json)"_ba;
}

void InputsTest::storageFaultsLogNoValues()
{
    QFETCH(QByteArray, statement);
    VELUNOR_FIXTURE(server);
    LogCapture log;
    QString thrown;
    try {
        server.db().run(statement.constData(), { u"MySecretValue"_s });
    } catch (const StorageError &e) {
        thrown = QString::fromUtf8(e.what());
    }
    // An empty text means that the statement did not fail as intended, and the searches for the
    // value would then prove nothing.
    QVERIFY(!thrown.isEmpty());
    QCOMPARE_EQ(log.linesWith(u"MySecret"_s), QStringList());
    QVERIFY2(!thrown.contains(u"MySecret"_s), qPrintable(thrown));
    // The line still tells which statement failed.
    QCOMPARE_EQ(log.linesWith(QString::fromLatin1(statement)).size(), 1);
}

QTEST_GUILESS_MAIN(InputsTest)
#include "tst_inputs.moc"
