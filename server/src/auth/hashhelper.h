#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

/// A process of its own for the password hashes. Each Argon2id hash maps and unmaps 64 MiB;
/// done in the server's own address space, that held up the serving threads (the lobby's p99
/// under 20 sign-ins a second rose two to three times, against a third with the same hashes in
/// another process). Forked before any thread starts; it exits when the server closes its end
/// or dies.
class HashHelper {
public:
    /// Starts the helper with `threads` hashing threads and makes it the one Passwords uses;
    /// nothing when it cannot start. Call first thing in main, while one thread runs.
    static std::unique_ptr<HashHelper> spawn(int threads);
    /// The helper started by spawn(), if any.
    static HashHelper *shared();
    ~HashHelper();

    using Done = std::function<void(bool ok, const QByteArray &text)>;
    /// Hashes `password` (when `stored` is empty) or checks it against `stored`; `done` gets the
    /// encoded hash or whether it matched, on a thread of the helper's. False when the helper is
    /// gone or the request too large; `done` is then not called.
    bool submit(const QByteArray &password, const QByteArray &stored, unsigned long long ops,
        size_t mem, Done done);
    /// Whether the helper answers a trivial check (a malformed hash, refused at once) within
    /// `timeoutMs`.
    bool answers(int timeoutMs);

private:
    HashHelper(int fd, int pid);
    void readReplies();

    int m_fd;
    int m_pid;
    std::mutex m_mutex;
    std::unordered_map<quint64, Done> m_waiting;
    quint64 m_next = 0;
    bool m_gone = false;
    std::thread m_reader;
};
