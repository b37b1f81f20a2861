#include "language.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLanguage, "velunor.language")

namespace {

/// The file dialog's captions, which Qt 6.4's French catalogues leave in English.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const QHash<QByteArray, QString> fileDialog {
            { "Filter", u"Filtre"_s },
            { "File name", u"Nom du fichier"_s },
        };
        return qstrcmp(context, "FileDialog") == 0 ? fileDialog.value(source) : QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

namespace language {

QLocale interfaceLocale()
{
    return QLocale(QLocale::French, QLocale::France);
}

void useFrench(QCoreApplication &app)
{
    QLocale::setDefault(interfaceLocale());
    // qt_fr gathers the catalogues of the Qt modules in use; they are mapped, not parsed.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *qt = new QTranslator(&app);
    if (qt->load(interfaceLocale(), u"qt"_s, u"_"_s, folder))
        QCoreApplication::installTranslator(qt);
    else
        qCWarning(lcLanguage) << "Qt's French texts are missing from" << folder;
    // Installed last, asked first; it answers only what the catalogues lack.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
}

} // namespace language
