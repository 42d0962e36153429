/*
 * Picks the seam that matches Qt's platform name, and gives the base behaviour for a platform
 * without one of its own: no token, and plain activation of the window. Qt knows the name only
 * once the QGuiApplication exists, so forThisDesktop() has to be called after that.
 */
#include "DesktopSeam.h"

#ifdef LAUNCHER_X11_DESKTOP
#include "X11Seam.h"
#endif

#ifdef LAUNCHER_WAYLAND_DESKTOP
#include "WaylandSeam.h"
#endif

#include <QGuiApplication>
#include <QWidget>

namespace {

// macOS: the Dock shows a start, and an application's own window comes
// forward when it asks.
class DockSeam : public DesktopSeam
{
public:
    bool showsBusyPointer() const override { return false; }
};

} // namespace

DesktopSeam::~DesktopSeam() = default;

void DesktopSeam::requestToken(QWidget *, std::function<void(const QByteArray &)> ready)
{
    // Runs before requestToken() returns, so a caller must have its state ready beforehand.
    ready(QByteArray());
}

void DesktopSeam::activate(QWidget *window, const QByteArray &, const QByteArray &)
{
    window->activateWindow();
}

std::unique_ptr<DesktopSeam>
DesktopSeam::forThisDesktop(std::function<void(const QByteArray &)> startEnded)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("cocoa"))
        return std::make_unique<DockSeam>();
#ifdef LAUNCHER_X11_DESKTOP
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11Seam>(std::move(startEnded));
#else
    Q_UNUSED(startEnded);
#endif
#ifdef LAUNCHER_WAYLAND_DESKTOP
    // A prefix, because Qt also has names such as wayland-egl.
    if (platform.startsWith(QLatin1String("wayland")))
        return std::make_unique<WaylandSeam>();
#endif
    return std::make_unique<DesktopSeam>();
}
