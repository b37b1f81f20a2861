// A forgotten password, end to end through a real SMTP server on loopback: the mail and its
// code, the code's tries and life, and the same answer for an account that does not exist.
#include "accountstory.h"
#include "core/config.h"
#include "domain/mailer.h"
#include "pgcluster.h"
#include "serverfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Asks for reset codes over HTTP, picks them out of the mails sent, and tries them against the
// server. One SMTP sink process, started before the first test and killed after the last, serves
// all tests that use a relay and leaves its mails in a folder they share. Such tests therefore
// count mails from the number they found, never from zero. The usual path is forgot, then received
// and Mail::code, then reset, with signIn showing which password holds. The last two tests leave
// the sink aside and read the outbox folder under the data directory.
class PasswordResetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void codeByMailWorksOnce_data() { ServerFixture::addEngineRows(); }
    void codeByMailWorksOnce();
    void sixthTryFailsAndANewCodeReplacesTheOld_data() { ServerFixture::addEngineRows(); }
    void sixthTryFailsAndANewCodeReplacesTheOld();
    void unknownAccountSameAnswerNoMail_data() { ServerFixture::addEngineRows(); }
    void unknownAccountSameAnswerNoMail();
    void requestsAreLimitedPerAccount();
    void withoutRelayMailGoesToTheOutbox();
    void outboxMailsAppearWhole();

private:
    QTemporaryDir m_mails;
    QProcess m_smtp;
    // 0 until initTestCase has read the sink's port; the relay's address is built from it.
    quint16 m_port = 0;
};

namespace {

constexpr char ZoeMail[] = "zoe.oublieuse@example.org";

// A mail as received, headers included. code() gives an empty string when no code is found, and
// keeps leading zeros since it stays text: "code : 012345" gives "012345".
struct Mail {
    QByteArray text;
    QString code() const
    {
        static const QRegularExpression six(u"code : ([0-9]{6})"_s);
        return six.match(QString::fromUtf8(text)).captured(1);
    }
};

} // namespace

void PasswordResetTest::initTestCase()
{
    QVERIFY(m_mails.isValid());
    // Debian's own interpreter, where python3-aiosmtpd is installed. The sink listens on a
    // port of the kernel's and says which.
    m_smtp.start(u"/usr/bin/python3"_s, { QStringLiteral(VELUNOR_SMTP_SINK), m_mails.path() });
    // Waits for a whole line, as output may come in pieces. The wait fails after 10 seconds or
    // when the process ends, which leaves the loop, and the check below then shows what the sink
    // wrote to its error output.
    while (!m_smtp.canReadLine() && m_smtp.waitForReadyRead(10000)) { }
    const QList<QByteArray> ready = m_smtp.readLine().trimmed().split(' ');
    QVERIFY2(ready.size() == 2 && ready.first() == "ready",
        qPrintable(QString::fromUtf8(m_smtp.readAllStandardError())));
    // toUShort gives 0 for anything that is not a port number, hence the next check.
    m_port = ready.last().toUShort();
    QVERIFY(m_port != 0);
}

void PasswordResetTest::cleanupTestCase()
{
    m_smtp.kill();
    // The process must be gone before its QProcess and the folder it writes to are destroyed.
    m_smtp.waitForFinished();
}

