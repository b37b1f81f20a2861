/*
 * Runs the QML view tests with the application's own QML module and fonts, and gives them a C++
 * helper. The helper makes alerts for a chosen screen size, density and manufacturer, and repeats
 * a text item's wrapping so that a test can check its lines.
 */
#include "app/fonts.h"
#include "popup/alert.h"
#include "quicktestsetup.h"
#include "testenv.h"

#include <QFont>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTextLayout>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

/// Hands the QML tests pop-ups that describe a given device.
class Fixture : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE Alert *alertOn(int width, int height, double dpi, const QString &manufacturer)
    {
        Alert *alert = Alert::show(this, QStringLiteral("Bonjour"));
        alert->setDevice({ width, height }, dpi, manufacturer);
        return alert;
    }
    Q_INVOKABLE void closeAlerts() { TestEnv::closeAlerts(); }
    /// The lines of a text item as it wraps them, each as written, and the widest line's width.
    Q_INVOKABLE QVariantMap linesOf(QQuickItem *text) const
    {
        const QString shown = text->property("text").toString();
        QTextLayout layout(shown, text->property("font").value<QFont>());
        QTextOption option;
        // The item's wrap mode is read as a plain number, which works because QML's Text uses the
        // values of QTextOption.
        option.setWrapMode(QTextOption::WrapMode(text->property("wrapMode").toInt()));
        layout.setTextOption(option);
        QStringList lines;
        qreal widest = 0;
        layout.beginLayout();
        // Once the text is used up, createLine gives an invalid line, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(text->width());
            widest = std::max(widest, line.naturalTextWidth());
            // U+2060, the invisible word joiner, forbids a break where it stands; it is taken out
            // so that lines compare with plain text.
            lines << shown.sliced(line.textStart(), line.textLength()).remove(QChar(0x2060));
        }
        layout.endLayout();
        return { { QStringLiteral("lines"), lines }, { QStringLiteral("widest"), widest } };
    }
};

class Setup : public QuickTestSetup {
    Q_OBJECT
public:
    Setup()
        : QuickTestSetup(&m_fixture)
    {
    }

public Q_SLOTS:
    // Qt Quick Test calls this slot by name once the application object exists, which font
    // registration needs, and before any QML is loaded.
    void applicationAvailable() { fonts::registerEmbedded(); }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(views, Setup)
#include "tst_views.moc"
