#include "WaylandSeam.h"

#include "WaylandActivation.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

// How long a click waits for the compositor's token before the program
// starts without one; it answers in one round trip.
const int kTokenMs = 500;
// How long the window may take to become active before it asks for the
// user's attention instead.
const int kActivateMs = 1000;

} // namespace

WaylandSeam::WaylandSeam() : m_activation(std::make_unique<WaylandActivation>())
{
    m_alert.setSingleShot(true);
    connect(&m_alert, &QTimer::timeout, this, &WaylandSeam::alertUnlessActive);
}

WaylandSeam::~WaylandSeam() = default;

void WaylandSeam::requestToken(QWidget *window, std::function<void(const QByteArray &)> ready)
{
    m_activation->requestToken(window->windowHandle(), kTokenMs, std::move(ready));
}

void WaylandSeam::activate(QWidget *window, const QByteArray &startupId, const QByteArray &token)
{
    m_activated = window;
    m_alert.start(kActivateMs);
    // The protocol takes a startup-notification id as a token too.
    const QByteArray given = token.isEmpty() ? startupId : token;
    m_ownToken = given.isEmpty();
    if (m_ownToken)
        activateWithOwnToken();
    else
        m_activation->activate(window->windowHandle(), given);
}

void WaylandSeam::activateWithOwnToken()
{
    QPointer<QWidget> guarded(m_activated);
    m_activation->requestToken(guarded->windowHandle(), kTokenMs,
                               [this, guarded](const QByteArray &own) {
                                   if (guarded)
                                       m_activation->activate(guarded->windowHandle(), own);
                               });
}

void WaylandSeam::alertUnlessActive()
{
    if (!m_activated || m_activated->isActiveWindow())
        return;
    // The compositor refused: the taskbar shows that the window asks for
    // attention, and with a token of the launcher's own the compositor may
    // still activate it or mark it so.
    QApplication::alert(m_activated);
    if (!m_ownToken) {
        m_ownToken = true;
        activateWithOwnToken();
    }
}