namespace {

/// The mails the sink has received, oldest first.
QList<Mail> received(const QString &folder)
{
    QList<Mail> mails;
    const QDir dir(folder);
    // Sorted by name, so the order is that of arrival only as long as the sink's file names sort
    // that way; the tests rely on it when they take last().
    for (const QString &name : dir.entryList({ u"*.eml"_s }, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::ReadOnly);
        mails.append({ file.readAll() });
    }
    return mails;
}

std::unique_ptr<ServerFixture> serverWithRelay(const QString &engine, quint16 port)
{
    return std::make_unique<ServerFixture>(engine, QString(),
        [port](ServerConfig &c) { c.smtpUrl = u"smtp://127.0.0.1:%1"_s.arg(port); });
}

// Gives the whole reply, since the tests compare status, body, content type and the retry delay
// too.
HttpReply forgot(ServerFixture &server, const QString &identifiant)
{
    return server.post(u"motdepasseoublie"_s, { { u"identifiant"_s, identifiant } });
}

QJsonObject reset(ServerFixture &server, const QString &identifiant, const QString &code,
    const QString &nouveau = u"neuf22"_s)
{
    return server
        .post(u"nouveaumotdepasse"_s,
            { { u"identifiant"_s, identifiant }, { u"code"_s, code }, { u"nouveau"_s, nouveau } })
        .object();
}

const QJsonObject Ok { { u"ok"_s, 1 } };
// One answer for a code that is wrong, replaced, used, expired or tried too often, and for an
// account that does not exist.
const QJsonObject WrongCode { { u"ok"_s, 0 }, { u"erreur"_s, u"code"_s } };

// Gives the session's token, or an empty string when the sign-in is refused.
QString signIn(ServerFixture &server, const QString &password)
{
    return server.post(u"loginpseudo"_s, { { u"pseudo"_s, u"Zoe"_s }, { u"passe"_s, password } })
        .object()
        .value(u"token"_s)
        .toString();
}

// The argument names the variable the macro declares: it cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define RELAY_FIXTURE(name)                                                                        \
    QFETCH(QString, engine);                                                                       \
    if (engine == QLatin1String("postgres") && !PgCluster::available())                            \
        QSKIP("PostgreSQL server binaries are not installed");                                     \
    const auto name##Owned = serverWithRelay(engine, m_port);                                      \
    ServerFixture &name = *name##Owned;                                                            \
    QVERIFY2(name.error().isEmpty(), qPrintable(name.error()));                                    \
    const QString zoeToken = name.signUp(u"Zoe"_s, u"2"_s);                                        \
    QCOMPARE_EQ(name.post(u"modifprofil"_s,                                                        \
                        AccountStory::profile(u"Zoe"_s, QString::fromLatin1(ZoeMail)), zoeToken)   \
                    .status,                                                                       \
        200)
// NOLINTEND(bugprone-macro-parentheses)

} // namespace

void PasswordResetTest::codeByMailWorksOnce()
{
    RELAY_FIXTURE(server);
    const qsizetype before = received(m_mails.path()).size();
    // The address is typed in capitals and must still find the account.
    QCOMPARE_EQ(forgot(server, QString::fromLatin1(ZoeMail).toUpper()).object(), Ok);
    // The answer does not wait for the mail to arrive, so the folder is polled.
    QTRY_COMPARE_WITH_TIMEOUT(received(m_mails.path()).size(), before + 1, 10000);
    const Mail mail = received(m_mails.path()).last();
    // The mail goes to the address as the profile holds it, not as it was typed in the request.
    QVERIFY(mail.text.startsWith("X-Envelope-To: " + QByteArray(ZoeMail) + "\r\n"));
    QVERIFY(mail.text.contains("Bonjour Zoe,"));
    QVERIFY(mail.text.contains("valable 30 minutes"));
    QVERIFY(mail.text.contains("charset=UTF-8"));
    const QString code = mail.code();
    QCOMPARE_EQ(code.size(), 6);
    // Picks another value in case the real code happens to be 000000.
    const QString wrong = code == u"000000"_s ? u"000001"_s : u"000000"_s;
    QCOMPARE_EQ(reset(server, u"Zoe"_s, wrong), WrongCode);
    // The code is right but the new password is refused. This must not use the code up: the next
    // call succeeds with it.
    QCOMPARE_EQ(reset(server, u"Zoe"_s, code, u"pas bon!"_s),
        QJsonObject({ { u"ok"_s, 0 }, { u"erreur"_s, u"nouveau"_s } }));
    QCOMPARE_EQ(reset(server, u"Zoe"_s, code), Ok);
    // Every session is signed out, and only the new password signs in.
    QCOMPARE_EQ(server.post(u"bloques"_s, {}, zoeToken).status, 401);
    QVERIFY(signIn(server, u"secret1"_s).isEmpty());
    QVERIFY(!signIn(server, u"neuf22"_s).isEmpty());
    QCOMPARE_EQ(reset(server, u"Zoe"_s, code, u"encore33"_s), WrongCode); // used
}

