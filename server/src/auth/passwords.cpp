#include "passwords.h"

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
    m_dummyHash = hashWith("velunor-dummy", m_opsLimit, m_memLimit);
}

Passwords::~Passwords()
{
    m_pool.waitForDone();
}

QFuture<QString> Passwords::hash(const QString &password)
{
    m_pending.ref();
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
    return QtConcurrent::run(&m_pool, [this, hash, known, bytes = password.toUtf8()] {
        const bool match
            = crypto_pwhash_str_verify(hash.constData(), bytes.constData(), bytes.size()) == 0;
        m_pending.deref();
        return known && match;
    });
}
