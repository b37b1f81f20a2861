// Who may call what: tokens, passwords, sign-in limits and malformed requests.
#include "auth/tokens.h"
#include "pgcluster.h"
#include "serverfixture.h"

#include <QCryptographicHash>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives a server over HTTP and compares the status and body of its replies. Slots that need a
// server build their own as a local, so the order of the slots does not matter to the tokens and
// clocks they use. Most sign a member up first and pass the token they get back to later posts.
// Where a slot has a partner ending in _data, QTest runs it once per row of that partner, and the
// two are tied by the column names and types alone.
class AuthTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memberOperationsNeedAToken();
    void bearerSchemeInAnyCase_data();
    void bearerSchemeInAnyCase();
    void signIn_data();
    void signIn();
    void registrationIsCheckedAgain_data();
    void registrationIsCheckedAgain();
    void tokenNamesTheActor();
    void tokenDigestIsWhatSessionsKeep_data();
    void tokenDigestIsWhatSessionsKeep();
    void coupureRevokesTheToken();
    void signInAttemptsAreLimited();
    void malformedRequests_data();
    void malformedRequests();
    void checkVersion();
    void postcodeCheck_data();
    void postcodeCheck();
};

void AuthTest::tokenDigestIsWhatSessionsKeep_data()
{
    QTest::addColumn<QString>("token");
    // 64 characters, the length that signIn() expects of a token the server hands out.
    QTest::newRow("issued form") << QString(64, u'a');
    QTest::newRow("empty") << QString();
    // SHA-256 works on blocks of 64 bytes: 1000 bytes fill 15 of them and leave 40 over, so both
    // the loop over whole blocks and the padded rest are exercised.
    QTest::newRow("longer than a block") << QString(1000, u'7');
    // The euro sign has no Latin-1 form, while é has one of a single byte. Hashing the UTF-8 bytes
    // instead would give another digest for this row, though not for the plain ASCII ones.
    QTest::newRow("outside Latin-1") << u"jeton-\u20ac-\u00e9"_s;
}

