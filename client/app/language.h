#pragma once

#include <QLocale>

class QCoreApplication;

namespace language {

/// The interface's locale, whatever the system's: French as spoken in France.
QLocale interfaceLocale();

/// Makes everything that Qt itself shows French: its dialogs' texts from Qt's French
/// catalogues, dates and sizes from the interface's locale. Call before the first view is
/// loaded; the translators live as long as app.
void useFrench(QCoreApplication &app);

} // namespace language
