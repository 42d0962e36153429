#include "XvfbServer.h"

#include <QtTest>

#include <X11/Xlib.h>

// The private X server that the end-to-end tests start their launchers on.
class tst_XvfbServer : public QObject
{
    Q_OBJECT

private slots:
    void acceptsClientsOneAfterAnother();
};

// Each launcher of a test connects after the previous one has gone. A server
// that resets once its last client leaves drops some of those connections.
void tst_XvfbServer::acceptsClientsOneAfterAnother()
{
    XvfbServer server;
    QString why;
    QVERIFY2(server.start(&why), qPrintable(why));
    const QByteArray name = server.display().toLatin1();
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        Display *display = XOpenDisplay(name.constData());
        if (!display) {
            ++refused;
            continue;
        }
        XCloseDisplay(display);
    }
    QCOMPARE(refused, 0);
}

QTEST_GUILESS_MAIN(tst_XvfbServer)
#include "tst_xvfbserver.moc"
