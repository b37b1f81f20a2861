/*
 * Keeps the state of a pop-up and turns its buttons into events. show() fills an Alert and hands
 * it to AlertHost; once the view has a window it calls onOpen(), which describes the device and
 * then computes the placement. Button presses go through dispatch(), which emits the general
 * dispatched() first and then oui() or close(). Closing is separate: closePopup() acts once and
 * emits openChanged(), then closed().
 */
#include "alert.h"

#include "alerthost.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>
#include <QWindow>

#include <stdexcept>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAlert, "velunor.alert")

const QString Alert::OUI = u"oui"_s;
const QString Alert::CLOSE = u"close"_s;

// The owner is not made the QObject parent, so destroying it leaves the pop-up alive and merely
// turns m_owner null.
Alert::Alert(QObject *owner)
    : m_owner(owner)
{
}

Alert *Alert::show(QObject *owner, const QString &message, const QString &title, bool ok)
{
    auto *alert = new Alert(owner);
    alert->m_message = message;
    alert->m_titre = title;
    alert->m_ok = ok;
    AlertHost::instance().add(alert);
    return alert;
}

namespace {
// Tells whether the value really changed, so that setting the same value again emits no changed()
// and wakes no binding.
template <typename T> bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace

void Alert::setMessage(const QString &message)
{
    if (assign(m_message, message))
        Q_EMIT changed();
}

QString Alert::shownMessage() const
{
    // A line may also break inside a word, after a hyphen ("Jean-" / "Baptiste"): a word
    // joiner there keeps such a word, often a pseudonym, whole. The view still breaks a word
    // too long for a line anywhere.
    QString out;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, m_message);
    qsizetype from = 0;
    for (qsizetype at = lines.toNextBoundary(); at > 0 && at < m_message.size();
         at = lines.toNextBoundary()) {
        out += QStringView(m_message).sliced(from, at - from);
        // In "Jean-Baptiste" a boundary falls at 5, after the hyphen, so the joiner goes in there.
        // After a blank none is added, and the line can still break.
        if (!m_message.at(at - 1).isSpace())
            out += QChar(0x2060);
        from = at;
    }
    out += QStringView(m_message).sliced(from);
    return out;
}

void Alert::setTitre(const QString &titre)
{
    if (assign(m_titre, titre))
        Q_EMIT changed();
}

void Alert::setOkBool(bool ok)
{
    if (assign(m_ok, ok))
        Q_EMIT changed();
}

void Alert::setWidth(int width)
{
    if (assign(m_width, width))
        Q_EMIT changed();
}

void Alert::dispatch(const QString &type, bool bubbles)
{
    Q_EMIT dispatched(type, bubbles);
    if (type == OUI)
        Q_EMIT oui();
    else
        Q_EMIT close();
}

void Alert::pressYes()
{
    // Yes does not close: the listener decides what follows.
    dispatch(OUI, true);
    // This close event goes out while isOpen() is still true; closed() is the signal that tells of
    // a real closing.
    dispatch(CLOSE, false);
}

void Alert::pressNo()
{
    // Listeners of close() therefore find isOpen() already false. A slot on closed() must not
    // delete the alert at once, since dispatch() still runs on it.
    closePopup();
    dispatch(CLOSE, true);
}

void Alert::pressOk()
{
    pressNo();
}

void Alert::titleWindowClosed()
{
    // Emits no oui or close event: only openChanged() and closed() tell of this way out.
    closePopup();
}

void Alert::closePopup()
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT openChanged();
    Q_EMIT closed();
}

void Alert::setDevice(QSize resolution, double dpi, const QString &manufacturer)
{
    m_device = Device { resolution, dpi, manufacturer };
}

QPointF Alert::positionnement(QSizeF application, QSizeF surface, QSizeF popup) const
{
    const QSizeF frame = m_info.os() == "iOs"_L1 ? surface : application;
    if (!frame.isValid() || !popup.isValid())
        throw std::runtime_error("taille inconnue");
    // A 300 by 200 pop-up in a 400 by 800 frame lands at (50, 300).
    return { (frame.width() - popup.width()) * 0.5, (frame.height() - popup.height()) * 0.5 };
}

QVariantMap Alert::onOpen(QWindow *window, double popupWidth, double popupHeight)
{
    // Without a window the size stays invalid, positionnement() throws, and the view receives an
    // empty placement.
    const QSizeF surface = window ? QSizeF(window->size()) : QSizeF();
    // The pop-up is on the drawing surface by now: its size, in device pixels, gives the diagonal.
    const QSize pixels = window ? window->size() * window->devicePixelRatio() : QSize();
    if (m_device)
        m_info.compute(m_device->resolution, m_device->dpi, pixels, m_device->manufacturer);
    else
        m_info.computeFrom(window ? window->screen() : nullptr, pixels);
    QVariantMap placement;
    try {
        const QPointF centre = positionnement(surface, surface, { popupWidth, popupHeight });
        placement[u"x"_s] = centre.x();
        placement[u"y"_s] = centre.y();
    } catch (const std::exception &error) {
        qCDebug(lcAlert).noquote()
            << u"Erreur sur le composant Alerte : "_s + QString::fromUtf8(error.what());
        return placement;
    }
    // Starts 20 units below the bottom edge: a surface 800 high gives 820.
    if (m_info.type() != "smartphone"_L1)
        placement[u"startY"_s] = surface.height() + 20;
    return placement;
}
