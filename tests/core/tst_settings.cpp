// The service address and media host given at start-up: command line over environment over the
// built-in defaults, and refused values leave the defaults with a French explanation.
#include "app/settings.h"

#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;

// The table test passes its own arguments and variables to fromStart() and compares the result
// with fromBuild(). The other test goes through the settings held for the whole process.
class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty url or host column means that the built-in value is expected, so a refused row
    // leaves both empty and names only the start of its message.
    void overrides_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<QString>("url"); // empty: the built-in one
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("refused"); // start of the message, empty: none

        const QString url = u"https://service.example/api/"_s;
        QTest::newRow("nothing given")
            << QStringList() << QStringList() << QString() << QString() << QString();
        QTest::newRow("environment")
            << QStringList()
            << QStringList { u"VELUNOR_SERVICE_URL="_s + url, u"VELUNOR_MEDIA_HOST=10.1.2.3"_s }
            << url << u"10.1.2.3"_s << QString();
        // The two options are written differently on purpose: one has its value as the next
        // argument, the other after an equals sign. Both forms must win over the environment.
        QTest::newRow("command line wins")
            << QStringList { u"--service-url"_s, url, u"--media-host=10.9.9.9"_s }
            << QStringList { u"VELUNOR_SERVICE_URL=http://other.example/"_s,
                   u"VELUNOR_MEDIA_HOST=10.1.2.3"_s }
            << url << u"10.9.9.9"_s << QString();
        QTest::newRow("other scheme")
            << QStringList { u"--service-url=ftp://service.example/"_s } << QStringList()
            << QString() << QString() << u"Adresse du service refusée"_s;
        // This address has an accepted scheme but nothing between the second and third slash, so
        // its host is empty.
        QTest::newRow("no host") << QStringList { u"--service-url"_s, u"http:///api/"_s }
                                 << QStringList() << QString() << QString()
                                 << u"Adresse du service refusée"_s;
        // The option is the last argument, so no value follows it; that counts as a refusal, not
        // as an option left out.
        QTest::newRow("missing value") << QStringList { u"--service-url"_s } << QStringList()
                                       << QString() << QString() << u"Adresse du service refusée"_s;
        // A bad command line is not rescued by a good environment: the defaults stay.
        QTest::newRow("bad option, good environment")
            << QStringList { u"--media-host"_s, u"1.2"_s }
            << QStringList { u"VELUNOR_MEDIA_HOST=10.1.2.3"_s } << QString() << QString()
            << u"Serveur de médias refusé"_s;
        // A bare name is refused, and the row gives it through the environment to show that
        // variables are checked as the command line is.
        QTest::newRow("host name") << QStringList() << QStringList { u"VELUNOR_MEDIA_HOST=media"_s }
                                   << QString() << QString() << u"Serveur de médias refusé"_s;
        // The address is kept whole, with its scheme and port, as the media host.
        QTest::newRow("rtmps address")
            << QStringList { u"--media-host=rtmps://media.example:1936"_s } << QStringList()
            << QString() << u"rtmps://media.example:1936"_s << QString();
        // Only the server: a path or a query would change the stream addresses made from it.
        for (const QString &address : { u"rtmps://media.example/autre"_s,
                 u"rtmps://media.example?token=x"_s, u"https://media.example"_s })
            QTest::addRow("address %s", qPrintable(address))
                << QStringList { u"--media-host="_s + address } << QStringList() << QString()
                << QString() << u"Serveur de médias refusé"_s;
        QTest::newRow("IPv6") << QStringList { u"--media-host=::1"_s } << QStringList() << QString()
                              << QString() << u"Serveur de médias refusé"_s;
    }
    void overrides()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, refused);
        // Starts out empty, so variables set on the machine running the test cannot change a row's
        // outcome.
        QProcessEnvironment variables;
        // The name is the text before the first equals sign and the value is all the text after
        // it, so a value may hold further equals signs.
        for (const QString &pair : environment)
            variables.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        // The program's name comes first, as in the list Qt gives an application; the options
        // follow it.
        arguments.prepend(u"velunor"_s);
        QString errors;
        QTextStream stream(&errors);

        const Settings built = Settings::fromBuild();
        const Settings settings = Settings::fromStart(arguments, variables, stream);

        QCOMPARE(settings.serviceUrl, url.isEmpty() ? built.serviceUrl : QUrl(url));
        QCOMPARE(settings.mediaHost, host.isEmpty() ? built.mediaHost : host);
        QCOMPARE(settings.siteName, built.siteName);
        // An accepted row must write nothing at all. For a refused one only the start is compared,
        // and the whole message is printed if it differs.
        if (refused.isEmpty())
            QCOMPARE(errors, QString());
        else
            QVERIFY2(errors.startsWith(refused), qPrintable(errors));
    }

    void readOnceAtStart()
    {
        // This check has to come before readStartOptions(), which changes what atStart() returns
        // from then on.
        QCOMPARE(Settings::atStart().serviceUrl, Settings::fromBuild().serviceUrl);
        Settings::readStartOptions({ u"velunor"_s, u"--media-host"_s, u"192.0.2.7"_s });
        QCOMPARE(Settings::atStart().mediaHost, u"192.0.2.7"_s);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
