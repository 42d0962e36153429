/*
 * Runs one opener process at a time from a queue. open() adds a request, startNext() spawns the
 * first one that can start, and checkEnded() reaps it, reports a failure and goes on to the next.
 * A nonzero m_pid marks a running child and holds the queue back. The child's end is noticed
 * through a descriptor where there is one, else by polling, so the event loop is not blocked. The
 * child gets the launcher's environment with the variables recorded by keepOriginal() put back.
 */
#include "Opener.h"

#include "ChildProcess.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char **environ;

namespace {

// How often a system without pidfds is asked whether the opener has ended.
const int kPollMs = 20;

} // namespace

QList<QPair<QByteArray, QByteArray>> Opener::s_originals;

void Opener::keepOriginal(const QByteArray &name)
{
    // The '=' makes the comparison cover the whole name: "PATH=" does not match an entry
    // "PATHEXT=x". The first call for a name counts, later ones change nothing.
    const QByteArray prefix = name + '=';
    for (const auto &kept : std::as_const(s_originals)) {
        if (kept.first == prefix)
            return;
    }
    // An empty entry means the variable was not set, and the opener then does not get it at all.
    // One set to nothing is kept as "NAME=", which is not empty.
    s_originals.append({prefix, qEnvironmentVariableIsSet(name.constData())
                                    ? prefix + qgetenv(name.constData())
                                    : QByteArray()});
}

const char *Opener::program()
{
#ifdef __APPLE__
    return "open";
#else
    return "suite-open";
#endif
}

namespace {

// The opener beside the launcher, when there is one that can run.
QByteArray openerInDirectory(const QByteArray &directory)
{
#ifdef __APPLE__
    Q_UNUSED(directory);
    return QByteArray();
#else
    if (directory.isEmpty())
        return QByteArray();
    const QByteArray path = directory + '/' + Opener::program();
    struct stat st;
    // A directory can pass X_OK too, hence the test for a regular file.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(path.constData(), X_OK) != 0)
        return QByteArray();
    return path;
#endif
}

// Starts the opener; its pid, or 0 when it could not start.
long startOpener(const QByteArray &argument, const QByteArray &directory,
                 const QByteArray &startupId, const QByteArray &token,
                 const QList<QPair<QByteArray, QByteArray>> &originals)
{
    QByteArray name(Opener::program());
    QByteArray arg(argument);
    const QByteArray beside = openerInDirectory(directory);
    char *argv[] = {name.data(), arg.data(), nullptr};
    static const char kStartupId[] = "DESKTOP_STARTUP_ID=";
    QByteArray startup = kStartupId + startupId;
    static const char kToken[] = "XDG_ACTIVATION_TOKEN=";
    QByteArray activation = kToken + token;
    std::vector<char *> env;
    QList<QByteArray> kept;
    for (const auto &original : originals) {
        if (!original.second.isEmpty())
            kept.append(original.second);
    }
    // Drops the entries that are put back or replaced below, so that the child does not see two
    // values for one name.
    for (char **entry = environ; *entry; ++entry) {
        bool changed = false;
        for (const auto &original : originals)
            changed = changed || std::strncmp(*entry, original.first.constData(),
                                              static_cast<size_t>(original.first.size())) == 0;
        // An id or a token the launcher was started with was spent on its own
        // window: not the opener's.
        const bool oldId = std::strncmp(*entry, kStartupId, sizeof kStartupId - 1) == 0 ||
                           std::strncmp(*entry, kToken, sizeof kToken - 1) == 0;
        if (!changed && !oldId)
            env.push_back(*entry);
    }
    // env holds bare pointers, so kept, startup and activation must stay unchanged until spawn()
    // has returned.
    for (QByteArray &entry : kept)
        env.push_back(entry.data());
    if (!startupId.isEmpty())
        env.push_back(startup.data());
    if (!token.isEmpty())
        env.push_back(activation.data());
    env.push_back(nullptr);
    long pid = 0;
    const int err = beside.isEmpty()
                        ? ChildProcess::spawn(argv[0], true, argv, env.data(), pid)
                        : ChildProcess::spawn(beside.constData(), false, argv, env.data(), pid);
    return err == 0 ? pid : 0;
}

} // namespace

Opener::Opener(QObject *parent) : QObject(parent)
{
}

Opener::~Opener()
{
    // An opener still running is left to finish what it started.
    delete m_pNotifier;
    if (m_endFd >= 0)
        ::close(m_endFd);
}

void Opener::open(const QByteArray &argument, const QByteArray &directory, const QByteArray &token,
                  const std::function<QByteArray()> &begin, const std::function<void()> &failed)
{
    m_waiting.push_back({argument, directory, token, begin, failed});
    if (m_pid == 0)
        startNext();
}

void Opener::startNext()
{
    while (m_pid == 0 && !m_waiting.empty()) {
        const Request request = m_waiting.front();
        m_waiting.pop_front();
        // Called before the spawn, since the id has to be in the child's environment.
        const QByteArray startupId = request.begin ? request.begin() : QByteArray();
        m_pid =
            startOpener(request.argument, request.directory, startupId, request.token, s_originals);
        // With no child running, no end would be seen to move the queue on, so the loop itself
        // tries the next request.
        if (m_pid == 0) {
            if (request.failed)
                request.failed();
            continue;
        }
        m_failed = request.failed;
        m_endFd = ChildProcess::endDescriptor(m_pid);
        if (m_endFd >= 0) {
            m_pNotifier = new QSocketNotifier(m_endFd, QSocketNotifier::Read, this);
            connect(m_pNotifier, &QSocketNotifier::activated, this, &Opener::checkEnded);
        } else {
            if (!m_pPoll) {
                m_pPoll = new QTimer(this);
                m_pPoll->setInterval(kPollMs);
                connect(m_pPoll, &QTimer::timeout, this, &Opener::checkEnded);
            }
            m_pPoll->start();
        }
    }
}

void Opener::checkEnded()
{
    int status = 0;
    if (m_pid == 0 || !ChildProcess::reap(m_pid, status))
        return;
    m_pid = 0;
    if (m_pNotifier) {
        // The notifier may be the sender of the signal being handled, so it is deleted later, but
        // disabled now, before its descriptor is closed.
        m_pNotifier->setEnabled(false);
        m_pNotifier->deleteLater();
        m_pNotifier = nullptr;
    }
    if (m_endFd >= 0) {
        ::close(m_endFd);
        m_endFd = -1;
    }
    if (m_pPoll)
        m_pPoll->stop();
    // Taken out first, because failed() may call open(), which can start a new child and set
    // m_failed again; startNext() below then finds m_pid set and does nothing.
    const std::function<void()> failed = std::move(m_failed);
    m_failed = nullptr;
    // A child ended by a signal has no exit status and counts as failed.
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failed)
        failed();
    startNext();
}
