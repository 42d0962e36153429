#ifndef INSTANCESERVER_H
#define INSTANCESERVER_H

#include <QByteArray>
#include <QObject>

#include <functional>
#include <map>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// Serves the listening local socket of the first launcher of a suite folder:
// each client, of this user only, may send one line; that line, and nothing
// else, is handed on. A client that sends more, something longer, or nothing
// for a while is dropped, and so is the oldest when too many are connected:
// a new one is always heard. Never blocks.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    // Takes over fd, a socket listening at path; request gets each line,
    // without its line feed, at most maxLine bytes.
    InstanceServer(int fd, const QByteArray &path, int maxLine,
                   std::function<void(const QByteArray &)> request, QObject *parent);
    // Closes every socket and removes the name, unless another launcher's
    // socket has taken it since.
    ~InstanceServer() override;

private:
    struct Client
    {
        QSocketNotifier *notifier;
        QTimer *timer;
        QByteArray received;
        // Accepted after every client with a lower one.
        unsigned long long order;
    };

    void accept();
    void read(int fd);
    void drop(int fd);
    // Makes room for a new client: the one that has waited longest without
    // sending anything goes, else the one accepted first.
    void dropOldest();

    int m_fd;
    QByteArray m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_maxLine;
    std::function<void(const QByteArray &)> m_request;
    QSocketNotifier *m_notifier;
    std::map<int, Client> m_clients;
    unsigned long long m_accepted = 0;
};

#endif // INSTANCESERVER_H
