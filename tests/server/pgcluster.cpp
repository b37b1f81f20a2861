/*
 * Creates, starts, restarts and removes a throwaway PostgreSQL server by calling its own
 * command-line tools. start() prepares the folder and passwords, runs initdb, has launch() find a
 * port that the server can bind, and then sets the watchdog. The calls to initdb and pg_ctl go
 * through run(), which changes user when the test is root, because PostgreSQL refuses to run as
 * root. The folder, binary path and port found by start() are shared by the later calls, so it
 * must succeed before a database is created or the server is stopped, restarted or listed.
 */
#include "pgcluster.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Tries the version folders in reverse name order, so 17 comes before 16. One without both tools
// is passed over, as start() needs initdb and then pg_ctl.
QString serverBinDir()
{
    const QStringList versions
        = QDir(u"/usr/lib/postgresql"_s)
              .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : versions) {
        QString bin = u"/usr/lib/postgresql/%1/bin"_s.arg(version);
        if (QFile::exists(bin + u"/initdb"_s) && QFile::exists(bin + u"/pg_ctl"_s))
            return bin;
    }
    return {};
}

// Permissions are narrowed before the text is written, so the password is never in a file that
// others may read. libpq also ignores a password file open to group or others.
bool writeOwnerOnly(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        && file.write(text) == text.size();
}

} // namespace

QString PgCluster::passfile() const
{
    return m_dir->path() + u"/pgpass"_s;
}

bool PgCluster::available()
{
    return !serverBinDir().isEmpty();
}

