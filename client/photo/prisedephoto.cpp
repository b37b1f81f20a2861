/*
 * Holds the taker's settings and results, and the steps that turn readable bytes into a delivered
 * picture. File and media loads set the EXIF tags first, then call decode(); deliver() publishes
 * the picture and emits complete(), while fail() ends the load with error(). decode() and
 * process() each work out the plan from the same source size, box and rotation, so a JPEG decoded
 * smaller still comes out at the planned size. Settings or tags changed between the two would
 * break that match.
 */
#include "prisedephoto.h"

#include "filechooserrequest.h"
#include "photolog.h"
#include "photoprocessing.h"

#include <QIODevice>

#include <exception>
#include <utility>

using namespace Qt::StringLiterals;
using PhotoProcessing::Decoded;

Prise_de_Photo::Prise_de_Photo(bool traitement, QObject *parent)
    : QObject(parent)
    , m_traitement(traitement)
    , m_fileChooser(new FileChooserRequest(this))
{
    connect(m_fileChooser, &FileChooserRequest::chosen, this, &Prise_de_Photo::readFile);
    // cancel is a signal here, so the chooser's answer is forwarded without any slot.
    connect(m_fileChooser, &FileChooserRequest::cancelled, this, &Prise_de_Photo::cancel);
}

// Defined here, where QIODevice is a complete type, because destroying m_reading deletes one.
Prise_de_Photo::~Prise_de_Photo() = default;

namespace {

// A negative side is stored as 0; true when the stored side changed.
bool storeBoxSide(int &side, int value)
{
    value = std::max(0, value);
    // exchange() returns the old side: -5 over 600 stores 0 and reports a change, and a second -5
    // reports none.
    return std::exchange(side, value) != value;
}

} // namespace

void Prise_de_Photo::setLargeurMaxPhoto(int largeur)
{
    if (storeBoxSide(m_largeurMax, largeur))
        Q_EMIT largeurMaxPhotoChanged();
    // Runs even when the value did not change, so each call to the setter can warn.
    warnIgnoredBox("ATTENTION, vous indiquez une largeur maximum pour le traitement des photos, "
                   "mais aucun traitement n'est imposé dans la fonction constructeur",
        "ATTENTION, vous indiquez une largeur maximum pour le traitement des photos, "
        "et en même temps, vous indiquez une fonction de traitement des photos. La "
        "largeur maximum sera ignorée");
}

void Prise_de_Photo::setHauteurMaxPhoto(int hauteur)
{
    if (storeBoxSide(m_hauteurMax, hauteur))
        Q_EMIT hauteurMaxPhotoChanged();
    warnIgnoredBox("ATTENTION, vous indiquez une hauteur maximum pour le traitement des photos, "
                   "mais aucun traitement n'est imposé dans la fonction constructeur",
        "ATTENTION, vous indiquez une hauteur maximum pour le traitement des photos, "
        "et en même temps, vous indiquez une fonction de traitement des photos. La "
        "hauteur maximum sera ignorée");
}

void Prise_de_Photo::warnIgnoredBox(const char *unused, const char *ignored) const
{
    if (!m_traitement)
        qCWarning(lcPhoto).noquote() << QString::fromUtf8(unused);
    if (m_traitementPhoto)
        qCWarning(lcPhoto).noquote() << QString::fromUtf8(ignored);
}

void Prise_de_Photo::setAppliqueOrientationEXIF(bool applique)
{
    if (applique == m_appliqueOrientation)
        return;
    m_appliqueOrientation = applique;
    Q_EMIT appliqueOrientationEXIFChanged();
}

void Prise_de_Photo::setTraitementPhoto(Traitement traitementPhoto)
{
    // An empty function is accepted and brings back the box scaling if m_traitement is set.
    m_traitementPhoto = std::move(traitementPhoto);
}

void Prise_de_Photo::clearPicture()
{
    setBitmap(QImage());
    setExif(std::nullopt);
}

void Prise_de_Photo::setBitmap(const QImage &bitmap)
{
    // Only null over null is silent; a real picture notifies even if it equals the stored one.
    if (bitmap.isNull() && m_bitmap.isNull())
        return;
    m_bitmap = bitmap;
    Q_EMIT bitmapChanged();
}

