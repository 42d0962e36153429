#include "SuiteInstance.h"

#include "InstanceServer.h"
#include "MainWindow.h"
#include "RegularFile.h"
#include "StartupNotice.h"

#include <QCryptographicHash>
#include <QFile>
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

// A request is this line, then, each after a space and each at most once, a
// startup-notification id and an activation token after kTokenMark.
const QByteArray kRequest = QByteArrayLiteral("SuiteLauncher/1 raise");
const QByteArray kTokenMark = QByteArrayLiteral("token=");
// Anything longer is not a request: room for both at their longest.
const int kMaxRequest =
    static_cast<int>(kRequest.size() + kTokenMark.size()) + 2 + 2 * StartupNotice::kMaxIdBytes;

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

#ifndef Q_OS_MACOS
// A folder that only this user may enter, as a runtime folder must be.
bool isPrivateFolder(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// An absolute path from the environment; relative ones depend on where the
// launcher was started, and the XDG rules do not allow them.
QByteArray absoluteVariable(const char *name)
{
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? value : QByteArray();
}
#endif

// The user's runtime folder. Decided here, quietly: Qt's own lookup warns on
// standard error where the variable is unset or the folder's mode is wrong.
QByteArray chooseRuntimeFolder()
{
#ifdef Q_OS_MACOS
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
#else
    struct stat st;
    const QByteArray given = absoluteVariable("XDG_RUNTIME_DIR");
    if (!given.isEmpty() && ::stat(given.constData(), &st) == 0 && isPrivateFolder(st))
        return given;
    // Else one of the user's own in the temporary folder, where Qt makes its
    // own too; one that someone else made there, or a link, will not do.
    QByteArray temp = absoluteVariable("TMPDIR");
    if (temp.isEmpty())
        temp = "/tmp";
    const QByteArray own = temp + "/runtime-" + QByteArray::number(qulonglong(::getuid()));
    ::mkdir(own.constData(), 0700);
    if (::lstat(own.constData(), &st) == 0 && isPrivateFolder(st))
        return own;
    return QByteArray();
#endif
}

} // namespace

SuiteInstance::SuiteInstance(const QByteArray &suiteDir)
{
    const QByteArray id = qgetenv("DESKTOP_STARTUP_ID");
    if (StartupNotice::isUsableId(id.toStdString()))
        m_startupId = id;
    // Wayland's activation token, when the desktop gave one: usable as
    // widely as an id, and checked as one.
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (StartupNotice::isUsableId(token.toStdString()))
        m_token = token;

    m_runtime = chooseRuntimeFolder();
    const QByteArray &runtime = m_runtime;
    // The whole canonical path as bytes: any name the file system allows.
    const std::string folder = RegularFile::realPath(suiteDir.constData());
    if (runtime.isEmpty() || folder.empty())
        return;
    // Short enough for a socket path in any runtime folder of a usual length.
    const QByteArray hash = QCryptographicHash::hash(QByteArray(folder.data(), int(folder.size())),
                                                     QCryptographicHash::Sha256);
    const QByteArray path = runtime + "/launcher-" + hash.left(12).toHex();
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
    if (!m_token.isEmpty())
        request += ' ' + kTokenMark + m_token;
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
    if (line != kRequest && !line.startsWith(kRequest + ' '))
        return;
    QByteArray id;
    QByteArray token;
    const QList<QByteArray> words = line.mid(kRequest.size() + 1).split(' ');
    if (line != kRequest) {
        // An id comes first; either may be missing, neither may come twice,
        // and nothing else may come.
        for (int i = 0; i < words.size(); ++i) {
            const bool isToken = words[i].startsWith(kTokenMark);
            QByteArray &field = isToken ? token : id;
            const QByteArray value = isToken ? words[i].mid(kTokenMark.size()) : words[i];
            if (!field.isEmpty() || (!isToken && i > 0) ||
                !StartupNotice::isUsableId(value.toStdString()))
                return;
            field = value;
        }
    }
    window->bringForward(id, token);
}
