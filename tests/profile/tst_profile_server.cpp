// Against the real server: a 4000 x 3000 phone photo turned by its EXIF orientation goes up
// through the editor and its file chooser, is seen upright at 225 x 300 in the own profile and in
// another member's view, then is deleted; a save through the editor renames the member.
#include "app/environment.h"
#include "app/ops/members.h"
#include "app/screenstack.h"
#include "cast.h"
#include "filechooserrequest.h"
#include "photofixtures.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/modificationprofil.h"
#include "views/monprofil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

// A statically linked QML plugin is registered only when something imports it by name. Without
// this line the engine could not find the module that the screens come from.
Q_IMPORT_QML_PLUGIN(VelunorPlugin)

namespace {

// Null while another kind of screen is on top, so a test can poll it until the wanted screen
// arrives and must not use the result before that.
template <typename S> S *current()
{
    return qobject_cast<S *>(ScreenStack::instance().current());
}

// Tests compare the whole list, so one extra or leftover alert fails them just as a missing one
// does.
QStringList shownMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

// Waits in a local event loop for up to 10 seconds. A timeout, a network or HTTP error and data
// that is not a JPEG all give a null image.
QImage download(const QString &address)
{
    QNetworkAccessManager manager;
    // Declared after the manager, so it is destroyed first. The manager is the reply's parent and
    // would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(address))));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    if (!done.wait(10000) || reply->error() != QNetworkReply::NoError)
        return {};
    return QImage::fromData(reply->readAll(), "JPEG");
}

} // namespace

// Both members are created once in initTestCase() and shared by the tests, which Qt Test runs in
// the order they are declared. The photo test looks Anna up by that pseudo, so it has to come
// before the test that renames her.
class TestProfileServer : public QObject, Cast {
    Q_OBJECT

    Member anna, bob;

    static ops::NewMember fromSaintEtienne(const QString &pseudo)
    {
        ops::NewMember form = newcomer(pseudo, u"2"_s);
        form.cherche = u"1"_s;
        form.codepostal = u"42000"_s;
        form.ville = u"ST ETIENNE"_s;
        return form;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(server().isRunning(), qPrintable(server().error()));
        anna = join(fromSaintEtienne(u"Anna"_s));
        bob = join(fromSaintEtienne(u"Bob"_s));
        as(anna);
        QVERIFY(sessionpseudo::instance().ouvrirSession(anna.record));
        QVERIFY(!bob.record.isEmpty());
        QVERIFY(showMainWindow());
    }
    void cleanupTestCase() { closeMainWindow(); }
    // Runs after each test, so an alert left by a failed one does not enter the next test's
    // message comparison.
    void cleanup() { closeAlerts(); }