// The server stops before the members are destroyed; `m_dir`, declared first, goes last and takes
// the folder with it.
PgCluster::~PgCluster()
{
    if (m_running) {
        bool ok = false;
        run(m_bin + u"/pg_ctl"_s,
            { u"-D"_s, m_dir->path() + u"/data"_s, u"-m"_s, u"fast"_s, u"-w"_s, u"stop"_s }, &ok);
    }
    // kill() sends SIGKILL, which a shell cannot trap; a SIGTERM would run the stop command.
    if (m_watchdog.state() != QProcess::NotRunning) {
        m_watchdog.kill(); // its trap would stop the cluster again
        m_watchdog.waitForFinished(5'000);
    }
}

// pg_ctl runs the server as a daemon, which outlives a test that crashes; a shell that dies
// with the test (its death signal) stops the server and removes its folder instead.
void PgCluster::watch(const QString &data)
{
    // The shell keeps the test's user, so for root the command itself has to change to postgres.
    const QString asOwner = ::geteuid() == 0 ? u"runuser -u postgres -- "_s : QString();
    const QString stop
        = u"%1'%2/pg_ctl' -D '%3' -m immediate stop >/dev/null 2>&1; rm -rf '%4'"_s.arg(
            asOwner, m_bin, data, m_dir->path());
    m_watchdog.setProgram(u"/bin/sh"_s);
    // The command stands in double quotes and its paths in single ones, so a path must hold
    // neither. A shell runs a trap only once its foreground command ends; sleeping one second at a
    // time keeps that delay short.
    m_watchdog.setArguments(
        { u"-c"_s, u"trap \"%1; exit 0\" TERM; while :; do sleep 1; done"_s.arg(stop) });
    m_watchdog.setStandardOutputFile(QProcess::nullDevice());
    m_watchdog.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, and the setting survives the exec. Linux ties the
    // signal to the thread that forked, so start() belongs on a thread that lasts as long as the
    // cluster.
    m_watchdog.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_watchdog.start();
}

// Waits up to two minutes. `ok` is true only for a normal exit with code 0, so a program that
// could not start counts as failed; the text returned is standard output followed by standard
// error.
QString PgCluster::run(const QString &program, const QStringList &args, bool *ok) const
{
    QProcess process;
    // As root the cluster must belong to the postgres user.
    if (::geteuid() == 0)
        process.start(
            u"runuser"_s, QStringList { u"-u"_s, u"postgres"_s, u"--"_s, program } + args);
    else
        process.start(program, args);
    *ok = process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

bool PgCluster::startOn(const QString &data, const QString &log, QString *error) const
{
    const QString options
        = u"-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off"_s.arg(m_port).arg(
            m_dir->path());
    // pg_ctl appends to its log. An old "could not bind" left there would make launch() take a
    // different failure for a port conflict.
    QFile::remove(log);
    bool ok = false;
    const QString out = run(m_bin + u"/pg_ctl"_s,
        { u"-D"_s, data, u"-o"_s, options, u"-l"_s, log, u"-w"_s, u"start"_s }, &ok);
    if (ok)
        return true;
    QFile file(log);
    const QString said
        = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    *error = u"pg_ctl start failed: %1\n%2"_s.arg(out, said.right(2000));
    return false;
}

bool PgCluster::stop()
{
    bool ok = false;
    run(m_bin + u"/pg_ctl"_s,
        { u"-D"_s, m_dir->path() + u"/data"_s, u"-m"_s, u"fast"_s, u"-w"_s, u"stop"_s }, &ok);
    // A failed stop leaves the flag set, so the destructor tries again.
    m_running = m_running && !ok;
    return ok;
}

// Keeps `m_port`, so connection strings given out earlier still hold. Unlike launch() it does not
// try another port.
bool PgCluster::startAgain()
{
    QString error;
    m_running = startOn(m_dir->path() + u"/data"_s, m_dir->path() + u"/log"_s, &error);
    if (!m_running)
        qWarning("%s", qPrintable(error));
    return m_running;
}

QList<qint64> PgCluster::processes() const
{
    // The server keeps this file while it runs, with the postmaster's process number on its first
    // line.
    QFile pidFile(m_dir->path() + u"/data/postmaster.pid"_s);
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    QList<qint64> found { postmaster };
    // /proc/<pid>/stat: "pid (name) state ppid ..."; the name holds no ')' here.
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Cuts after the last ')' and the space behind it: "812 (postgres) S 800 ..." leaves "S
        // 800 ...", whose second item is the parent, 800.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toLongLong() == postmaster)
            found << entry.toLongLong();
    }
    return found;
}

bool PgCluster::start(QString *error)
{
    m_bin = serverBinDir();
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/velunor-pg-XXXXXX"_s);
    if (m_bin.isEmpty() || !m_dir->isValid()) {
        *error = u"no PostgreSQL binaries or no temporary folder"_s;
        return false;
    }
    // initdb runs as postgres and must be able to create its data folder in here.
    if (::geteuid() == 0) {
        QProcess::execute(u"chown"_s, { u"postgres:postgres"_s, m_dir->path() });
    }
    bool ok = false;
    const QString data = m_dir->path() + u"/data"_s;
    // The superuser's password, in a file for initdb (run as postgres) and in a libpq password
    // file for the test and its servers.
    m_password = QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    const QString pwfile = m_dir->path() + u"/password"_s;
    // Port and database are wildcards in the libpq line, since neither is known yet. That file
    // stays with the test's user, who connects with it.
    if (!writeOwnerOnly(pwfile, m_password + '\n')
        || !writeOwnerOnly(passfile(), "127.0.0.1:*:*:postgres:" + m_password + '\n')) {
        *error = u"cannot write the PostgreSQL password"_s;
        return false;
    }
    // Only the owner may read the file, and initdb reads it as postgres.
    if (::geteuid() == 0)
        QProcess::execute(u"chown"_s, { u"postgres:postgres"_s, pwfile });
    QString out = run(m_bin + u"/initdb"_s,
        { u"-D"_s, data, u"--auth-local=peer"_s, u"--auth-host=scram-sha-256"_s,
            u"--pwfile="_s + pwfile, u"-U"_s, u"postgres"_s, u"-E"_s, u"UTF8"_s },
        &ok);
    QFile::remove(pwfile);
    if (!ok) {
        *error = u"initdb failed: "_s + out;
        return false;
    }
    if (!launch(error))
        return false;
    m_running = true;
    watch(data);
    return true;
}

// The port is free when probed, but a test beside this one may take it before the server binds
// it: then the server says so in its log and starts again on another.
bool PgCluster::launch(QString *error)
{
    const QString data = m_dir->path() + u"/data"_s;
    const QString log = m_dir->path() + u"/log"_s;
    for (int attempt = 0;; ++attempt) {
        // Port 0 lets the system choose a free one. The probe must be closed before the server
        // starts, or it would hold the port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        if (startOn(data, log, error))
            return true;
        // Allows four attempts in all, and only for a port conflict; any other failure returns at
        // once with the error startOn() set.
        if (attempt >= 3 || !error->contains(u"could not bind"_s))
            return false;
    }
}

QString PgCluster::createDatabase()
{
    const QString name = u"velunor_t%1"_s.arg(++m_databases);
    {
        // The inner block destroys `admin` and its query before removeDatabase(), which requires
        // that no connection object of that name is still in use.
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, u"pg-admin"_s);
        admin.setHostName(u"127.0.0.1"_s);
        admin.setPort(m_port);
        admin.setUserName(u"postgres"_s);
        admin.setPassword(QString::fromLatin1(m_password));
        admin.setDatabaseName(u"postgres"_s);
        if (admin.open())
            QSqlQuery(admin).exec(u"CREATE DATABASE "_s + name);
        admin.close();
    }
    QSqlDatabase::removeDatabase(u"pg-admin"_s);
    return u"host=127.0.0.1 port=%1 dbname=%2 user=postgres passfile=%3"_s.arg(m_port).arg(
        name, passfile());
}
