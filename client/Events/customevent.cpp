/*
 * Defines the strings that tell row events apart and builds an event whose type and flags stay
 * fixed, while its data is filled in later through setData().
 */
#include "customevent.h"

using namespace Qt::StringLiterals;

const QString CustomEvent::CLICK_CONTACT = u"click_contact"_s;
const QString CustomEvent::CLICK_PROFIL = u"click_profil"_s;
const QString CustomEvent::CLICK_LIREMESMESSDIRECT = u"click_liremesmessdirect"_s;
const QString CustomEvent::CLICK_IGNOREMESSDIRECT = u"click_ignoremessdirect"_s;
const QString CustomEvent::CLICK_SUPPRIMERMESS = u"click_supprimemessdirect"_s;
const QString CustomEvent::CLICK_REFUSDUO = u"click_refusduodirect"_s;
const QString CustomEvent::CLICK_ACCEPTDUO = u"click_acceptduo"_s;
// The text does not follow the constant's name, so compare with the constants, not with literals.
const QString CustomEvent::CLICK_EFFACEDUO = u"efface_duo"_s;
const QString CustomEvent::CLICK_BLOQUER = u"click_bloquer"_s;

CustomEvent::CustomEvent(const QString &type, bool bubbles, bool cancelable, QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_bubbles(bubbles)
    , m_cancelable(cancelable)
{
}
