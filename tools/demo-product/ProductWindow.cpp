#include "ProductWindow.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#ifdef Q_OS_LINUX
#include "X11Desktop.h"
#endif

ProductWindow::ProductWindow(const QString &productName, QWidget *parent)
    : QWidget(parent), m_status(new QLabel(this))
{
    setWindowTitle(productName);
    setFixedSize(400, 200);

    // Plain text: a product name is never markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setText(tr("%1 is running").arg(productName));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    QFont font = m_status->font();
    font.setPointSize(20);
    font.setBold(true);
    m_status->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
}

void ProductWindow::comeForward(const QString &token, const QString &startupId)
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
#ifdef Q_OS_LINUX
    const QString platform = QGuiApplication::platformName();
    // Qt's xdg-shell integration hands this token to the compositor with the
    // next activation (Qt 6.4; Qt 5.15 has no xdg-activation at all).
    if (platform == QLatin1String("wayland") && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    // Qt takes the startup id only when it starts; the window manager wants
    // the time of the user's click, which the id carries.
    if (platform == QLatin1String("xcb") && !startupId.isEmpty()) {
        X11Desktop desktop;
        if (desktop.isConnected()) {
            desktop.activateForStart(static_cast<X11Desktop::Window>(winId()),
                                     startupId.toStdString());
            return;
        }
    }
#else
    Q_UNUSED(token);
    Q_UNUSED(startupId);
#endif
    activateWindow();
}
