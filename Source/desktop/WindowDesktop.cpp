/*
 * Shows a busy pointer over the window while something it started is coming up, and brings the
 * window forward on request. beginStart() sets cursor, event filter and deadline; the timer, the
 * seam's callback and the window's deactivation all lead to endStart(), which undoes them.
 */
#include "WindowDesktop.h"

#include "DesktopSeam.h"

#include <QEvent>
#include <QWidget>

WindowDesktop::WindowDesktop(QWidget *window) : QObject(window), m_window(window)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WindowDesktop::endStart);
}

WindowDesktop::~WindowDesktop() = default;

DesktopSeam &WindowDesktop::seam()
{
    if (!m_seam) {
        m_seam = DesktopSeam::forThisDesktop([this](const QByteArray &id) {
            if (m_busy && !id.isEmpty() && id == m_id)
                endStart();
        });
    }
    return *m_seam;
}

void WindowDesktop::bringForward(const QByteArray &startupId, const QByteArray &token)
{
    // show() alone leaves a minimised window minimised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    seam().activate(m_window, startupId, token);
}

void WindowDesktop::requestToken(std::function<void(const QByteArray &)> ready)
{
    seam().requestToken(m_window, std::move(ready));
}

QByteArray WindowDesktop::beginStart(int mostMs)
{
    if (!seam().showsBusyPointer())
        return QByteArray();
    // A second start while busy keeps the cursor and filter but restarts the deadline and replaces
    // m_id, so the end of the earlier start no longer matches in the seam's callback.
    if (!m_busy) {
        m_busy = true;
        m_window->setCursor(Qt::BusyCursor);
        m_window->installEventFilter(this);
    }
    m_timer.start(mostMs);
    m_id = seam().newStartId();
    return m_id;
}

void WindowDesktop::endStart()
{
    // Several signals may end the same start; a repeated call finds m_busy false and leaves the
    // cursor alone.
    m_timer.stop();
    m_id.clear();
    if (!m_busy)
        return;
    m_busy = false;
    m_window->removeEventFilter(this);
    m_window->unsetCursor();
}

bool WindowDesktop::eventFilter(QObject *watched, QEvent *event)
{
    // Another window has taken the focus: the product's, or the browser's.
    if (watched == m_window && event->type() == QEvent::WindowDeactivate)
        endStart();
    return QObject::eventFilter(watched, event);
}
