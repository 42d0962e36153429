#ifndef TESTHOVER_H
#define TESTHOVER_H

class QWidget;

// The pointer entering and leaving a widget as the window system reports it,
// without moving a real pointer: what a button's hover picture and a product's
// texts follow.
namespace TestHover {

// Enters at the widget's middle.
void enter(QWidget *widget);
void leave(QWidget *widget);

} // namespace TestHover

#endif // TESTHOVER_H
