// Leaks 222 bytes in a slot run from the event loop, then quits. Run under
// LeakSanitizer it must be reported: see CMakeLists.txt.

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <cstring>

namespace {

// Keeps the allocation from being optimised away.
char *volatile g_pLast = nullptr;

} // namespace

class Canary : public QObject
{
    Q_OBJECT

public slots:
    void leak()
    {
        char *p = new char[222];
        std::memset(p, 0x5a, 222);
        g_pLast = p;
        g_pLast = nullptr;
        QCoreApplication::quit();
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Canary canary;
    QTimer::singleShot(0, &canary, SLOT(leak()));
    return app.exec();
}

#include "lsan_canary.moc"
