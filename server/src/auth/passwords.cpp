/*
 * Makes and checks password hashes and gives each answer as a future. hash() and verify() count
 * themselves in m_pending, then try the helper process through inHelper(); when it does not take
 * the request, the same work runs on the object's own pool. Whichever path ends the work lowers
 * the count, which busy() reads and the destructor waits on.
 */
#include "passwords.h"

#include "hashhelper.h"

#include <QPromise>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

QString hashWith(const QByteArray &password, unsigned long long ops, size_t mem)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), password.size(), ops, mem) != 0)
        return {};
    return QString::fromLatin1(out);
}

} // namespace

Passwords::Passwords(const QString &level)
{
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
    const bool minimal = level == "min"_L1;
    m_opsLimit = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    m_memLimit = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    m_pool.setMaxThreadCount(MaxParallel);
    // Comes last, as it needs libsodium ready and both limits set: made with the limits of real
    // hashes, it costs as much to check.
    m_dummyHash = hashWith("velunor-dummy", m_opsLimit, m_memLimit);
}

Passwords::~Passwords()
{
    // Pool tasks use this object's limits and counters, so they end first; then the helper gets at
    // most 500 x 10 ms = 5 s.
    m_pool.waitForDone();
    // Answers still to come from the helper would find this object gone.
    for (int i = 0; i < 500 && m_pending.loadRelaxed() > 0; ++i)
        QThread::msleep(10);
}

template <typename T>
std::optional<QFuture<T>> Passwords::inHelper(const QByteArray &password, const QByteArray &stored,
    std::function<T(bool, const QByteArray &)> result)
{
    HashHelper *helper = HashHelper::shared();
    if (!helper)
        return std::nullopt;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    const bool sent = helper->submit(password, stored, m_opsLimit, m_memLimit,
        [this, promise, result](bool ok, const QByteArray &text) {
            promise->addResult(result(ok, text));
            promise->finish();
            // The last use of this object: the destructor may go on once the count is zero.
            m_pending.deref();
        });
    // The count stays up here; the pool task that takes over lowers it.
    if (!sent)
        return std::nullopt;
    return future;
}

QFuture<QString> Passwords::hash(const QString &password)
{
    m_pending.ref();
    const auto text = [](bool ok, const QByteArray &encoded) {
        return ok ? QString::fromLatin1(encoded) : QString();
    };
    if (auto future = inHelper<QString>(password.toUtf8(), {}, text))
        return *future;
    return QtConcurrent::run(&m_pool, [this, bytes = password.toUtf8()] {
        QString result = hashWith(bytes, m_opsLimit, m_memLimit);
        m_pending.deref();
        return result;
    });
}

QFuture<bool> Passwords::verify(const QString &storedHash, const QString &password)
{
    m_pending.ref();
    const bool known = !storedHash.isEmpty();
    const QByteArray hash = (known ? storedHash : m_dummyHash).toLatin1();
    // `known` is tested too, so a password that matches the dummy still signs nobody in.
    const auto matched = [known](bool ok, const QByteArray &) { return known && ok; };
    if (auto future = inHelper<bool>(password.toUtf8(), hash, matched))
        return *future;
    return QtConcurrent::run(&m_pool, [this, hash, known, bytes = password.toUtf8()] {
        m_verifications.ref();
        const bool match
            = crypto_pwhash_str_verify(hash.constData(), bytes.constData(), bytes.size()) == 0;
        m_pending.deref();
        return known && match;
    });
}

bool Passwords::acceptable(const QString &password)
{
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9]+$"));
    return rule.match(password).hasMatch();
}
