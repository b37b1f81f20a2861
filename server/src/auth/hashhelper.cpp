/*
 * Runs password hashing in a forked child and matches its answers to the requests that asked.
 * spawn() forks over a socket pair; in the child a few threads loop in serve(), in the server one
 * thread loops in readReplies(). submit() files a callback under a fresh id and sends one message;
 * the reply carries the id back, and the reader thread takes the callback out and calls it. Once
 * the socket ends, callbacks still waiting get a failure and submit() refuses more.
 */
#include "hashhelper.h"

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

HashHelper *s_shared = nullptr;

// One message each way (the socket keeps them whole): a header, then the texts.
struct RequestHead {
    quint64 id;
    quint64 ops;
    quint64 mem;
    quint32 passwordSize;
    quint32 storedSize;
};
struct ReplyHead {
    quint64 id;
    quint32 ok;
    quint32 size;
};
// Bounds the password and stored text together; the header comes on top, so serve() receives into
// 32 + 65536 bytes.
constexpr size_t MaxMessage = 64 * 1024;

void serve(int fd)
{
    std::vector<char> in(sizeof(RequestHead) + MaxMessage);
    for (;;) {
        const ssize_t n = ::recv(fd, in.data(), in.size(), 0);
        if (n <= 0)
            _exit(0); // the server has gone
        RequestHead head;
        std::memcpy(&head, in.data(), sizeof head);
        // The sizes must add up exactly: 32 + 8 + 97 = 137 bytes for an 8-byte password and a
        // 97-byte hash. Otherwise no reply is sent.
        if (size_t(n) != sizeof head + head.passwordSize + head.storedSize)
            continue;
        const char *password = in.data() + sizeof head;
        ReplyHead reply { head.id, 0, 0 };
        char out[sizeof reply + crypto_pwhash_STRBYTES] = {};
        if (head.storedSize == 0) {
            reply.ok = crypto_pwhash_str(out + sizeof reply, password, head.passwordSize, head.ops,
                           size_t(head.mem))
                == 0;
            reply.size = reply.ok ? quint32(std::strlen(out + sizeof reply)) : 0;
        } else {
            // The message carries no terminator, and the verify call needs a C string.
            const std::string stored(password + head.passwordSize, head.storedSize);
            reply.ok = crypto_pwhash_str_verify(stored.c_str(), password, head.passwordSize) == 0;
        }
        sodium_memzero(in.data(), size_t(n));
        std::memcpy(out, &reply, sizeof reply);
        ::send(fd, out, sizeof reply + reply.size, MSG_NOSIGNAL);
    }
}

[[noreturn]] void helperMain(int fd, int threads)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The terminal's ^C is the server's to handle; the helper ends with it.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    if (sodium_init() < 0)
        _exit(1);
    std::vector<std::thread> pool;
    // The calling thread serves too, so a `threads` of 4 starts three more.
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(serve, fd);
    serve(fd);
    _exit(0);
}

} // namespace

std::unique_ptr<HashHelper> HashHelper::spawn(int threads)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        return nullptr;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return nullptr;
    }
    // The child drops its copy of the server's end; while it held one, the server's close would
    // not read as the end.
    if (pid == 0) {
        ::close(fds[0]);
        if (::getppid() != parent)
            _exit(0);
        helperMain(fds[1], threads);
    }
    ::close(fds[1]);
    std::unique_ptr<HashHelper> helper(new HashHelper(fds[0], pid));
    s_shared = helper.get();
    return helper;
}

bool HashHelper::answers(int timeoutMs)
{
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
    };
    // Shared with the reply, which may come after this has given up.
    const auto wait = std::make_shared<Wait>();
    // The stored text is not empty, so serve() takes the check and not a hash; a refusal is an
    // answer too.
    const bool sent = submit("", "-", 0, 0, [wait](bool, const QByteArray &) {
        const std::lock_guard lock(wait->mutex);
        wait->answered = true;
        wait->done.notify_all();
    });
    std::unique_lock lock(wait->mutex);
    return sent && wait->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return wait->answered;
    });
}

HashHelper *HashHelper::shared()
{
    return s_shared;
}

HashHelper::HashHelper(int fd, int pid)
    : m_fd(fd)
    , m_pid(pid)
    , m_reader([this] { readReplies(); })
{
}

HashHelper::~HashHelper()
{
    s_shared = nullptr;
    ::shutdown(m_fd, SHUT_RDWR); // the helper sees the end and exits; so does the reader
    // Joined before the close, so the reader never receives on a descriptor number that has been
    // reused. A callback must not destroy the helper: it runs on the thread being joined.
    m_reader.join();
    ::close(m_fd);
    ::waitpid(m_pid, nullptr, 0);
}

bool HashHelper::submit(const QByteArray &password, const QByteArray &stored,
    unsigned long long ops, size_t mem, Done done)
{
    if (size_t(password.size() + stored.size()) > MaxMessage)
        return false;
    std::unique_lock lock(m_mutex);
    if (m_gone)
        return false;
    const quint64 id = ++m_next;
    // Filed before the send, as the reply can arrive before send() returns.
    m_waiting.emplace(id, std::move(done));
    // A full socket can block the send, and the reader needs this lock to go on taking replies.
    lock.unlock();
    const RequestHead head { id, ops, mem, quint32(password.size()), quint32(stored.size()) };
    QByteArray message(reinterpret_cast<const char *>(&head), sizeof head);
    message += password + stored;
    const bool sent
        = ::send(m_fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size();
    sodium_memzero(message.data(), size_t(message.size()));
    if (!sent) {
        lock.lock();
        m_waiting.erase(id);
    }
    return sent;
}

void HashHelper::readReplies()
{
    char in[sizeof(ReplyHead) + crypto_pwhash_STRBYTES];
    for (;;) {
        const ssize_t n = ::recv(m_fd, in, sizeof in, 0);
        if (n <= 0)
            break;
        ReplyHead head;
        std::memcpy(&head, in, sizeof head);
        if (size_t(n) < sizeof head + head.size)
            continue;
        Done done;
        {
            std::lock_guard lock(m_mutex);
            // Replies come in the order the hashes finish, so only the id tells whose this is.
            auto it = m_waiting.find(head.id);
            if (it == m_waiting.end())
                continue;
            done = std::move(it->second);
            m_waiting.erase(it);
        }
        // Called without the lock, so a callback may submit() again.
        done(head.ok != 0, QByteArray(in + sizeof head, qsizetype(head.size)));
    }
    // Gone: what waited fails, and later hashes run in the server.
    std::unordered_map<quint64, Done> waiting;
    {
        std::lock_guard lock(m_mutex);
        // One lock covers both steps: a request is either in the map taken here or refused by
        // submit().
        m_gone = true;
        waiting.swap(m_waiting);
    }
    for (auto &[id, done] : waiting)
        done(false, {});
}
