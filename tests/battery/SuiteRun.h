#ifndef SUITERUN_H
#define SUITERUN_H

// What the battery and the memory check share: a complete suite folder to
// start from, a record of a folder's contents, and one run of the real
// launcher on an X display, from start to a clean close.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

namespace suiterun {

// The title that the good suite's configuration gives the window.
QString goodTitle();

// The twelve picture names under images/, without ".png".
QStringList pictureNames();

// The size and the one colour of each picture of the good suite.
QSize pictureSize(const QString &name);
unsigned pictureColour(const QString &name);

// A PNG of the given size in one colour.
QByteArray pngBytes(QSize size, unsigned rgb);

bool writeFile(const QString &path, const QByteArray &bytes);

// Lays out a complete, working suite folder in dir (made if missing): the
// launcher and its library, ProductConfig.xml and every picture.
bool layOutGoodSuite(const QString &dir, QString *pWhy, const QString &title = goodTitle());

// Copies a folder tree (files, directories, symbolic links as links).
bool copyTree(const QString &from, const QString &to, QString *pWhy);

// One line per entry under root, root itself included, sorted: path, type,
// size, mode, modification time, and the SHA-256 of each regular file or the
// target of each link. FIFOs and devices are never opened.
QStringList snapshot(const QString &root);

// The lines that differ between two snapshots, for a failure message.
QString snapshotDifference(const QStringList &before, const QStringList &after);

// One run of a launcher: started, its window found, closed as a window
// manager's close button would, and waited for. Every wait is bounded; the
// destructor ends whatever is still running.
class LauncherRun
{
public:
    explicit LauncherRun(const QString &display);
    ~LauncherRun();
    LauncherRun(const LauncherRun &) = delete;
    LauncherRun &operator=(const LauncherRun &) = delete;

    bool start(const QString &program, const QStringList &arguments, const QString &workingDir,
               const QProcessEnvironment &environment, int timeoutMs, QString *pWhy);

    // Waits for the launcher's mapped windows (xdotool search --sync), and
    // gives their ids; fails if the launcher ends first or none appears.
    bool waitForWindows(int timeoutMs, QStringList *pWindows, QString *pWhy);

    QString title(const QString &window) const;
    QSize size(const QString &window) const;
    // A screenshot of the window, one pixel per device pixel; null if none.
    QImage grab(const QString &window) const;

    // Sends WM_DELETE_WINDOW and waits for the launcher to end.
    bool closeAndWait(const QString &window, int timeoutMs, QString *pWhy);

    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    QString m_display;
    QProcess m_process;
};

// Environment for a launcher on display: the test's own, with DISPLAY and
// the X11 platform, and the locale variables replaced by LANG=lang (none at
// all for a null lang).
QProcessEnvironment launcherEnvironment(const QString &display, const QString &lang);

} // namespace suiterun

#endif // SUITERUN_H
