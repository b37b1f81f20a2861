#include "app/language.h"
#include "session/sessionpseudo.h"
#include "viewfixture.h"

#include <QImage>
#include <QQmlExtensionPlugin>
#include <QTemporaryDir>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// A signed-in member and a photo on disk.
class Fixture : public ViewFixture {
    Q_OBJECT
public:
    void reset() override
    {
        ViewFixture::reset();
        sessionpseudo &s = sessionpseudo::instance();
        s.clear();
        s.setPseudo(QStringLiteral("Lucie"));
        s.setIndice(QStringLiteral("7"));
    }
    /// A JPEG on disk, as a file: URL.
    Q_INVOKABLE QUrl photo()
    {
        const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(path, "JPEG");
        return QUrl::fromLocalFile(path);
    }

private:
    QTemporaryDir m_dir;
};

// French as the application speaks it.
class Setup : public FixtureSetup<Fixture> {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { language::useFrench(*QCoreApplication::instance()); }
};

QUICK_TEST_MAIN_WITH_SETUP(profile_views, Setup)
#include "tst_profile_views.moc"
