#include "steadycursor.h"

#include <QGuiApplication>
#include <QStyleHints>

void steadycursor::install()
{
    // No flash time: the entries start no blink timer, and the Material cursor none either.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
