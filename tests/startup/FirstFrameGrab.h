#ifndef FIRSTFRAMEGRAB_H
#define FIRSTFRAMEGRAB_H

#include <QObject>
#include <QString>

class QWidget;

// Writes two screenshots of a window into a folder: first.png, taken right
// after the window's first paint pass has been handed to the screen, and
// settled.png, taken after the window has run for settleMs more and been
// repainted whole. Then ends the event loop. What the user sees first must
// already be the finished window: the two pictures are compared.
class FirstFrameGrab : public QObject
{
public:
    FirstFrameGrab(QWidget *pWindow, const QString &outDir, int settleMs);

    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void grabTo(const QString &name);
    void settle();

    QWidget *m_pWindow;
    QString m_outDir;
    int m_settleMs;
    bool m_bPainted = false;
};

#endif // FIRSTFRAMEGRAB_H