    void phonePhotoUprightInBothProfilesThenDeleted()
    {
        QTemporaryDir dir;
        // Orientation 6 asks the viewer for a quarter turn clockwise: the stored 4000 x 3000
        // becomes 3000 x 4000 upright, and reducing that to a height of 300 gives 225 x 300.
        QByteArray phone
            = jpegWithExif(markedPicture(4000, 3000), exifBlock({ { Dir::Primary, 6 } }));
        if (phone.size() < 70000)
            phone = padded(phone, 70000);
        const QString path = writeFile(dir.path(), u"telephone.jpg"_s, phone);

        ScreenStack::instance().open(u"menu"_s);
        ScreenStack::instance().open(u"monprofil"_s);
        QTRY_VERIFY_WITH_TIMEOUT(current<monprofil>(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(current<monprofil>()->profilCharge(), 10000);
        current<monprofil>()->modifier();
        QTRY_VERIFY_WITH_TIMEOUT(current<modificationprofil>(), 10000);
        modificationprofil *editor = current<modificationprofil>();
        editor->choisirPhoto();
        QVERIFY(editor->fileChooser() && editor->fileChooser()->isPending());
        // Choosing the file is the last step the test takes; the alert awaited below shows that
        // the upload went through.
        editor->fileChooser()->choose(QUrl::fromLocalFile(path).toString());
        QTRY_COMPARE_WITH_TIMEOUT(shownMessages(),
            QStringList { u"Votre photo a bien été ajoutée ,elle sera visible par les connectés "
                          "après validation"_s },
            10000);
        // The deletion further down expects its own message alone, so this one has to go first.
        closeAlerts();

        editor->retour();
        QTRY_VERIFY_WITH_TIMEOUT(current<monprofil>(), 10000);
        monprofil *mine = current<monprofil>();
        // The expression is evaluated again at each try, so this waits until the first slot offers
        // deletion, which means it holds the photo.
        QTRY_COMPARE_WITH_TIMEOUT(
            mine->photos().first().toMap().value(u"libelle"_s).toString(), u"Supprimer"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mine->profilCharge(), 10000);
        const QString address = mine->photos().first().toMap().value(u"adresse"_s).toString();
        const QImage seen = download(address);
        QCOMPARE(seen.size(), QSize(225, 300));
        // The size alone would also fit a turn the wrong way; the marked corner tells the two
        // apart.
        QCOMPARE(markedCorner(seen), Corner::TopRight); // turned a quarter clockwise

        // Bob's view of Anna's profile, and his search, give the same picture.
        const QJsonObject theirs
            = results::jsonObject(call(bob, ops::recupprofilMembre(u"Anna"_s).request));
        QCOMPARE(theirs.value(u"photoa"_s).toString(), address);
        QCOMPARE(download(theirs.value(u"photoa"_s).toString()).size(), QSize(225, 300));
        const QJsonArray found = results::jsonArray(call(bob, ops::recuppseudo(u"Anna"_s).request));
        QCOMPARE(found.first().toObject().value(u"photoa"_s).toString(), address);

        // Deletion at the first press; the new profile screen shows the empty slot.
        // Compared through a guard: the new screen may take the old one's address.
        const QPointer<monprofil> before(mine);
        // The argument is the slot's index, 0 being the one read through first() above.
        mine->supprimer(0);
        // Compared without waiting: the message has to be there as soon as supprimer() returns.
        QCOMPARE(shownMessages(), QStringList { u"Votre photo a été supprimée"_s });
        QTRY_VERIFY_WITH_TIMEOUT(before.isNull() && current<monprofil>(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            current<monprofil>()->photos().first().toMap().value(u"libelle"_s).toString(),
            u"No photo"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(current<monprofil>()->profilCharge(), 10000);
        QCOMPARE(current<monprofil>()->photos().first().toMap().value(u"adresse"_s).toString(),
            QString());
        // The same address gave a picture before the deletion, so the stored file is checked here
        // and not just the profile's fields.
        QVERIFY(download(address).isNull());
    }

    void saveThroughTheEditorRenamesTheSession()
    {
        ScreenStack::instance().open(u"modificationprofil"_s);
        QTRY_VERIFY_WITH_TIMEOUT(current<modificationprofil>(), 10000);
        modificationprofil *editor = current<modificationprofil>();
        // Lists before Religion take option 20, and Religion and those after it take option 1, so
        // each list has a choice before the save.
        for (int list = 0; list < profilelists::Count; ++list)
            editor->choisir(list, list < profilelists::Religion ? 20 : 1);
        // These names must match properties the editor declares. For an unknown name setProperty()
        // just adds a dynamic property, and the editor would keep its old value.
        editor->setProperty("inputpseudo", u"Annabelle"_s);
        editor->setProperty("inputmail", u"anna@example.org"_s);
        editor->setProperty("inputprofession", u"pilote"_s);
        editor->setProperty("inputdescription", u"Ligne un\nligne deux"_s);
        editor->setProperty("inputville", u"saint etienne"_s);
        editor->setProperty("inputcodepostal", u"42000"_s);

        // An unknown postcode first.
        editor->setProperty("inputcodepostal", u"00000"_s);
        // The refused save leaves the editor open with its fields, so correcting the postcode is
        // enough for the second try.
        editor->envoimodif();
        QTRY_COMPARE_WITH_TIMEOUT(shownMessages(),
            QStringList {
                u"Votre code postal ne correspond pas à la ville  \n que vous mentionnez"_s },
            10000);
        closeAlerts();
        editor->setProperty("inputcodepostal", u"42000"_s);
        editor->envoimodif();
        QTRY_VERIFY_WITH_TIMEOUT(current<monprofil>(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sessionpseudo::instance().pseudo(), u"Annabelle"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(current<monprofil>()->profilCharge(), 10000);
        // The new screen loaded after the save had been stored.
        const QVariantList rows = current<monprofil>()->lignes();
        // Typed as "saint etienne", the town comes back with its capitals, hyphen and accent: the
        // profile shows the official spelling and not the member's text.
        QCOMPARE(rows[3].toMap().value(u"valeur"_s), u"Saint-Étienne"_s);
        QCOMPARE(rows[8].toMap().value(u"valeur"_s), u"120"_s);
        QCOMPARE(rows.last().toMap().value(u"valeur"_s), u"Ligne un\nligne deux"_s);
    }
};

QTEST_MAIN(TestProfileServer)
#include "tst_profile_server.moc"
