/*
 * Paints the launcher's window in named states and saves the pictures as PNG files. A state's name
 * is also its instruction: the part before the first hyphen is the action, the rest names the
 * button. renderAll makes the folder and calls render for each name; render builds a new window,
 * applies the action, lets Qt handle pending events and grabs the pixels. The new window keeps one
 * state's hover or focus from leaking into the next.
 */
#include "Renderer.h"

#include "LauncherView.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>

namespace {

// The buttons by the name a state gives them.
QImageButton *button(MainWindow &w, const QString &name)
{
    if (name == QLatin1String("dvd"))
        return w.pbtnDVD;
    if (name == QLatin1String("video"))
        return w.pbtnVideo;
    if (name == QLatin1String("homepage"))
        return w.pbtnHome;
    if (name == QLatin1String("purchase"))
        return w.pbtnOrder;
    return nullptr;
}

} // namespace

QStringList Renderer::states()
{
    return {QStringLiteral("start"),
            QStringLiteral("hover-dvd"),
            QStringLiteral("hover-video"),
            QStringLiteral("pressed-homepage"),
            QStringLiteral("pressed-purchase"),
            QStringLiteral("pressed-dvd"),
            QStringLiteral("pressed-video"),
            QStringLiteral("disabled-video"),
            QStringLiteral("focus-dvd"),
            QStringLiteral("focus-video")};
}

QImage Renderer::render(const QByteArray &folder, const QString &state,
                        const QStringList &languages)
{
    if (!states().contains(state))
        return QImage();
    LauncherView view(folder, languages);
    MainWindow &w = view.window();
    w.show();
    const QString action = state.section(QLatin1Char('-'), 0, 0);
    // For "start" there is nothing after a hyphen and target is null, which does no harm because
    // none of the actions below matches. A new state with an action needs a button name that
    // button() knows.
    QImageButton *target = button(w, state.section(QLatin1Char('-'), 1));
    if (action == QLatin1String("hover")) {
        LauncherView::enter(target);
    } else if (action == QLatin1String("pressed")) {
        // The mouse is over the button it holds down.
        LauncherView::enter(target);
        target->setDown(true);
    } else if (action == QLatin1String("disabled")) {
        target->setEnabled(false);
    } else if (action == QLatin1String("focus")) {
        // Reached with Tab: only an active window's button has the focus.
        w.activateWindow();
        QDeadlineTimer deadline(5000);
        // Activation arrives as an event, so events are handled in turns of up to 50 ms until it
        // comes or 5 seconds have passed; after that the picture is taken regardless.
        while (!w.isActiveWindow() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        target->setFocus(Qt::TabFocusReason);
    }
    QApplication::processEvents();
    QImage image = w.grab().toImage();
    w.hide();
    return image;
}

QStringList Renderer::renderAll(const QByteArray &folder, const QString &dir, QString *pWhy,
                                const QStringList &languages)
{
    QStringList written;
    if (!QDir().mkpath(dir)) {
        if (pWhy)
            *pWhy = QStringLiteral("cannot make the folder ") + dir;
        return written;
    }
    const qreal scale = qApp->devicePixelRatio();
    const QString suffix =
        scale > 1 ? QStringLiteral("@%1x.png").arg(scale) : QStringLiteral(".png");
    for (const QString &state : states()) {
        const QString file = QDir(dir).filePath(state + suffix);
        const QImage image = render(folder, state, languages);
        if (image.isNull() || !image.save(file, "PNG")) {
            if (pWhy)
                *pWhy = QStringLiteral("cannot write ") + file;
            // Pictures saved before the failure stay on disk and in the returned list.
            return written;
        }
        written << file;
    }
    return written;
}
