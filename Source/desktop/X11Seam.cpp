#include "X11Seam.h"

#include "X11Desktop.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

X11Seam::X11Seam(std::function<void(const QByteArray &)> startEnded)
    : m_startEnded(std::move(startEnded))
{
}

X11Seam::~X11Seam() = default;

bool X11Seam::watch()
{
    // Another client may have had the connection killed: the next click
    // opens a new one.
    if (m_desktop && m_desktop->isLost())
        forget();
    if (!m_desktop) {
        m_desktop = std::make_unique<X11Desktop>(qgetenv("DISPLAY").constData());
        if (!m_desktop->isConnected())
            return false;
        m_desktop->watchStartupMessages();
        m_notifier = new QSocketNotifier(m_desktop->fileDescriptor(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &X11Seam::readDesktop);
    }
    return m_desktop->isConnected();
}

QByteArray X11Seam::newStartId()
{
    if (!watch())
        return QByteArray();
    const std::string id = m_desktop->newStartupId("Launcher", ++m_sequence);
    m_lastId = QByteArray(id.data(), static_cast<int>(id.size()));
    return m_lastId;
}

void X11Seam::readDesktop()
{
    if (!m_desktop)
        return;
    const bool ended = m_desktop->sawStartupEnd(m_lastId.toStdString());
    // A lost connection says nothing more, and its descriptor stays readable
    // for ever: what it watched for ends with it.
    if (ended || m_desktop->isLost()) {
        if (m_desktop->isLost())
            forget();
        m_startEnded(m_lastId);
        return;
    }
    if (m_desktop->hasMoreToRead())
        QTimer::singleShot(0, this, &X11Seam::readDesktop);
}

void X11Seam::forget()
{
    // Possibly from inside the notifier's own signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_desktop.reset();
}

void X11Seam::activate(QWidget *window, const QByteArray &startupId, const QByteArray &)
{
    window->activateWindow();
    // A window manager may hold back a program that activates itself unasked;
    // this comes from the user starting the launcher again, so it is asked as
    // a pager asks, with the time of that start.
    X11Desktop desktop;
    if (desktop.isConnected())
        desktop.activateForStart(static_cast<X11Desktop::Window>(window->winId()),
                                 startupId.toStdString());
}
