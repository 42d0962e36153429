#ifndef WAYLANDSEAM_H
#define WAYLANDSEAM_H

#include "DesktopSeam.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class WaylandActivation;

// The desktop seam on Wayland: activation tokens of xdg-activation-v1 for
// what a click starts, and for coming forward when the launcher is started
// again. The compositor decides; where it does not let the window come
// forward, the window asks for the user's attention instead.
class WaylandSeam : public QObject, public DesktopSeam
{
    Q_OBJECT

public:
    WaylandSeam();
    ~WaylandSeam() override;

    void requestToken(QWidget *window, std::function<void(const QByteArray &)> ready) override;
    void activate(QWidget *window, const QByteArray &startupId, const QByteArray &token) override;

private:
    // Asks for a token for the window to activate itself with, and uses it.
    void activateWithOwnToken();
    // Unless the window has become active, marks it as needing attention.
    void alertUnlessActive();

    std::unique_ptr<WaylandActivation> m_activation;
    QPointer<QWidget> m_activated;
    bool m_ownToken = false;
    QTimer m_alert;
};

#endif // WAYLANDSEAM_H
