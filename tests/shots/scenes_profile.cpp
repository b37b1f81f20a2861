// Pictures of the own profile with a photo, the profile editor, and the file chooser over it.
#include "app/ops/profile.h"
#include "app/screenstack.h"
#include "cast.h"
#include "scene.h"
#include "session/sessionpseudo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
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
    // A new QImage holds uninitialised pixels, so this fill has to cover the whole picture before
    // the figures are drawn.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf1, 0xc2, 0x9b));
    const int w = size.width();
    // The measures follow the size, so any format gives the same figure. At 225 by 300 the head is
    // centred at (112.5, 114) with radii 45 and 56.25, and spans about 58 to 170 in height.
    painter.drawEllipse(QPointF(w / 2.0, size.height() * 0.38), w * 0.2, w * 0.25);
    painter.setBrush(QColor(0x33, 0x44, 0x66));
    // The centre lies below the lower edge, so that just the top of the ellipse shows as
    // shoulders. At 225 by 300 it is at height 315 with a radius of 120, so the shoulders begin at
    // 195.
    painter.drawEllipse(QPointF(w / 2.0, size.height() * 1.05), w * 0.45, size.height() * 0.4);
    return image;
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before the image is saved; it writes straight into the
    // array that is returned.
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
    // The answer to the registration already holds the token and the number, so no sign-in is
    // needed for the calls below.
    const QByteArray token = record.value(u"token"_s).toString().toUtf8();
    const QString number = record.value(u"indice"_s).toString();
    const QString padded = u"000"_s + number;
    for (const QColor &ground : { QColor(0x6a, 0x9f, 0xd8), QColor(0xd8, 0x8a, 0x6a) }) {
        // The number is cut into its last two digits and the two before them, and the added zeros
        // guarantee four. Number 57 becomes "00057" and gives "57", then "00".
        context.call(ops::envoi(jpeg(portrait(ground)).toBase64(), padded.right(2),
                         padded.right(4).left(2), number),
            token);
    }
    // Designated initialisers must follow the order in which the structure declares its fields, so
    // a new one has to be put in its proper place.
    ops::ProfileChange profile { .pseudo = u"Lucie"_s,
        .mail = u"lucie@example.org"_s,
        .profession = u"infirmière"_s,
        .description
        = u"J'aime la mer, les longues balades sur la côte sauvage quand le vent se lève, "
          "les livres de voyage et les soirées entre amis autour d'un bon repas. "
          "Je cherche quelqu'un de drôle et de curieux, qui aime rire de tout."_s,
        .telephone = {},
        .ville = u"Saint-Étienne"_s,
        .codepostal = u"42000"_s,
        .naissance = u"1992"_s,
        .taille = u"168"_s,
        .poids = u"58"_s,
        .religion = u"8"_s,
        .origines = u"1"_s,
        .cheveuxx = u"2"_s,
        .yeuxx = u"3"_s,
        .fumeurs = u"2"_s,
        .sportifs = u"1"_s,
        .enfants = u"2"_s,
        .loisirs = u"5"_s,
        .matrimoniales = u"1"_s,
        .indice = {},
        .nomRegion = {},
        .codeRegion = {} };
    context.call(ops::modifprofil(profile), token);
    // The record dates from before the profile change, so the profession and the mail are added by
    // hand. Keep them equal to the values sent above, or the session and the server will disagree.
    QJsonObject session = record;
    session.insert(u"profession"_s, u"infirmière"_s);
    session.insert(u"mail"_s, u"lucie@example.org"_s);
    // The calls above go to the server alone; this one signs the client in, without the form, and
    // so has to come before openProfile.
    sessionpseudo::instance().ouvrirSession(session);
}

// Goes to the own profile by way of the menu, then runs the given function 700 ms after the
// profile is opened, about 900 ms after the call.
void openProfile(const std::function<void()> &then = {})
{
    ScreenStack::instance().open(u"menu"_s);
    QTimer::singleShot(200, [then] {
        ScreenStack::instance().open(u"monprofil"_s);
        // An empty function is the default and must not be scheduled, since calling an empty
        // std::function throws.
        if (then)
            QTimer::singleShot(700, then);
    });
}

