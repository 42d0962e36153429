// The floor for the launcher's start-up: a bare Qt window of the launcher's
// size with one label, shown and taken down in the same order, ending right
// after its first paint.

#include "QuitAfterFirstPaint.h"
#include "WindowLayout.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    QWidget *pWindow = new QWidget(nullptr);
    pWindow->setFixedSize(WindowLayout::windowSize());
    QLabel *pLabel = new QLabel(QStringLiteral("Example Media Suite"), pWindow);
    pLabel->move(60, 14);
    pWindow->show();
    new QuitAfterFirstPaint(pWindow);
    const int ret = a.exec();
    delete pWindow;
    return ret;
}
