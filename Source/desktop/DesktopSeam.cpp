#include "DesktopSeam.h"

#ifdef LAUNCHER_X11_DESKTOP
#include "X11Seam.h"
#endif

#include <QGuiApplication>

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

void DesktopSeam::activate(QWidget *, const QByteArray &)
{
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
    return std::make_unique<DesktopSeam>();
}
