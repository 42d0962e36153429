#ifndef QUITAFTERFIRSTPAINT_H
#define QUITAFTERFIRSTPAINT_H

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

// Ends the event loop right after a widget's first paint. The quit is posted
// from the paint event, so it runs only once that paint pass (the children's
// paints included) has been handled and flushed to the screen.
class QuitAfterFirstPaint : public QObject
{
public:
    explicit QuitAfterFirstPaint(QWidget *pWidget) : QObject(pWidget)
    {
        pWidget->installEventFilter(this);
    }

    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (!m_bPainted && pWatched == parent() && pEvent->type() == QEvent::Paint) {
            m_bPainted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_bPainted = false;
};

#endif // QUITAFTERFIRSTPAINT_H
