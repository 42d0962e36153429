#ifndef KWINSERVER_H
#define KWINSERVER_H

#include "SessionBus.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

// A private KWin (Debian's kwin_wayland --virtual) for one test program, with
// its own runtime folder and session bus, read through its scripting
// interface: which window is active, which asks for attention. Debian's
// binary carries a file capability that a container refuses to run, so a
// plain copy runs (named as KWin's own platform plugin wants it).
class KWinServer
{
public:
    KWinServer() = default;
    ~KWinServer();
    KWinServer(const KWinServer &) = delete;
    KWinServer &operator=(const KWinServer &) = delete;

    // Starts the bus and KWin and waits until KWin takes clients and answers
    // on the bus. On failure returns false and says why in *pError.
    bool start(QString *pError = nullptr);
    void stop();

    // The environment a client of this compositor needs, over base.
    QProcessEnvironment clientEnvironment(const QProcessEnvironment &base) const;

    // The pid of the active window's process; 0 for none or on failure.
    qint64 activePid();
    // Whether the window of pid asks for the user's attention.
    bool demandsAttention(qint64 pid);

private:
    // Runs expression in KWin's scripting and returns what it printed.
    QByteArray evaluate(const QByteArray &expression);

    std::unique_ptr<QTemporaryDir> m_dir;
    SessionBus m_bus;
    QProcess m_kwin;
    QByteArray m_output;
    int m_scripts = 0;
};

#endif // KWINSERVER_H