void AuthTest::tokenDigestIsWhatSessionsKeep()
{
    // The sessions already stored were keyed so: the digest must not change with its code.
    QFETCH(QString, token);
    // The expected value is worked out by Qt from the token, as lower-case hex, so a digest in
    // capitals or in raw bytes fails too.
    QCOMPARE(Tokens::digest(token),
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

void AuthTest::memberOperationsNeedAToken()
{
    ServerFixture server;
    // Kept by hand: an operation that needs a token is covered here only once its path is added.
    const QStringList paths { u"coupure"_s, u"deconnexion"_s, u"nombremessagesbal"_s,
        u"dialoguedirect"_s, u"duoaccepte"_s, u"login/nbremessages"_s, u"lecontacterlive"_s,
        u"demandeduolive"_s, u"areacontacter"_s, u"messages"_s, u"ignorermess"_s, u"supprmess"_s,
        u"acceptationduo"_s, u"refusduo"_s, u"effaceduo"_s, u"ignorer"_s, u"arearepondrelive"_s,
        u"troisdemandes"_s, u"abandonduo"_s, u"plusdetroisdemandesduo/demandeduolive"_s,
        u"quitter2duo"_s, u"conversationduo"_s, u"deconnexionduo"_s, u"envoimessageduo"_s,
        u"quitterduo"_s, u"insertionpseudodanschatroom"_s, u"camoupascam"_s,
        u"recuperationpseudo"_s, u"recuperationmessages"_s, u"jenvoimonmessage"_s,
        u"ilaunecamoupas"_s, u"quelpseudomematte"_s, u"effacerpseudoduchatroom"_s, u"inscrits"_s,
        u"regionale"_s, u"lesinscrits/nbremessages"_s, u"recherche/nbremessages"_s,
        u"recuppseudo"_s, u"voirprofil/recupprofil"_s, u"requetecoupdecoeur"_s, u"coupdefoudre"_s,
        u"coupdecoeur/infomessage"_s, u"supprimepseudo"_s, u"recupmessage"_s, u"supprimermessage"_s,
        u"liremessagebal/infomessage"_s, u"repondrebals"_s, u"lecontacterbal"_s, u"envoimessage"_s,
        u"monprofil/recupprofil"_s, u"photooupas"_s, u"supprimerphotoa"_s, u"supprimerphotob"_s,
        u"supprimerphotoc"_s, u"supprimerphotod"_s, u"modifprofil"_s, u"envoi"_s, u"bloquer"_s,
        u"debloquer"_s, u"bloques"_s, u"signaler"_s };
    // Right in length but never issued, so it has to fail on the lookup and not on its form.
    const QString forged = QString(64, u'a');
    for (const QString &path : paths) {
        // No fields are sent in any of the three posts. The 401 thus also shows that the token is
        // judged before missing fields could get another answer.
        QCOMPARE_EQ(server.post(path).status, 401);
        QCOMPARE_EQ(server.post(path, {}, forged).status, 401);
        QCOMPARE_EQ(server.post(path, {}, u"short"_s).status, 401);
    }
}

void AuthTest::bearerSchemeInAnyCase_data()
{
    // %1 marks where the slot puts the token of a member it has just signed up.
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::newRow("Bearer") << "Bearer %1"_ba << 200;
    QTest::newRow("bearer") << "bearer %1"_ba << 200;
    QTest::newRow("BEARER") << "BEARER %1"_ba << 200;
    QTest::newRow("two blanks") << "Bearer  %1"_ba << 200;
    // Without a blank the scheme and the token run into one word, which must not be cut apart by
    // length.
    QTest::newRow("no blank") << "Bearer%1"_ba << 401;
    QTest::newRow("other scheme") << "Basic %1"_ba << 401;
    QTest::newRow("no scheme") << "%1"_ba << 401;
    // There is no %1 here, so the replacement changes nothing and the header goes out with a
    // scheme alone.
    QTest::newRow("no token") << "bearer "_ba << 401;
}

void AuthTest::bearerSchemeInAnyCase()
{
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    ServerFixture server;
    // The token is a real one in every row, so a 401 can only come from the way the header is
    // written.
    const QByteArray token = server.signUp(u"Anna"_s, u"2"_s).toLatin1();
    const HttpReply reply = server.postBody(
        u"deconnexion"_s, {}, { { "Authorization", authorization.replace("%1", token) } });
    QCOMPARE_EQ(reply.status, status);
}

void AuthTest::signIn_data()
{
    ServerFixture::addEngineRows();
}

void AuthTest::signIn()
{
    VELUNOR_FIXTURE(server);
    QVERIFY(!server.signUp(u"Lucie"_s, u"2"_s, u"Secret42"_s).isEmpty());
    struct Case {
        QString pseudo, password;
        bool accepted;
    };
    // Letter case is ignored in the pseudonym and counts in the password. The four refusals stay
    // below the ten that signInAttemptsAreLimited() makes before it meets a 429.
    const Case cases[] = { { u"Lucie"_s, u"Secret42"_s, true }, { u"lUCIE"_s, u"Secret42"_s, true },
        { u"Lucie"_s, u"secret42"_s, false }, { u"Lucie"_s, QString(), false },
        { u"Nobody"_s, u"Secret42"_s, false }, { QString(), QString(), false } };
    for (const Case &c : cases) {
        const HttpReply reply = server.post(
            u"loginpseudo"_s, { { u"pseudo"_s, c.pseudo }, { u"passe"_s, c.password } });
        // A refused sign-in is a 200 as well; only the body tells the two apart.
        QCOMPARE_EQ(reply.status, 200);
        const QJsonObject o = reply.object();
        if (c.accepted) {
            QVERIFY(!o.contains(u"valider"_s));
            // The name comes back as it was registered, also for the member who typed lUCIE.
            QCOMPARE_EQ(o.value(u"pseudo"_s).toString(), u"Lucie"_s);
            QCOMPARE_EQ(o.value(u"token"_s).toString().size(), 64);
            QCOMPARE_EQ(o.size(), 40); // the 39 member keys and the token
            // The value is the text "0": toString() gives an empty string for a JSON number, so a
            // change of type would fail here.
            QCOMPARE_EQ(o.value(u"photomembrea"_s).toString(), u"0"_s);
        } else {
            // The whole object is compared, so a wrong password and an unknown pseudonym get the
            // same answer and nothing in it says which it was.
            QCOMPARE_EQ(o, QJsonObject({ { u"valider"_s, 0 } }));
        }
    }
}

void AuthTest::registrationIsCheckedAgain_data()
{
    ServerFixture::addEngineRows();
}

void AuthTest::registrationIsCheckedAgain()
{
    VELUNOR_FIXTURE(server);
    // A registration that is accepted as it stands; the refused ones below each differ from it in
    // one field.
    const Fields good { { u"pseudo"_s, u"Paul"_s }, { u"passe"_s, u"abc"_s },
        { u"genre"_s, u"1"_s }, { u"cherche"_s, u"2"_s }, { u"annee"_s, u"1990"_s },
        { u"codepostal"_s, u"35000"_s }, { u"ville"_s, u"Rennes"_s } };
    // Changes a copy, so `good` stays intact for the next call. A key that is not among the fields
    // would leave the copy equal to `good`, and the registration would then go through.
    auto with = [&good](const QString &key, const QString &value) {
        Fields fields = good;
        for (auto &field : fields) {
            if (field.first == key)
                field.second = value;
        }
        return fields;
    };
    // Taken from the fixture's clock and not from the real date. If that clock stood in 2030 the
    // text would be 2013, the birth year of someone who is 17 at most in that year.
    const QString underage = QString::number(server.clock.now().date().year() - 17);
    // The last entries show that postcode and town are judged as a pair: 35001 is refused beside
    // Rennes, and Brest beside 35000.
    const std::pair<QString, QString> refused[] = { { u"pseudo"_s, u"Pa"_s },
        { u"pseudo"_s, QString(26, u'x') }, { u"pseudo"_s, u"Paul'--"_s },
        { u"pseudo"_s, u"Paulé"_s }, { u"passe"_s, QString() }, { u"passe"_s, u"a b"_s },
        { u"genre"_s, u"3"_s }, { u"cherche"_s, QString() }, { u"annee"_s, u"19a0"_s },
        { u"annee"_s, underage }, { u"codepostal"_s, u"35001"_s }, { u"ville"_s, u"Brest"_s } };
    for (const auto &[key, value] : refused)
        QCOMPARE_EQ(server.post(u"insertioninscrits"_s, with(key, value)).status, 400);
    // Comes after the refusals on purpose: most of them named Paul too, so had one been stored in
    // spite of its 400, the pseudonym would be taken by now.
    const QJsonObject first = server.post(u"insertioninscrits"_s, good).object();
    QCOMPARE_EQ(first.value(u"pseudo"_s).toString(), u"Paul"_s);
    QCOMPARE_EQ(first.value(u"code_region"_s).toString(), u"53"_s);
    // The same pseudonym in other letter cases is taken.
    const HttpReply taken = server.post(u"insertioninscrits"_s, with(u"pseudo"_s, u"PAUL"_s));
    // A taken pseudonym is not a 400: the reply is an object with `rows` alone, and holds no
    // token.
    QCOMPARE_EQ(taken.object(), QJsonObject({ { u"rows"_s, 1 } }));
}

void AuthTest::tokenNamesTheActor()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString carl = server.signUp(u"Carl"_s);
    QCOMPARE_EQ(
        server
            .post(u"envoimessage"_s, { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, u"Salut"_s } }, anna)
            .status,
        200);
    // Carl names Bob as if he were asking: he still sees his own (empty) mailbox.
    QCOMPARE_EQ(
        server.post(u"recupmessage"_s, { { u"pseudo"_s, u"Bob"_s } }, carl).array().size(), 0);
    // Bob sends no fields; his token is enough to find his mailbox.
    const QJsonArray bobs = server.post(u"recupmessage"_s, {}, bob).array();
    // Must hold before first() is called below, which needs an array that is not empty.
    QCOMPARE_EQ(bobs.size(), 1);
    const QString mail = bobs.first().toObject().value(u"indice"_s).toString();
    // Neither Carl nor the sender may delete the mail in Bob's mailbox.
    for (const QString &token : { carl, anna })
        QCOMPARE_EQ(server
                        .post(u"supprimermessage"_s,
                            { { u"indice"_s, mail }, { u"pseudo"_s, u"Anna"_s } }, token)
                        .status,
            404);
    // The 404s alone would not prove that nothing was deleted, so the mailbox is read again.
    QCOMPARE_EQ(server.post(u"recupmessage"_s, {}, bob).array().size(), 1);
    // A live message is Carl's even when its fields name Anna as the author.
    server.post(u"areacontacter"_s,
        { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"coucou"_s }, { u"auteur"_s, u"Anna"_s } },
        carl);
    QCOMPARE_EQ(
        server.post(u"messages"_s, {}, bob).xmlTexts(u"auteur"_s), QStringList { u"Carl"_s });
}