void PasswordResetTest::sixthTryFailsAndANewCodeReplacesTheOld()
{
    RELAY_FIXTURE(server);
    // Asks for a code and waits for exactly one more mail. QVERIFY returns without a value and
    // cannot stand in a lambda that returns a string, so a failure comes back as an empty code,
    // which the callers check.
    const auto codeOfNextMail = [&] {
        const qsizetype before = received(m_mails.path()).size();
        if (forgot(server, u"zoe"_s).object() != Ok
            || !QTest::qWaitFor(
                [&] { return received(m_mails.path()).size() == before + 1; }, 10000))
            return QString();
        return received(m_mails.path()).last().code();
    };
    const QString first = codeOfNextMail();
    QVERIFY(!first.isEmpty());
    const QString second = codeOfNextMail();
    QVERIFY(!second.isEmpty());
    // Two codes may be equal by chance, and the first would then be accepted.
    if (first != second)
        QCOMPARE_EQ(reset(server, u"Zoe"_s, first), WrongCode); // replaced
    const QString wrong = second == u"999999"_s ? u"999998"_s : u"999999"_s;
    // Four wrong tries, i from 1 to 4, after the one made with the replaced code: five in all, so
    // that even the right code fails next.
    for (int i = 1; i < 5; ++i)
        QCOMPARE_EQ(reset(server, u"Zoe"_s, wrong), WrongCode);
    QCOMPARE_EQ(reset(server, u"Zoe"_s, second), WrongCode); // the sixth try
    // The failed tries left the old password in force.
    QVERIFY(!signIn(server, u"secret1"_s).isEmpty());
    // A fresh code, then past its life.
    const QString third = codeOfNextMail();
    QVERIFY(!third.isEmpty());
    // 1,801,000 ms, one second past the 30 minutes the mail promises. The fixture's clock is
    // moved, so nothing really waits.
    server.clock.advance(30 * 60 * 1000 + 1000);
    QCOMPARE_EQ(reset(server, u"Zoe"_s, third), WrongCode);
}

void PasswordResetTest::unknownAccountSameAnswerNoMail()
{
    RELAY_FIXTURE(server);
    const qsizetype before = received(m_mails.path()).size();
    const HttpReply unknown = forgot(server, u"personne"_s);
    const HttpReply noMail = forgot(server, u"inconnu@example.org"_s);
    const HttpReply known = forgot(server, u"Zoe"_s);
    QCOMPARE_EQ(unknown.status, 200);
    // Compared byte for byte, since any difference would tell which accounts exist.
    QCOMPARE_EQ(unknown.body, known.body);
    QCOMPARE_EQ(noMail.body, known.body);
    QCOMPARE_EQ(unknown.contentType, known.contentType);
    // Zoe's mail arrives; none came for the others.
    QTRY_COMPARE_WITH_TIMEOUT(received(m_mails.path()).size(), before + 1, 10000);
    // Gives a mail wrongly sent to the others half a second to show up before the count is taken
    // again.
    QTest::qWait(500);
    const QList<Mail> mails = received(m_mails.path());
    QCOMPARE_EQ(mails.size(), before + 1);
    QVERIFY(mails.last().text.contains("Bonjour Zoe,"));
    // The second step gives nothing away either: an unknown account answers like a wrong code.
    QCOMPARE_EQ(reset(server, u"personne"_s, u"123456"_s), WrongCode);
}

void PasswordResetTest::requestsAreLimitedPerAccount()
{
    // Built directly, since RELAY_FIXTURE fetches an engine and this test has no rows.
    ServerFixture server(u"sqlite"_s, {},
        [this](ServerConfig &c) { c.smtpUrl = u"smtp://127.0.0.1:%1"_s.arg(m_port); });
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    server.signUp(u"Zoe"_s, u"2"_s);
    server.signUp(u"Bob"_s);
    // Ten requests pass and the eleventh, below, gets 429.
    for (int i = 0; i < 10; ++i)
        QCOMPARE_EQ(forgot(server, u"Zoe"_s).status, 200);
    const HttpReply limited = forgot(server, u"Zoe"_s);
    QCOMPARE_EQ(limited.status, 429);
    QVERIFY(limited.retryAfter.toInt() >= 1);
    // An unknown name is limited alike; the sign-in limits are apart.
    for (int i = 0; i < 10; ++i)
        QCOMPARE_EQ(forgot(server, u"personne"_s).status, 200);
    // If only real accounts were limited, the 429 itself would reveal them.
    QCOMPARE_EQ(forgot(server, u"personne"_s).status, 429);
    QVERIFY(!signIn(server, u"secret1"_s).isEmpty());
}

