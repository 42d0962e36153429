#include "LauncherView.h"

#include "Log.h"
#include "MainWindow.h"
#include "QImageButton.h"
#include "strconv.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

// The button's caption offset is its own business; this reads it without
// copying the launcher's numbers.
struct ButtonOffsets : QImageButton
{
    static int QImageButton::*x() { return &ButtonOffsets::xOffset; }
    static int QImageButton::*y() { return &ButtonOffsets::yOffset; }
};

} // namespace

LauncherView::LauncherView(const QByteArray &folder)
{
    wchar_t szPath[strconv::kBufferSize] = {0};
    strconv::utf8ToWide(folder.constData(), szPath, strconv::kBufferSize);
    SetAppPath(szPath);
    m_window.reset(new MainWindow(nullptr));
}

LauncherView::~LauncherView() = default;

QString LauncherView::homePage() const
{
    return m_window->m_strHomePage;
}

QString LauncherView::orderPage() const
{
    return m_window->m_strOrderPage;
}

QByteArray LauncherView::dvdBundle() const
{
    if (m_window->m_strDVDProductName.isEmpty())
        return QByteArray();
    return m_window->bundlePath(m_window->m_strDVDProductName);
}

QByteArray LauncherView::videoBundle() const
{
    if (m_window->m_strVideoProductName.isEmpty())
        return QByteArray();
    return m_window->bundlePath(m_window->m_strVideoProductName);
}

void LauncherView::enter(QImageButton *button)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QPointF local(button->width() / 2.0, button->height() / 2.0);
    QEnterEvent event(local, local, button->mapToGlobal(local));
#else
    QEvent event(QEvent::Enter);
#endif
    QCoreApplication::sendEvent(button, &event);
}

void LauncherView::leave(QImageButton *button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(button, &event);
}

QPoint LauncherView::textOffset(const QImageButton *button)
{
    return QPoint(button->*ButtonOffsets::x(), button->*ButtonOffsets::y());
}
