// One member's client without its views, for the end-to-end tests: velunor-member <service url>
// <media host> <pseudo> <none | synthetic:#rrggbb:hz>. It registers the member, then reads one
// command a line on stdin and answers "state" with one JSON line on stdout:
//   open <kind> [json data] | back | call <invokable> | input <text> | pick <pseudo> |
//   accept <auteur> | state
#include "Events/customevent.h"
#include "IR/listemessage.h"
#include "app/environment.h"
#include "app/httptransport.h"
#include "app/recordlistmodel.h"
#include "app/rtmpmedia.h"
#include "app/screenstack.h"
#include "cast.h"
#include "memberprobe.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "session/sessionpseudo.h"
#include "views/chatroom2.h"
#include "views/contact.h"
#include "views/duoarea.h"
#include "views/login.h"
#include "views/menu.h"
#include "views/messagedirectlive.h"
#include "views/onmedemandeenduo.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// The screens a member passes through in these tests, made as their views would make them.
Screen *make(const QString &kind)
{
    if (kind == u"login"_s)
        return new login;
    if (kind == u"menu"_s)
        return new menu;
    if (kind == u"contact"_s)
        return new contact;
    if (kind == u"messagedirectlive"_s)
        return new messagedirectlive;
    if (kind == u"duoarea"_s)
        return new duoarea;
    if (kind == u"onmedemandeenduo"_s)
        return new onmedemandeenduo;
    if (kind == u"chatroom2"_s)
        return new chatroom2;
    // A kind that is not listed gives no screen, which is why run() and state() test m_host.screen
    // before they use it.
    return nullptr;
}

// "synthetic:#ff0000:440" gives a red mark and a 440 Hz tone. Any other first part, a misspelt one
// included, means no camera. value() returns an empty string for a missing part, so "synthetic"
// alone gives an invalid colour and a tone of 0.
CameraChoice cameraFrom(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.value(0) != u"synthetic"_s)
        return { CameraChoice::None };
    SyntheticSource::Options options { .size = { 320, 240 } };
    options.mark = QColor(parts.value(1));
    options.toneHz = parts.value(2).toInt();
    return { CameraChoice::Synthetic, options };
}

class Member : public QObject {
public:
    Member()
    {
        // Hosting again at each navigation keeps m_host.screen in step with the stack, so that
        // commands reach the screen now shown.
        connect(&ScreenStack::instance(), &ScreenStack::navigated, this, [this] { m_host.host(); });
    }

    // Sends the registration and waits in a local event loop until the reply finishes or fails.
    // After a failure the body is still empty and parses to an empty object, so ouvrirSession()
    // decides the result in both cases. The signals are connected after send(), so the reply must
    // not be settled before the loop runs.
    bool signUp(const QString &pseudo)
    {
        std::unique_ptr<Reply> reply(Environment::instance().transport().send(
            ops::insertioninscrits(Cast::newcomer(pseudo)).request));
        QByteArray body;
        QEventLoop loop;
        connect(reply.get(), &Reply::finished, &loop, [&](const QByteArray &b) {
            body = b;
            loop.quit();
        });
        connect(reply.get(), &Reply::failed, &loop, &QEventLoop::quit);
        loop.exec();
        return sessionpseudo::instance().ouvrirSession(QJsonDocument::fromJson(body).object());
    }

    // Runs one command. Those that need a screen do nothing when there is none, and unknown words
    // are ignored without a message, so a test sees the effect of a command only by asking for the
    // state.
    void run(const QString &line)
    {
        const QString command = line.section(u' ', 0, 0);
        // Everything after the first space is kept, so "input Bonsoir le salon" hands on the three
        // words whole.
        const QString rest = line.section(u' ', 1);
        if (command == u"open"_s)
            ScreenStack::instance().open(rest.section(u' ', 0, 0),
                QJsonDocument::fromJson(rest.section(u' ', 1).toUtf8()).object().toVariantMap());
        else if (command == u"back"_s)
            ScreenStack::instance().back();
        else if (command == u"call"_s && m_host.screen)
            QMetaObject::invokeMethod(m_host.screen.get(), rest.toLatin1().constData());
        else if (command == u"input"_s && m_host.screen)
            m_host.screen->setProperty("textinput", rest);
        else if (command == u"pick"_s && m_host.screen)
            pick(rest);
        else if (command == u"accept"_s)
            accept(rest);
        else if (command == u"state"_s)
            std::printf("%s\n", QJsonDocument(state()).toJson(QJsonDocument::Compact).data());
        // Standard output is usually fully buffered when it is a pipe. Without the flush, a test
        // waiting for the state line could wait forever.
        std::fflush(stdout);
    }

private:
    // Stands in for a click on a contact, with a row that holds nothing but the pseudo. The slot
    // is called by name, so it works on any screen that has an invokable onListEvent with these
    // two arguments.
    void pick(const QString &pseudo)
    {
        const QVariantMap row { { u"pseudo"_s, pseudo } };
        QMetaObject::invokeMethod(m_host.screen.get(), "onListEvent",
            Q_ARG(QString, CustomEvent::CLICK_CONTACT), Q_ARG(QVariantMap, row));
    }

