/*
 * Builds the launcher's real window for a given folder and languages, and sends its buttons the
 * events of a mouse pointer coming and going.
 */
#include "LauncherView.h"

#include "Log.h"
#include "MainWindow.h"
#include "QImageButton.h"
#include "strconv.h"

#include <QCoreApplication>
#include <QEnterEvent>

LauncherView::LauncherView(const QByteArray &folder, const QStringList &languages)
{
    wchar_t szPath[strconv::kBufferSize] = {0};
    strconv::utf8ToWide(folder.constData(), szPath, strconv::kBufferSize);
    // Must come before the window is made, since its constructor is not given the folder.
    SetAppPath(szPath);
    m_window.reset(new MainWindow(nullptr, languages));
}

LauncherView::~LauncherView() = default;

void LauncherView::enter(QImageButton *button)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 enter events carry positions; the button's centre serves.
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
