// A product that uses the activation token it was started with, as a Wayland
// program should: once its window has been drawn (sway takes an activation
// only for a window it shows), it asks to be activated; Qt 6 hands the
// compositor the token from XDG_ACTIVATION_TOKEN.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class TokenWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_asked)
            return;
        m_asked = true;
        QTimer::singleShot(0, this, [this] { activateWindow(); });
    }

private:
    bool m_asked = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TokenWindow window;
    window.resize(200, 100);
    window.show();
    return app.exec();
}