    /// "Accepter" on the duo request of that member, as the row and the list hand it on.
    void accept(const QString &auteur)
    {
        // The cast also gives null when no screen is shown, so this one test covers both a missing
        // screen and a screen of another kind.
        auto *list = qobject_cast<messagedirectlive *>(m_host.screen.get());
        if (!list)
            return;
        for (const Record &row : list->listeconnectes()->rows()) {
            listemessage renderer;
            renderer.setRow(row);
            if (row.value(u"auteur"_s) != auteur
                || renderer.kind() != ops::LiveMessageKind::DuoRequest)
                continue;
            const QVariantMap event = renderer.press(true);
            list->onListEvent(event.value(u"type"_s).toString(), event.value(u"data"_s).toMap());
            // Only the first matching request is accepted. Returning at once also means that the
            // rows are not walked any further after the event, whose handling may change the list.
            return;
        }
    }

    // Gathers what a test can check into one flat object. The kind, the token and the alerts are
    // there even without a screen; the rest depends on what the current screen offers.
    QJsonObject state() const
    {
        QJsonObject out { { u"kind"_s, ScreenStack::instance().currentKind() },
            { u"token"_s, QString::fromLatin1(Environment::instance().transport().token()) } };
        QJsonArray alerts;
        for (Alert *alert : AlertHost::instance().alerts())
            alerts.append(alert->message());
        out[u"alerts"_s] = alerts;
        if (!m_host.screen)
            return out;
        for (const char *name : { "textarea", "areatext", "textlabeluic", "textlabeluid",
                 "nbredepersonnesquimematte", "quitumatte", "cam" }) {
            // A name the screen does not have gives an invalid value and is left out. The others
            // are written as text, so a boolean reads "true" or "false".
            const QVariant value = m_host.screen->property(name);
            if (value.isValid())
                out[QString::fromLatin1(name)] = value.toString();
        }
        for (const char *list : { "listeconnectes", "listee" }) {
            auto *model = m_host.screen->property(list).value<RecordListModel *>();
            if (!model)
                continue;
            QJsonArray rows;
            // Rows without a pseudo are shown by their auteur. Both lists write to the same "rows"
            // key, so on a screen that had both, listee would replace listeconnectes.
            for (const Record &row : model->rows())
                rows.append(row.value(u"pseudo"_s, row.value(u"auteur"_s)).toString());
            out[u"rows"_s] = rows;
        }
        for (const auto &[name, probe] : m_host.probes)
            out[name] = probe->state();
        return out;
    }

    ScreenHost m_host { make };
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as well, so 5 means four arguments. The exit code is 2 for
    // wrong usage and 1 when the member could not be registered.
    if (args.size() != 5) {
        std::fprintf(
            stderr, "usage: velunor-member <service url> <media host> <pseudo> <camera>\n");
        return 2;
    }
    const QUrl service(args[1]);
    // The environment must be installed before signUp(), which sends through its transport.
    Environment::instance().install(std::make_shared<HttpTransport>(service),
        std::make_shared<QtScheduler>(), { service, args[2], u"Velunor"_s });
    Environment::instance().installMedia(std::make_shared<RtmpMediaFactory>(cameraFrom(args[4])));
    Member member;
    if (!member.signUp(args[3]))
        return 1;
    // Written only once the member is registered, so a test that waits for this line can send
    // commands straight away.
    std::printf("ready\n");
    std::fflush(stdout);

    QFile input;
    // Unbuffered, so that QFile does not take in more than is read here: the notifier watches the
    // descriptor and would not fire for bytes already held in a buffer.
    input.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered);
    QByteArray pending;
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        const QByteArray chunk = input.read(4096);
        // Readable but with nothing to read means the end of the input. exit() only asks the event
        // loop to stop, so the rest of the handler still runs.
        if (chunk.isEmpty()) // the test has gone
            QCoreApplication::exit(0);
        pending += chunk;
        // A chunk may end in the middle of a line or hold several. After "sta" nothing runs; when
        // "te\nback\n" follows, "state" and "back" run in turn, and an unfinished rest stays in
        // pending for the next chunk.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            member.run(QString::fromUtf8(pending.left(end)));
    });
    const int code = QGuiApplication::exec();
    // The stack is emptied while the environment is still installed, so that whatever the closing
    // screens do still finds the transport, the scheduler and the media.
    ScreenStack::instance().reset();
    Environment::instance().release();
    return code;
}
