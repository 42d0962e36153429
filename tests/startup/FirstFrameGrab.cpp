#include "FirstFrameGrab.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

FirstFrameGrab::FirstFrameGrab(QWidget *pWindow, const QString &outDir, int settleMs)
    : QObject(pWindow), m_pWindow(pWindow), m_outDir(outDir), m_settleMs(settleMs)
{
    pWindow->installEventFilter(this);
}

bool FirstFrameGrab::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (!m_bPainted && pWatched == m_pWindow && pEvent->type() == QEvent::Paint) {
        m_bPainted = true;
        // Posted from the paint event: it runs once this paint pass, the
        // children's paints included, has been flushed to the screen, and
        // before any later pass, which waits for the next update request.
        QTimer::singleShot(0, this, [this] {
            grabTo(QStringLiteral("first.png"));
            QTimer::singleShot(m_settleMs, this, &FirstFrameGrab::settle);
        });
    }
    return false;
}

void FirstFrameGrab::grabTo(const QString &name)
{
    // What the screen shows of the window, as the user sees it.
    QScreen *pScreen = m_pWindow->windowHandle()->screen();
    const QImage image = pScreen->grabWindow(m_pWindow->winId()).toImage();
    if (image.isNull() || !image.save(m_outDir + QLatin1Char('/') + name))
        QCoreApplication::exit(3);
}

void FirstFrameGrab::settle()
{
    m_pWindow->repaint();
    QTimer::singleShot(m_settleMs / 4, this, [this] {
        grabTo(QStringLiteral("settled.png"));
        QCoreApplication::quit();
    });
}
