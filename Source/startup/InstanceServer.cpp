/*
 * Serves short requests from other processes of the same user over a listening socket. The event
 * loop calls accept() for new connections and read() for their bytes; each client's partial input,
 * notifier and timer live in m_clients under its descriptor. A client leaves through drop(),
 * whether it finished, timed out, made room for another or the server is going away. A well-formed
 * line is passed to the m_request callback.
 */
#include "InstanceServer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A client that sends no request in this time is dropped, and no more than
// this many are served at a time.
const int kClientMs = 5000;
const std::size_t kMaxClients = 8;

// Asks the kernel who is at the other end, so nothing the client sends matters here. A failed
// query counts as another user.
bool isThisUser(int fd)
{
#if defined(SO_PEERCRED)
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}

bool setNonBlocking(int fd)
{
    // The existing status flags are kept and O_NONBLOCK added; close-on-exec keeps programs
    // started from this process from inheriting the socket.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

InstanceServer::InstanceServer(int fd, const QByteArray &path, int maxLine,
                               std::function<void(const QByteArray &)> request, QObject *parent)
    : QObject(parent), m_fd(fd), m_path(path), m_maxLine(maxLine), m_request(std::move(request)),
      m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    // accept() loops until no connection is waiting, so on a blocking socket it would stall the
    // event loop.
    setNonBlocking(m_fd);
    struct stat st;
    // Remembers which file is at the path now. The destructor unlinks the path only if device and
    // inode still match, so a socket that another server has since put there survives.
    if (::stat(m_path.constData(), &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer()
{
    while (!m_clients.empty())
        drop(m_clients.begin()->first);
    struct stat st;
    if (m_inode && ::stat(m_path.constData(), &st) == 0 && st.st_dev == m_device &&
        st.st_ino == m_inode)
        ::unlink(m_path.constData());
    ::close(m_fd);
}

void InstanceServer::accept()
{
    for (;;) {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0) {
            // These concern a single call or connection, so the loop goes on; other errors, among
            // them the usual one for an empty queue, end it until the notifier fires again.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!isThisUser(client) || !setNonBlocking(client)) {
            ::close(client);
            continue;
        }
        // Idle connections of another program must not shut a launcher out.
        if (m_clients.size() >= kMaxClients)
            dropOldest();
        Client &c = m_clients[client];
        c.order = ++m_accepted;
        c.notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        connect(c.notifier, &QSocketNotifier::activated, this, [this, client] { read(client); });
        c.timer = new QTimer(this);
        c.timer->setSingleShot(true);
        connect(c.timer, &QTimer::timeout, this, [this, client] { drop(client); });
        c.timer->start(kClientMs);
    }
}

void InstanceServer::read(int fd)
{
    const auto found = m_clients.find(fd);
    if (found == m_clients.end())
        return;
    QByteArray &received = found->second.received;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more for now: the bytes so far stay in the client's entry, and the notifier
        // calls again when more arrive.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0)
            break;
        received.append(buffer, static_cast<int>(got));
        if (received.size() > m_maxLine + 1)
            break;
    }
    // The client has said all it will: one line and nothing after it.
    const QByteArray line = received;
    // The line was copied first because received refers into the map entry that drop() erases. The
    // callback then runs with the connection already closed.
    drop(fd);
    // The first newline must be the last byte: "open\n" has size 5 and its newline at 4, so "open"
    // is passed on; "a\nb" has it at 1, not 2, and is ignored.
    if (line.size() <= m_maxLine + 1 && line.indexOf('\n') == line.size() - 1)
        m_request(line.left(line.size() - 1));
}

// Prefers clients that have sent nothing, and among equals the one accepted first. If client 1 has
// sent bytes while 2 and 3 are silent, 2 goes.
void InstanceServer::dropOldest()
{
    auto oldest = m_clients.end();
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        const bool idle = it->second.received.isEmpty();
        if (oldest == m_clients.end())
            oldest = it;
        else if (idle != oldest->second.received.isEmpty())
            oldest = idle ? it : oldest;
        else if (it->second.order < oldest->second.order)
            oldest = it;
    }
    if (oldest != m_clients.end())
        drop(oldest->first);
}

void InstanceServer::drop(int fd)
{
    const auto found = m_clients.find(fd);
    if (found == m_clients.end())
        return;
    // Dropped from inside their own signals: deleted once those are done.
    found->second.notifier->setEnabled(false);
    found->second.notifier->deleteLater();
    // The timer's and notifier's handlers know the client by descriptor number, which the system
    // may reuse after close(); both are silenced first so that neither acts on a later client.
    found->second.timer->stop();
    found->second.timer->deleteLater();
    ::close(fd);
    m_clients.erase(found);
}
