/*
 * Builds enter and leave events by hand and sends them synchronously, so the widget has handled
 * them by the time either function returns.
 */
#include "TestHover.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>

namespace TestHover {

void enter(QWidget *widget)
{
    const QPoint local = widget->rect().center();
    QEnterEvent event(local, widget->mapTo(widget->window(), local), widget->mapToGlobal(local));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace TestHover
