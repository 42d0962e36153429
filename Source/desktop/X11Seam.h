#ifndef X11SEAM_H
#define X11SEAM_H

#include "DesktopSeam.h"

#include <QObject>

class QSocketNotifier;
class X11Desktop;

// The desktop seam on X11: startup notification on the root window, and
// activation as a pager asks for it, on a connection of its own.
class X11Seam : public QObject, public DesktopSeam
{
    Q_OBJECT

public:
    explicit X11Seam(std::function<void(const QByteArray &id)> startEnded);
    ~X11Seam() override;

    QByteArray newStartId() override;
    void activate(QWidget *window, const QByteArray &startupId, const QByteArray &token) override;

private:
    // The connection that watches for the ends of starts, made at the first click.
    bool watch();
    void readDesktop();
    // Closes the connection and stops watching it.
    void forget();

    std::function<void(const QByteArray &)> m_startEnded;
    std::unique_ptr<X11Desktop> m_desktop;
    QSocketNotifier *m_notifier = nullptr;
    unsigned m_sequence = 0;
    QByteArray m_lastId;
};

#endif // X11SEAM_H
