#include "SuiteInstance.h"

#include "InstanceServer.h"
#include "MainWindow.h"
#include "StartupNotice.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A request is this line, or this, a space and a startup-notification id.
const QByteArray kRequest = QByteArrayLiteral("SuiteLauncher/1 raise");
// Anything longer is not a request.
const int kMaxRequest = 256;

// A local connect succeeds or fails at once, and a short write is buffered at
// once; both wait only for a launcher that has stopped taking connections.
const int kWriteMs = 1000;
const int kBacklog = 8;

bool toAddress(const QByteArray &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

int localSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

} // namespace

SuiteInstance::SuiteInstance(const QByteArray &suiteDir)
{
    const QByteArray id = qgetenv("DESKTOP_STARTUP_ID");
    if (StartupNotice::isUsableId(id.toStdString()))
        m_startupId = id;

    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QFileInfo(QFile::decodeName(suiteDir)).canonicalFilePath();
    if (runtime.isEmpty() || folder.isEmpty())
        return;
    // Short enough for a socket path in any runtime folder of a usual length.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    const QByteArray path = QFile::encodeName(runtime) + "/launcher-" + hash.left(12).toHex();
    sockaddr_un address;
    if (toAddress(path, address))
        m_path = path;
}

// Made before the application object, so that a launcher that hands over
// never connects to the display or loads the platform plugin, and the one
// that starts pays one connect attempt.
SuiteInstance::Attempt SuiteInstance::tryHandOver() const
{
    sockaddr_un address;
    if (!toAddress(m_path, address))
        return Attempt::NobodyThere;
    const int fd = localSocket();
    if (fd < 0)
        return Attempt::NoAnswer;
    // A launcher that has stopped taking connections holds a connect or a
    // write this long at most.
    const timeval most = {kWriteMs / 1000, (kWriteMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &most, sizeof most);
    int connected;
    do {
        connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        const int err = errno;
        ::close(fd);
        return err == ECONNREFUSED || err == ENOENT ? Attempt::NobodyThere : Attempt::NoAnswer;
    }
    QByteArray request = kRequest;
    if (!m_startupId.isEmpty())
        request += ' ' + m_startupId;
    request += '\n';
    ssize_t written;
    do {
        written = ::send(fd, request.constData(), static_cast<std::size_t>(request.size()),
#ifdef MSG_NOSIGNAL
                         MSG_NOSIGNAL
#else
                         0
#endif
        );
    } while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == request.size() ? Attempt::HandedOver : Attempt::NoAnswer;
}

bool SuiteInstance::handOver() const
{
    return !m_path.isEmpty() && tryHandOver() == Attempt::HandedOver;
}

bool SuiteInstance::listen(MainWindow *window) const
{
    sockaddr_un address;
    if (!toAddress(m_path, address))
        return true;
    // A name is taken over only when nobody answers there (a launcher that
    // crashed left it); one that answers has started at the same time.
    struct stat st;
    if (::lstat(m_path.constData(), &st) == 0) {
        switch (tryHandOver()) {
        case Attempt::HandedOver:
            return false;
        case Attempt::NoAnswer:
            return true;
        case Attempt::NobodyThere:
            ::unlink(m_path.constData());
            break;
        }
    }
    const int fd = localSocket();
    if (fd < 0)
        return true;
    // The runtime folder is the user's alone; the socket is too, and the
    // server checks each peer's user besides.
    const mode_t mask = ::umask(0077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::umask(mask);
    if (bound != 0 || ::listen(fd, kBacklog) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        // Another launcher has just taken the name: hand over to it.
        return !(errno == EADDRINUSE && tryHandOver() == Attempt::HandedOver);
    }
    // The window owns the server: requests reach it while it exists, and the
    // name goes with it.
    new InstanceServer(
        fd, m_path, kMaxRequest, [window](const QByteArray &line) { takeRequest(line, window); },
        window);
    return true;
}

void SuiteInstance::takeRequest(const QByteArray &line, MainWindow *window)
{
    if (line == kRequest) {
        window->bringForward(QByteArray());
    } else if (line.startsWith(kRequest + ' ')) {
        const QByteArray id = line.mid(kRequest.size() + 1);
        if (StartupNotice::isUsableId(id.toStdString()))
            window->bringForward(id);
    }
}
