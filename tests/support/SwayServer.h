#ifndef SWAYSERVER_H
#define SWAYSERVER_H

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private headless sway (Debian's) for one test program: a Wayland
// compositor with its own runtime folder, driven from outside through its IPC
// (focus, what the tree says of focus and urgency) and wtype (keys). sway
// refuses to run as root, so as root the compositor, and every client the
// test runs on it, run as the unprivileged user "nobody".
class SwayServer
{
public:
    SwayServer() = default;
    ~SwayServer();
    SwayServer(const SwayServer &) = delete;
    SwayServer &operator=(const SwayServer &) = delete;

    // Starts sway with configLines added to a configuration of its own, and
    // waits until it takes clients and answers on its IPC socket. On failure
    // returns false and says why in *pError.
    bool start(const QStringList &configLines, QString *pError = nullptr);
    void stop();

    // The environment a client of this compositor needs, over base: the
    // runtime folder, WAYLAND_DISPLAY, Qt on Wayland, no X display.
    QProcessEnvironment clientEnvironment(const QProcessEnvironment &base) const;
    // Starts program with arguments as the compositor's user, in env.
    void startClient(QProcess &process, const QString &program, const QStringList &arguments,
                     const QProcessEnvironment &env) const;
    // Makes path (a folder or a file the test made) readable, and writable
    // where writable, by the compositor's user.
    bool share(const QString &path, bool writable = false) const;

    // The window of process pid, as sway's tree has it; empty when none.
    QJsonObject window(qint64 pid) const;
    // Whether the window of pid has the focus, or asks for attention.
    bool isFocused(qint64 pid) const;
    bool isUrgent(qint64 pid) const;
    // Gives the window of pid the focus; whether sway did.
    bool focus(qint64 pid) const;
    // Types keys (wtype's key names, "Tab", "space") into the focused window.
    bool pressKeys(const QStringList &keys) const;
    // Whether sway has handled a client's request that contains text, as
    // libwayland logs it ("xdg_activation_v1@21.activate(\"token\""): a
    // request is logged as sway takes it, so what follows sees it handled.
    bool handled(const QByteArray &text);

    QString runtimeFolder() const { return m_runtime ? m_runtime->path() : QString(); }

private:
    // Runs a program as the compositor's user; its standard output, or a
    // null array when it failed.
    QByteArray run(const QString &program, const QStringList &arguments) const;
    QStringList asUser(const QString &program, const QStringList &arguments) const;

    std::unique_ptr<QTemporaryDir> m_runtime;
    QProcess m_process;
    // A virtual keyboard that stays: the seat keeps a keyboard, so that the
    // clients have one when keys come (Qt 5 drops keys of a keyboard that is
    // new to it).
    QProcess m_keyboard;
    QByteArray m_log;
    QString m_display;
    QString m_ipc;
    bool m_asNobody = false;
};

#endif // SWAYSERVER_H
