/*
 * Formats plain-text mails and delivers them from a pool of two threads, to the outbox folder when
 * no SMTP URL is set and through libcurl otherwise. The message is built on the calling thread,
 * then handed to the job with a copy of the settings, so the job needs nothing the caller owns.
 * Callers get no result back, whether or not the delivery worked.
 */
#include "mailer.h"

#include "core/config.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QUuid>

#include <curl/curl.h>
#include <mutex>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMail, "velunor.mail")

namespace {

// Made on first use and never deleted, so no static destructor waits for a running mail at exit.
// With two threads, two slow deliveries make the later mails queue.
QThreadPool &pool()
{
    static QThreadPool *shared = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *shared;
}

/// An address part without anything that could end a header or add one.
QString headerSafe(const QString &text)
{
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

// An encoded word as in RFC 2047, which keeps the header in ASCII: the subject "é" is the bytes C3
// A9 and becomes =?UTF-8?B?w6k=?=.
QByteArray encodedWord(const QString &text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Takes what stands between the last angle brackets, which drops a display name; without such a
// pair the whole text is the address, trimmed.
QByteArray addressOnly(const QString &mailbox)
{
    const qsizetype open = mailbox.lastIndexOf(u'<');
    const qsizetype close = mailbox.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return mailbox.mid(open + 1, close - open - 1).toUtf8();
    return mailbox.trimmed().toUtf8();
}

void writeOutbox(const QString &dataDir, const QByteArray &message)
{
    QDir dir(dataDir);
    dir.mkpath(u"outbox"_s);
    dir.cd(u"outbox"_s);
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The time sorts the files; the eight random digits tell apart mails written in the same
    // millisecond by the two threads.
    const QString name = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s) + u'-'
        + QUuid::createUuid().toString(QUuid::Id128).left(8) + u".eml"_s;
    // Written under another name, then renamed: whatever takes the .eml files never gets one
    // half written.
    QFile file(dir.filePath(name + u".part"_s));
    // Owner-only from its creation: the mail holds a reset code.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(message) != message.size() || !file.flush()) {
        qCWarning(lcMail, "cannot write %s", qPrintable(file.fileName()));
        file.remove();
        return;
    }
    file.close();
    // QFile::rename does not replace an existing file; when it fails, the .part file stays in the
    // folder.
    if (!file.rename(dir.filePath(name)))
        qCWarning(lcMail, "cannot rename %s", qPrintable(file.fileName()));
}

struct Upload {
    QByteArray data;
    qsizetype sent = 0;
};

// libcurl calls this until it returns 0, which ends the message. With a buffer of 16,384 bytes, a
// message of 40,000 goes out as 16,384, 16,384 and 7,232, then 0.
size_t readPart(char *buffer, size_t size, size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    const size_t left = size_t(upload->data.size() - upload->sent);
    const size_t n = std::min(left, size * count);
    memcpy(buffer, upload->data.constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

void sendSmtp(const ServerConfig &config, const QByteArray &to, const QByteArray &message)
{
    // Both pool threads may arrive here together, and the global set-up must be done before a
    // handle is made.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *curl = curl_easy_init();
    if (!curl)
        return;
    Upload upload { message };
    const QByteArray url = config.smtpUrl.toUtf8();
    const QByteArray from = "<" + addressOnly(config.mailFrom) + ">";
    const QByteArray rcpt = "<" + to + ">";
    const QByteArray user = config.smtpUser.toUtf8();
    curl_slist *recipients = curl_slist_append(nullptr, rcpt.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    // libcurl copies the string options but keeps mere pointers to this list and to the upload, so
    // both must last until curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPart);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Bounds the whole transfer, so that a silent relay cannot hold one of the two threads for
    // good.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, config.smtpPassword.constData());
    }
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK)
        qCWarning(lcMail, "mail not sent: %s", curl_easy_strerror(result));
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
}

} // namespace

QByteArray Mailer::message(const ServerConfig &config, const Mail &mail)
{
    QByteArray text = "From: " + headerSafe(config.mailFrom).toUtf8() + "\r\n";
    text += "To: <" + headerSafe(mail.to).toUtf8() + ">\r\n";
    text += "Subject: " + encodedWord(headerSafe(mail.subject)) + "\r\n";
    text
        += "Date: " + QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    text += "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + '@'
        + QString::fromUtf8(addressOnly(config.mailFrom)).section(u'@', 1).toUtf8() + ">\r\n";
    text += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n";
    // Line ends are first brought down to a bare LF; otherwise a CRLF already in the body would
    // turn into CR CR LF.
    QString body = mail.body;
    body.replace(u"\r\n"_s, u"\n"_s);
    text += body.replace(u'\n', u"\r\n"_s).toUtf8();
    return text;
}

void Mailer::send(const ServerConfig &config, const Mail &mail)
{
    const QByteArray message = Mailer::message(config, mail);
    // Cleaned like the To header, so that the envelope and the header name the same recipient.
    const QByteArray to = headerSafe(mail.to).toUtf8();
    pool().start([settings = config, to, message] {
        if (settings.smtpUrl.isEmpty())
            writeOutbox(settings.dataDir, message);
        else
            sendSmtp(settings, to, message);
    });
}