void Prise_de_Photo::setExif(const std::optional<QVariantMap> &exif)
{
    // No record and an empty record compare as different, so going from one to the other notifies.
    if (exif == m_exif)
        return;
    m_exif = exif;
    Q_EMIT exifChanged();
}

void Prise_de_Photo::fail(int code, const QString &text)
{
    qCWarning(lcPhoto) << "ERREUR PRISE DE PHOTO";
    // The text is inserted last, so a "%1" inside it is not mistaken for a place marker.
    m_errorLog = u"erreur n°%1\n%2"_s.arg(code).arg(text);
    // Sent before error(), and with the log already stored, so handlers of either signal read the
    // new text.
    Q_EMIT errorLogChanged();
    Q_EMIT error();
}

Decoded Prise_de_Photo::decode(QIODevice *device) const
{
    // The same conditions under which process() draws into the box. In the other cases the picture
    // is delivered or given to the caller's function undrawn, so it has to be decoded at full
    // size.
    const bool boxed = m_traitement && !m_traitementPhoto && m_largeurMax > 0 && m_hauteurMax > 0;
    if (!boxed)
        return PhotoProcessing::decode(device);
    // Large JPEGs are decoded already reduced; the draw then finishes the exact size.
    const QSize box(m_largeurMax, m_hauteurMax);
    const int rotation = m_appliqueOrientation ? ExifReader::rotationOf(m_exif) : 0;
    // For a 4000x3000 source and a 600x600 box the plan draws 600x450. One eighth, 500x375, is too
    // small, so two eighths, 1000x750, is decoded. Returning the source size asks for no
    // reduction.
    return PhotoProcessing::decode(device, [&](const QSize &source) {
        const auto plan = PhotoProcessing::plan(source, box, rotation);
        return plan ? PhotoProcessing::reducedDecodeSize(source, *plan) : source;
    });
}

void Prise_de_Photo::deliver(const Decoded &decoded)
{
    // The picture is stored before complete(), whose handlers can then read it from bitmap().
    setBitmap(m_traitement ? process(decoded) : decoded.image);
    Q_EMIT complete();
}

QImage Prise_de_Photo::process(const Decoded &decoded) const
{
    qCDebug(lcPhoto) << "Traitement de la photo...";
    // The caller's function comes before the box test, so it runs even when a side is 0.
    if (m_traitementPhoto)
        return processWithFunction(decoded.image);
    if (m_largeurMax == 0 || m_hauteurMax == 0) {
        qCWarning(lcPhoto) << "Pas de traitement : la largeur ou la hauteur maximum vaut 0, la "
                              "photo est livrée telle quelle";
        return decoded.image;
    }
    const int rotation = m_appliqueOrientation ? ExifReader::rotationOf(m_exif) : 0;
    // Planned from the source size, not from the possibly reduced image, so that the scale is the
    // one decode() used. Without a plan the picture already fits and was decoded whole.
    const auto plan
        = PhotoProcessing::plan(decoded.sourceSize, QSize(m_largeurMax, m_hauteurMax), rotation);
    return plan ? PhotoProcessing::render(decoded.image, *plan) : decoded.image;
}

QImage Prise_de_Photo::processWithFunction(const QImage &picture) const
{
    QString failure;
    // Nothing thrown by the caller's function leaves this method: the failure is logged and the
    // load still completes with the picture it was given.
    try {
        return m_traitementPhoto(picture);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = u"exception inconnue"_s;
    }
    qCWarning(lcPhoto).noquote() << u"=======>>>>   Erreur sur la fonction de traitementPhoto : "_s
            + failure;
    return picture;
}

void Prise_de_Photo::saveToGalery(const QImage &picture)
{
    if (picture.isNull())
        return;
    if (!m_gallerySaver) {
        qCDebug(lcPhoto) << "Votre appareil ne supporte pas la sauvegarde vers la "
                            "galerie...Vous êtes probablement sur le simulateur ?";
        return;
    }
    // The saver is a raw pointer that is not owned, so it must stay alive for as long as it is
    // set.
    m_gallerySaver->save(picture);
}
