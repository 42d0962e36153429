#include "SuiteInstance.h"

#include "MainWindow.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

// A request is this line, or this, a space and a startup-notification id.
const QByteArray kRequest = QByteArrayLiteral("SuiteLauncher/1 raise");
const int kMaxStartupId = 200;
// Anything longer is not a request.
const int kMaxRequest = 256;

// A local connect succeeds or fails at once; it waits only for a launcher
// that has stopped taking connections.
const int kConnectMs = 1000;
// A client that sends no request in this time is dropped, and no more than
// this many are served at a time.
const int kClientMs = 5000;
const int kMaxClients = 8;

// Unix socket paths are limited to 104 bytes (macOS) or 108 (Linux), with the
// terminating zero; Qt binds in a temporary folder beside the name first,
// whose name is 7 bytes longer, and renames.
const int kMaxSocketPath = 103 - 7 - 2;

void drop(QLocalSocket *client)
{
    client->abort();
    client->deleteLater();
}

} // namespace

SuiteInstance::SuiteInstance(const QByteArray &suiteDir)
{
    const QByteArray id = qgetenv("DESKTOP_STARTUP_ID");
    if (isStartupId(id))
        m_startupId = id;

    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = QFileInfo(QFile::decodeName(suiteDir)).canonicalFilePath();
    if (runtime.isEmpty() || folder.isEmpty())
        return;
    // Short enough for a socket path in any runtime folder of a usual length.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256);
    const QString path =
        runtime + QStringLiteral("/launcher-") + QString::fromLatin1(hash.left(12).toHex());
    if (QFile::encodeName(path).size() <= kMaxSocketPath)
        m_path = path;
}

bool SuiteInstance::isStartupId(const QByteArray &id)
{
    if (id.isEmpty() || id.size() > kMaxStartupId)
        return false;
    for (const char c : id) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

// QLocalSocket's blocking connect needs no event loop for a local socket,
// which connects or is refused at once: the first attempt is made before the
// application object, so that a launcher that hands over never connects to
// the display or loads the platform plugin, and the one that starts pays one
// connect attempt.
SuiteInstance::Attempt SuiteInstance::tryHandOver() const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectMs)) {
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ConnectionRefusedError ||
                       error == QLocalSocket::ServerNotFoundError
                   ? Attempt::NobodyThere
                   : Attempt::NoAnswer;
    }
    QByteArray request = kRequest;
    if (!m_startupId.isEmpty())
        request += ' ' + m_startupId;
    request += '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(kConnectMs) && socket.bytesToWrite() > 0)
        return Attempt::NoAnswer;
    socket.disconnectFromServer();
    return Attempt::HandedOver;
}

bool SuiteInstance::handOver() const
{
    return !m_path.isEmpty() && tryHandOver() == Attempt::HandedOver;
}

bool SuiteInstance::listen(MainWindow *window) const
{
    if (m_path.isEmpty())
        return true;
    // With an access option set, Qt renames its socket over the name rather
    // than failing when the name is taken: whether a launcher answers there
    // is asked first, and a name is removed only when nobody does (a
    // launcher that crashed left it).
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()) {
        switch (tryHandOver()) {
        case Attempt::HandedOver:
            return false;
        case Attempt::NoAnswer:
            return true;
        case Attempt::NobodyThere:
            QLocalServer::removeServer(m_path);
            break;
        }
    }
    // The window owns the server: requests reach it while it exists, and the
    // name goes with it.
    auto *server = new QLocalServer(window);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(kMaxClients);
    if (!server->listen(m_path)) {
        delete server;
        return true;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, window] {
        while (QLocalSocket *client = server->nextPendingConnection()) {
            const auto clients =
                server->findChildren<QLocalSocket *>(QString(), Qt::FindDirectChildrenOnly).size();
            if (clients > kMaxClients) {
                drop(client);
                continue;
            }
            // Qt reads no more than this from the socket until it is read.
            client->setReadBufferSize(kMaxRequest + 1);
            QObject::connect(client, &QLocalSocket::readyRead, client,
                             [client, window] { readRequest(client, window); });
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QTimer::singleShot(kClientMs, client, [client] { drop(client); });
        }
    });
    return true;
}

void SuiteInstance::readRequest(QLocalSocket *client, MainWindow *window)
{
    if (!client->canReadLine()) {
        if (client->bytesAvailable() > kMaxRequest)
            drop(client);
        return;
    }
    QByteArray line = client->readLine(kMaxRequest + 1);
    // One request per connection, and nothing after it.
    const bool alone = client->bytesAvailable() == 0;
    drop(client);
    if (!alone || !line.endsWith('\n'))
        return;
    line.chop(1);
    if (line == kRequest) {
        window->bringForward(QByteArray());
    } else if (line.startsWith(kRequest + ' ')) {
        const QByteArray id = line.mid(kRequest.size() + 1);
        if (isStartupId(id))
            window->bringForward(id);
    }
}