void invoke(const char *method)
{
    // The method goes to whichever screen is current at the moment of the call, so callers leave
    // time for a new screen to open between two calls.
    QMetaObject::invokeMethod(ScreenStack::instance().current(), method);
}

// The window's items of that class, in the order of the item tree.
QList<QQuickItem *> itemsOf(const char *className)
{
    QList<QQuickItem *> found;
    // A std::function, because the lambda calls itself by name, which one declared with auto could
    // not do. A parent is added before its children.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // inherits also accepts derived classes, so controls that QML extends with properties of
        // their own are found under the C++ class name.
        if (item->inherits(className))
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            walk(quick->contentItem());
    return found;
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
            // The editor is fetched inside the timer because the own profile is still the current
            // screen when "modifier" is called.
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

VELUNOR_SCENE({ u"modifier-profil-choix"_s, u"the profile editor's lists, each with a row chosen"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2400, [](SceneContext &context) {
        lucieWithPhotos(context);
        openProfile([] {
            invoke("modifier");
            QTimer::singleShot(400, [] {
                // The rows a member picks: 1992, 168 cm, 58 kg, agnostique, Europeenne, gris,
                // vert, Non Fumeur, Sportif, Sans enfants, Voyage, Celibataire.
                const int rows[] = { 75, 68, 18, 8, 1, 5, 3, 2, 1, 2, 5, 1 };
                const QList<QQuickItem *> boxes = itemsOf("QQuickComboBox");
                // The boxes are matched to the rows purely by their order in the item tree, so
                // moving a list in the editor means moving its row here. The limit of 12 is the
                // length of the table; further boxes are left alone.
                for (qsizetype i = 0; i < boxes.size() && i < 12; ++i) {
                    boxes[i]->setProperty("currentIndex", rows[i]);
                    QMetaObject::invokeMethod(boxes[i], "activated", Q_ARG(int, rows[i]));
                }
                // Scrolled down to the lists, as the member would.
                for (QQuickItem *flickable : itemsOf("QQuickFlickable"))
                    if (flickable->property("contentHeight").toReal() > 900)
                        flickable->setProperty("contentY", 520);
            });
        });
    } });

VELUNOR_SCENE({ u"modifier-profil-fichier"_s, u"the file chooser over the profile editor"_s,
    { u"--pwhash"_s, u"min"_s, u"--quiet"_s }, 2600, [](SceneContext &context) {
        // A home of its own, with a Pictures folder holding a few photos.
        static QTemporaryDir home;
        // The directory is static because the chooser opens after this function has returned, and
        // a local one would by then have been deleted with its files.
        QDir(home.path()).mkpath(u"Pictures"_s);
        const QColor grounds[] = { Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow };
        const char *names[] = { "plage.jpg", "montagne.jpeg", "anniversaire.jpg" };
        // Here the format comes from the suffix of each file name, unlike in jpeg above, where it
        // is named.
        for (int i = 0; i < 3; ++i)
            portrait(grounds[i], QSize(400, 300))
                .save(home.filePath(u"Pictures/"_s + QString::fromLatin1(names[i])));
        // Opening the file for writing creates it empty, which puts one file that is not a picture
        // among the photos.
        QFile(home.filePath(u"Pictures/notes.txt"_s)).open(QIODevice::WriteOnly);
        // Changes the home for the whole process, and does so before the first screen is opened,
        // so that the chooser sees the new folder.
        qputenv("HOME", home.path().toLocal8Bit());
        lucieWithPhotos(context);
        openProfile([] {
            invoke("modifier");
            // By now the editor has replaced the own profile as the current screen, so this call
            // reaches the editor.
            QTimer::singleShot(400, [] { invoke("choisirPhoto"); });
        });
    } });