void AuthTest::coupureRevokesTheToken()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    // Bob sees Anna but not himself, which is why the count below drops to 0 and not to 1 once she
    // has left.
    QCOMPARE_EQ(
        server.post(u"dialoguedirect"_s, {}, bob).xmlTexts(u"pseudo"_s), QStringList { u"Anna"_s });
    QCOMPARE_EQ(server.post(u"coupure"_s, {}, anna).status, 200);
    // The same token that was good for `coupure` one line earlier is now refused.
    QCOMPARE_EQ(server.post(u"deconnexion"_s, {}, anna).status, 401);
    QCOMPARE_EQ(server.post(u"dialoguedirect"_s, {}, bob).xmlTexts(u"nbreconnectes"_s),
        QStringList { u"0"_s });
}

void AuthTest::signInAttemptsAreLimited()
{
    ServerFixture server;
    server.signUp(u"Lucie"_s, u"2"_s, u"right1"_s);
    const Fields wrong { { u"pseudo"_s, u"Lucie"_s }, { u"passe"_s, u"wrong1"_s } };
    const Fields right { { u"pseudo"_s, u"Lucie"_s }, { u"passe"_s, u"right1"_s } };
    // The default of -1 matters: with toInt() alone, a reply without `valider` would read as 0 and
    // pass for a refused password.
    for (int i = 0; i < 10; ++i)
        QCOMPARE_EQ(server.post(u"loginpseudo"_s, wrong).object().value(u"valider"_s).toInt(-1), 0);
    // The right password is refused as well, so a guess that hits after ten misses learns nothing.
    QCOMPARE_EQ(server.post(u"loginpseudo"_s, right).status, 429);
    // 15 * 60 * 1000 + 1 = 900,001 ms, one past a quarter of an hour. The clock is moved by hand,
    // so the test does not wait.
    server.clock.advance(15 * 60 * 1000 + 1);
    QCOMPARE_EQ(server.post(u"loginpseudo"_s, right).status, 200);
}

