#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Debian's openbox on a test's X display, as a desktop has a window manager:
// it frames, places, focuses and activates windows. It reads a small
// configuration of its own and never the user's, and stays out of any
// session manager.
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Starts it on display and waits until it manages the screen
    // (_NET_SUPPORTING_WM_CHECK) and has framed a window mapped since. On failure returns false and
    // says why in *pError, quoting what it said.
    bool start(const QString &display, QString *pError = nullptr);
    void stop();

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    bool writeConfig() const;
    QString output() const;
    bool managesWindows(const QString &display) const;

    QTemporaryDir m_home;
    QProcess m_process;
};

#endif // WINDOWMANAGER_H