// With no relay set, the mail becomes an .eml file under the data directory, and its code must
// work like one that was sent.
void PasswordResetTest::withoutRelayMailGoesToTheOutbox()
{
    ServerFixture server;
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    const QString token = server.signUp(u"Zoe"_s, u"2"_s);
    QCOMPARE_EQ(server
                    .post(u"modifprofil"_s,
                        AccountStory::profile(u"Zoe"_s, QString::fromLatin1(ZoeMail)), token)
                    .status,
        200);
    QCOMPARE_EQ(forgot(server, u"Zoe"_s).object(), Ok);
    const QDir outbox(server.config().dataDir + u"/outbox"_s);
    QTRY_COMPARE_WITH_TIMEOUT(outbox.entryList({ u"*.eml"_s }, QDir::Files).size(), 1, 10000);
    const QString file = outbox.filePath(outbox.entryList({ u"*.eml"_s }, QDir::Files).first());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Takes away the owner's read and write bits, and the user bits in which Qt repeats them for
    // the current user. Nothing may remain: mode 0600 gives an empty set, 0640 would leave
    // ReadGroup.
    QCOMPARE_EQ(
        QFile::permissions(file) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::Permissions());
    // Neither the group nor others may list the folder, and others may not enter it.
    QCOMPARE_EQ(QFile::permissions(outbox.path())
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
        QFileDevice::Permissions());
    QFile mail(file);
    QVERIFY(mail.open(QIODevice::ReadOnly));
    const QByteArray text = mail.readAll();
    QVERIFY(text.contains("To: <" + QByteArray(ZoeMail) + ">"));
    const QString code = Mail { text }.code();
    QCOMPARE_EQ(reset(server, u"Zoe"_s, code), Ok);
}

// Calls Mailer::send directly, without a server, and reads the folder while the mails are being
// written.
void PasswordResetTest::outboxMailsAppearWhole()
{
    // Whatever picks the mails up (a test here) takes each .eml as soon as it is there. Long
    // mails, that take a while to write, in a few rounds: one caught half written is enough.
    QTemporaryDir data;
    ServerConfig config;
    config.dataDir = data.path();
    // 13 characters repeated 400,000 times make about 5.2 million. "Fin." comes last, so a file
    // cut short anywhere lacks it.
    const Mailer::Mail mail { QString::fromLatin1(ZoeMail), u"Objet"_s,
        u"Bonjour Zoe,\n"_s.repeated(400'000) + u"Fin.\n"_s };
    const QDir outbox(data.path() + u"/outbox"_s);
    constexpr int Mails = 12;
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < Mails; ++i)
            Mailer::send(config, mail);
        QStringList seen;
        // Lists the folder again and again without a pause, to open each file as soon as its name
        // appears. The deadline ends the round if a mail never comes.
        for (QDeadlineTimer deadline(30'000); seen.size() < Mails && !deadline.hasExpired();) {
            for (const QString &name : outbox.entryList({ u"*.eml"_s }, QDir::Files)) {
                if (seen.contains(name))
                    continue;
                QFile file(outbox.filePath(name));
                QVERIFY(file.open(QIODevice::ReadOnly));
                // The mail's line feeds are written as CR LF.
                QVERIFY2(file.readAll().endsWith("Fin.\r\n"), qPrintable(name));
                seen << name;
            }
        }
        QCOMPARE_EQ(seen.size(), Mails);
        // `seen` starts empty in each round, so files left behind would be counted as the next
        // round's mails.
        for (const QString &name : seen)
            QVERIFY(QFile::remove(outbox.filePath(name)));
    }
}

QTEST_GUILESS_MAIN(PasswordResetTest)
#include "tst_passwordreset.moc"
