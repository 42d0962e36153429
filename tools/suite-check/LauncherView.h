#ifndef LAUNCHERVIEW_H
#define LAUNCHERVIEW_H

#include <QByteArray>
#include <QStringList>

#include <memory>

class MainWindow;
class QImageButton;

// The launcher's real window, made for a suite folder as the launcher makes
// it at start-up, for checks to measure and for pictures to be taken of it.
// Needs a QApplication.
class LauncherView
{
public:
    // folder: the suite folder's path, UTF-8, as the launcher would find it.
    // languages: the user's, best first; none shows ProductConfig.xml with
    // the captions as written.
    explicit LauncherView(const QByteArray &folder, const QStringList &languages = QStringList());
    ~LauncherView();
    LauncherView(const LauncherView &) = delete;
    LauncherView &operator=(const LauncherView &) = delete;

    MainWindow &window() { return *m_window; }
    const MainWindow &window() const { return *m_window; }

    // The mouse entering or leaving a button, as the window system reports it.
    static void enter(QImageButton *button);
    static void leave(QImageButton *button);

private:
    std::unique_ptr<MainWindow> m_window;
};

#endif // LAUNCHERVIEW_H