void AuthTest::malformedRequests_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The bytes FF and FE occur nowhere in valid UTF-8. They are sent percent-encoded, so the
    // fault shows only after decoding.
    QTest::newRow("bad utf-8") << QByteArray("codepostal=%FF%FE&ville=x") << 400;
    // With "ville=" this body has 10,007 bytes and the next one 70,006. The first is refused for
    // its field, the second for its whole size, hence the two statuses.
    QTest::newRow("over-long field") << "ville=" + QByteArray(10'001, 'a') << 400;
    QTest::newRow("body too large") << "ville=" + QByteArray(70'000, 'a') << 413;
    QTest::newRow("no equals sign") << QByteArray("codepostal&ville") << 200;
}

void AuthTest::malformedRequests()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    ServerFixture server;
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(u"http://127.0.0.1:%1/api/verifvillecodepostal"_s.arg(server.port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    QNetworkReply *reply = network.post(request, body);
    // Runs the event loop until the reply is in; without it the request would not even be sent.
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // A reply from QNetworkAccessManager belongs to the caller.
    delete reply;
    // Asked after the malformed body, to see that the same server still answers: 405 for a known
    // operation called with GET, 404 for an unknown one.
    QCOMPARE_EQ(
        server.get(u"http://127.0.0.1:%1/api/checkVersion"_s.arg(server.port())).status, 405);
    QCOMPARE_EQ(server.post(u"nosuchoperation"_s).status, 404);
}

void AuthTest::checkVersion()
{
    ServerFixture server;
    const HttpReply reply = server.post(u"checkVersion"_s);
    QVERIFY(reply.contentType.startsWith("application/xml; charset=utf-8"));
    QCOMPARE_EQ(reply.xmlTexts(u"version"_s), QStringList { u"1.2.0"_s });
    // The element must be there with no text: a list holding one empty string is not equal to an
    // empty list.
    QCOMPARE_EQ(reply.xmlTexts(u"urlApplication"_s), QStringList { QString() });
}

void AuthTest::postcodeCheck_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("town");
    // 1 when the town belongs to the postcode, 0 when it does not; the slot derives from it what
    // the other keys must hold.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("region");
    QTest::newRow("as written") << u"42000"_s << u"Saint-Étienne"_s << 1 << u"84"_s;
    QTest::newRow("lower case, blank") << u"42000"_s << u"saint etienne"_s << 1 << u"84"_s;
    QTest::newRow("St in capitals") << u"42000"_s << u"ST ETIENNE"_s << 1 << u"84"_s;
    QTest::newRow("registration form") << u"42000"_s << u"saint-etienne"_s << 1 << u"84"_s;
    QTest::newRow("editor form, one hyphen") << u"42100"_s << u"Saint-Étienne"_s << 1 << u"84"_s;
    QTest::newRow("arrondissement by its town") << u"75001"_s << u"Paris"_s << 1 << u"11"_s;
    QTest::newRow("delivery name over two arrondissements")
        << u"13004"_s << u"Marseille"_s << 1 << u"93"_s;
    // Region codes are text: as a number, 04 would lose its zero.
    QTest::newRow("overseas") << u"97400"_s << u"Saint-Denis"_s << 1 << u"04"_s;
    QTest::newRow("Corsica") << u"20000"_s << u"Ajaccio"_s << 1 << u"94"_s;
    QTest::newRow("apostrophe left out") << u"16340"_s << u"l isle d espagnac"_s << 1 << u"75"_s;
    QTest::newRow("apostrophe") << u"01160"_s << u"Pont-d’Ain"_s << 1 << u"84"_s;
    // One postcode, several communes: each one matches.
    QTest::newRow("shared postcode, first") << u"01000"_s << u"Bourg-en-Bresse"_s << 1 << u"84"_s;
    QTest::newRow("shared postcode, second")
        << u"01000"_s << u"St Denis les Bourg"_s << 1 << u"84"_s;
    QTest::newRow("ligature typed out") << u"02600"_s << u"Coeuvres-et-Valsery"_s << 1 << u"32"_s;
    QTest::newRow("other town") << u"42000"_s << u"Lyon"_s << 0 << QString();
    QTest::newRow("town of another postcode") << u"75001"_s << u"Marseille"_s << 0 << QString();
    QTest::newRow("unknown postcode") << u"00000"_s << u"Paris"_s << 0 << QString();
    QTest::newRow("empty town") << u"75001"_s << QString() << 0 << QString();
    // Taken as a postcode that matches nothing, so the answer is an ordinary 0 and not an error.
    QTest::newRow("injection") << u"75001' OR '1'='1"_s << u"Paris"_s << 0 << QString();
}

void AuthTest::postcodeCheck()
{
    QFETCH(QString, postcode);
    QFETCH(QString, town);
    QFETCH(int, rows);
    QFETCH(QString, region);
    ServerFixture server;
    // Sent without a token, since the check is open to people who are not members yet.
    const QJsonObject o = server
                              .post(u"verifvillecodepostal"_s,
                                  { { u"codepostal"_s, postcode }, { u"ville"_s, town } })
                              .object();
    QCOMPARE_EQ(o.value(u"rows"_s).toInt(-1), rows);
    QCOMPARE_EQ(o.value(u"code_region"_s).toString(), region);
    // A match must carry a number above 0. Without one, `indice` may be missing or not positive,
    // as -1 stands in for a missing key.
    QCOMPARE_EQ(o.value(u"indice"_s).toInt(-1) > 0, rows == 1);
    QCOMPARE_EQ(o.value(u"nom_region"_s).toString().isEmpty(), rows != 1);
    // A commune checked again keeps its number.
    const QJsonObject again = server
                                  .post(u"verifvillecodepostal"_s,
                                      { { u"codepostal"_s, postcode }, { u"ville"_s, town } })
                                  .object();
    QCOMPARE_EQ(again.value(u"indice"_s), o.value(u"indice"_s));
}

// Gives the tests a QCoreApplication, whose event loop the network needs, without asking for a
// display.
QTEST_GUILESS_MAIN(AuthTest)
#include "tst_auth.moc"
