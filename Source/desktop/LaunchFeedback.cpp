/*
 * Keeps a busy cursor on the window from begin() until the timer runs out, the window is
 * deactivated or, on X11, a remove message for the current id arrives; each of these leads to
 * end(). The X11 connection is opened when an id is first needed and then kept, and its socket
 * notifier runs readDesktop() from the event loop.
 */
#include "LaunchFeedback.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

#ifdef LAUNCHER_X11_DESKTOP
#include "StartupNotice.h"
#include "X11Desktop.h"
#endif

#ifndef LAUNCHER_X11_DESKTOP
// Where there is no X11 code, the pointer is never null.
class X11Desktop
{
};
#endif

LaunchFeedback::LaunchFeedback(QWidget *window) : QObject(window), m_window(window)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LaunchFeedback::end);
}

LaunchFeedback::~LaunchFeedback() = default;

QByteArray LaunchFeedback::begin(int mostMs)
{
#ifdef Q_OS_MACOS
    // The Dock shows the start there; the pointer stays as it is.
    Q_UNUSED(mostMs);
    return QByteArray();
#endif
    // A second begin() while busy keeps cursor and filter but restarts the time and replaces the
    // id: with 5000 ms begun at 0 and again at 3000, the pointer lasts until 8000 at most.
    if (!m_busy) {
        m_busy = true;
        m_window->setCursor(Qt::BusyCursor);
        m_window->installEventFilter(this);
    }
    m_timer.start(mostMs);
    m_id = makeId();
    return m_id;
}

void LaunchFeedback::end()
{
    m_timer.stop();
    m_id.clear();
    if (!m_busy)
        return;
    m_busy = false;
    m_window->removeEventFilter(this);
    m_window->unsetCursor();
}

bool LaunchFeedback::eventFilter(QObject *watched, QEvent *event)
{
    // Another window has taken the focus: the product's, or the browser's.
    if (watched == m_window && event->type() == QEvent::WindowDeactivate)
        end();
    return QObject::eventFilter(watched, event);
}

QByteArray LaunchFeedback::makeId()
{
#ifdef LAUNCHER_X11_DESKTOP
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QByteArray();
    // A connection that failed is kept as well, so later clicks do not try again and get an empty
    // id from the check below.
    if (!m_desktop) {
        m_desktop = std::make_unique<X11Desktop>(qgetenv("DISPLAY").constData());
        if (!m_desktop->isConnected())
            return QByteArray();
        m_desktop->watchStartupMessages();
        m_notifier = new QSocketNotifier(m_desktop->fileDescriptor(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LaunchFeedback::readDesktop);
    }
    if (!m_desktop->isConnected())
        return QByteArray();
    const std::string id =
        StartupNotice::makeId("Launcher", static_cast<long>(QCoreApplication::applicationPid()),
                              X11Desktop::hostName(), ++m_sequence, m_desktop->serverTime());
    return QByteArray(id.data(), static_cast<int>(id.size()));
#else
    return QByteArray();
#endif
}

void LaunchFeedback::readDesktop()
{
#ifdef LAUNCHER_X11_DESKTOP
    // A copy, because end() clears m_id while the loop is still going through the messages.
    const std::string id = m_id.toStdString();
    for (const std::string &message : m_desktop->takeStartupMessages()) {
        if (m_busy && !id.empty() && StartupNotice::isRemoveOf(message, id))
            end();
    }
#endif
}
