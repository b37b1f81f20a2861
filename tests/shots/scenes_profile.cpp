// Pictures of the own profile with a photo, the profile editor, and the file chooser over it.
#include "app/screenstack.h"
#include "cast.h"
#include "scene.h"
#include "session/sessionpseudo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A portrait-like picture: a coloured ground, a head and shoulders.
QImage portrait(const QColor &ground, const QSize &size = QSize(225, 300))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, ground.lighter(140));
    gradient.setColorAt(1, ground);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf1, 0xc2, 0x9b));
    const int w = size.width();
    painter.drawEllipse(QPointF(w / 2.0, size.height() * 0.38), w * 0.2, w * 0.25);
    painter.setBrush(QColor(0x33, 0x44, 0x66));
    painter.drawEllipse(QPointF(w / 2.0, size.height() * 1.05), w * 0.45, size.height() * 0.4);
    return image;
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Registers Lucie, gives her a profile and two photos, and makes the client her session.
void lucieWithPhotos(SceneContext &context)
{
    ops::NewMember lucie = Cast::newcomer(u"Lucie"_s, u"2"_s);
    lucie.cherche = u"1"_s;
    lucie.annee = u"1992"_s;
    lucie.codepostal = u"42000"_s;
    lucie.ville = u"Saint-Étienne"_s;
    const QJsonObject record
        = results::jsonObject(context.call(ops::insertioninscrits(lucie).request));
    const QByteArray token = record.value(u"token"_s).toString().toUtf8();
    const QString number = record.value(u"indice"_s).toString();
    const QString padded = u"000"_s + number;
    for (const QColor &ground : { QColor(0x6a, 0x9f, 0xd8), QColor(0xd8, 0x8a, 0x6a) }) {
        context.call(u"envoi"_s,
            { { u"image"_s, QString::fromLatin1(jpeg(portrait(ground)).toBase64()) },
                { u"chiffre1"_s, padded.right(2) }, { u"chiffre2"_s, padded.right(4).left(2) },
                { u"indice"_s, number } },
            token);
    }
    context.call(u"modifprofil"_s,
        { { u"pseudo"_s, u"Lucie"_s }, { u"mail"_s, u"lucie@example.org"_s },
            { u"profession"_s, u"infirmière"_s },
            { u"description"_s,
                u"J'aime la mer, les longues balades sur la côte sauvage quand le vent se lève, "
                "les livres de voyage et les soirées entre amis autour d'un bon repas. "
                "Je cherche quelqu'un de drôle et de curieux, qui aime rire de tout."_s },
            { u"telephone"_s, QString() }, { u"ville"_s, u"Saint-Étienne"_s },
            { u"codepostal"_s, u"42000"_s }, { u"naissance"_s, u"1992"_s },
            { u"taille"_s, u"168"_s }, { u"poids"_s, u"58"_s }, { u"religion"_s, u"8"_s },
            { u"origines"_s, u"1"_s }, { u"cheveuxx"_s, u"2"_s }, { u"yeuxx"_s, u"3"_s },
            { u"fumeurs"_s, u"2"_s }, { u"sportifs"_s, u"1"_s }, { u"enfants"_s, u"2"_s },
            { u"loisirs"_s, u"5"_s }, { u"matrimoniales"_s, u"1"_s } },
        token);
    QJsonObject session = record;
    session.insert(u"profession"_s, u"infirmière"_s);
    session.insert(u"mail"_s, u"lucie@example.org"_s);
    sessionpseudo::instance().ouvrirSession(session);
}

void openProfile(std::function<void()> then = {})
{
    ScreenStack::instance().open(u"menu"_s);
    QTimer::singleShot(200, [then] {
        ScreenStack::instance().open(u"monprofil"_s);
        if (then)
            QTimer::singleShot(700, then);
    });
}

void invoke(const char *method)
{
    QMetaObject::invokeMethod(ScreenStack::instance().current(), method);
}

} // namespace

VELUNOR_SCENE({ u"mon-profil"_s, u"the own profile with two photos"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2000, [](SceneContext &context) {
        lucieWithPhotos(context);
        openProfile();
    } });

VELUNOR_SCENE({ u"modifier-profil"_s, u"the profile editor opened from the own profile"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2200, [](SceneContext &context) {
        lucieWithPhotos(context);
        openProfile([] {
            invoke("modifier");
            QTimer::singleShot(300, [] {
                QObject *editor = ScreenStack::instance().current();
                editor->setProperty("inputville", u"Saint Étienne"_s);
                editor->setProperty("inputcodepostal", u"42000"_s);
                editor->setProperty("inputdescription",
                    u"J'aime la mer, les longues balades sur la côte sauvage quand le vent se "
                    "lève, les livres de voyage et les soirées entre amis."_s);
            });
        });
    } });

VELUNOR_SCENE({ u"modifier-profil-fichier"_s, u"the file chooser over the profile editor"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2600, [](SceneContext &context) {
        // A home of its own, with a Pictures folder holding a few photos.
        static QTemporaryDir home;
        QDir(home.path()).mkpath(u"Pictures"_s);
        const QColor grounds[] = { Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow };
        const char *names[] = { "plage.jpg", "montagne.jpeg", "anniversaire.jpg" };
        for (int i = 0; i < 3; ++i)
            portrait(grounds[i], QSize(400, 300))
                .save(home.filePath(u"Pictures/"_s + QString::fromLatin1(names[i])));
        QFile(home.filePath(u"Pictures/notes.txt"_s)).open(QIODevice::WriteOnly);
        qputenv("HOME", home.path().toLocal8Bit());
        lucieWithPhotos(context);
        openProfile([] {
            invoke("modifier");
            QTimer::singleShot(400, [] { invoke("choisirPhoto"); });
        });
    } });
