// The interface speaks French whatever the system's language: Qt's own texts, dates, sizes.
#include "app/language.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c()); // as on a system without a language set
        language::useFrench(*QCoreApplication::instance());
    }

    void qtTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("french");
        // The file dialog's buttons, from Qt's own catalogues.
        QTest::newRow("open") << u"QPlatformTheme"_s << u"Open"_s << u"Ouvrir"_s;
        QTest::newRow("cancel") << u"QPlatformTheme"_s << u"Cancel"_s << u"Annuler"_s;
        // The file dialog's captions, which those catalogues leave out.
        QTest::newRow("filter") << u"FileDialog"_s << u"Filter"_s << u"Filtre"_s;
        QTest::newRow("file name") << u"FileDialog"_s << u"File name"_s << u"Nom du fichier"_s;
        // Anything else stays as written.
        QTest::newRow("unknown") << u"FileDialog"_s << u"Choisissez une photo"_s
                                 << u"Choisissez une photo"_s;
    }
    void qtTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, french);
        QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), french);
    }

    void datesAndSizes()
    {
        const QLocale locale;
        QCOMPARE(locale.name(), u"fr_FR"_s);
        QCOMPARE(
            locale.toString(QDate(2027, 1, 3), QLocale::LongFormat), u"dimanche 3 janvier 2027"_s);
        QCOMPARE(locale.formattedDataSize(5570), u"5,44 Kio"_s);
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
