#include "X11Desktop.h"
#include "XvfbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <X11/Xlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// This process's resident memory, in KiB.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Another client of the display, sending startup messages' pieces as any
// client may: from whatever window it names.
class Sender
{
public:
    explicit Sender(const QString &display)
        : m_display(XOpenDisplay(QFile::encodeName(display).constData()))
    {
        if (m_display) {
            m_begin = XInternAtom(m_display, "_NET_STARTUP_INFO_BEGIN", False);
            m_more = XInternAtom(m_display, "_NET_STARTUP_INFO", False);
        }
    }
    ~Sender()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isConnected() const { return m_display != nullptr; }

    // One piece of at most 20 bytes, padded with NULs; a message ends with
    // the first piece that holds a NUL.
    void piece(unsigned long window, bool begins, const QByteArray &bytes)
    {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = begins ? m_begin : m_more;
        event.xclient.format = 8;
        std::memcpy(event.xclient.data.b, bytes.constData(), std::size_t(qMin(20, bytes.size())));
        XSendEvent(m_display, DefaultRootWindow(m_display), False, PropertyChangeMask, &event);
    }
    void sync() { XSync(m_display, False); }

private:
    Display *m_display;
    Atom m_begin = 0;
    Atom m_more = 0;
};

} // namespace

class tst_X11Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unfinishedMessagesAreBounded();
    void staleUnfinishedMessageIsDropped();

private:
    // Reads all that has come, as a watching launcher would.
    std::vector<std::string> drain(X11Desktop &desktop);

    XvfbServer m_xvfb;
};

void tst_X11Desktop::initTestCase()
{
    QString why;
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
}

std::vector<std::string> tst_X11Desktop::drain(X11Desktop &desktop)
{
    std::vector<std::string> all;
    desktop.sync();
    do {
        for (std::string &message : desktop.takeStartupMessages())
            all.push_back(std::move(message));
    } while (desktop.hasMoreToRead());
    return all;
}

// Unfinished messages from 300,000 senders cost the watcher next to nothing,
// and a message sent after them still arrives whole.
void tst_X11Desktop::unfinishedMessagesAreBounded()
{
    X11Desktop desktop(QFile::encodeName(m_xvfb.display()).constData());
    QVERIFY(desktop.isConnected());
    desktop.watchStartupMessages();
    Sender sender(m_xvfb.display());
    QVERIFY(sender.isConnected());
    drain(desktop);

    const long before = residentKiB();
    QVERIFY(before > 0);
    for (unsigned long window = 1; window <= 300000; ++window) {
        sender.piece(0x7000000 + window, true, "new: ID=unfinished__");
        if (window % 10000 == 0) {
            sender.sync();
            QVERIFY(drain(desktop).empty());
        }
    }
    sender.sync();
    QVERIFY(drain(desktop).empty());
    const long grown = residentKiB() - before;
    QVERIFY2(grown < 4 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));

    sender.piece(0x6000001, true, "remove: ID=last_TIME");
    sender.piece(0x6000001, false, QByteArray("1", 2));
    sender.sync();
    QCOMPARE(drain(desktop), std::vector<std::string>{"remove: ID=last_TIME1"});
}

// A message whose end comes long after its beginning is not taken for one:
// its beginning was dropped in between.
void tst_X11Desktop::staleUnfinishedMessageIsDropped()
{
    X11Desktop desktop(QFile::encodeName(m_xvfb.display()).constData());
    QVERIFY(desktop.isConnected());
    desktop.watchStartupMessages();
    Sender sender(m_xvfb.display());
    QVERIFY(sender.isConnected());

    sender.piece(0x6000002, true, "remove: ID=slow_TIME");
    sender.sync();
    QVERIFY(drain(desktop).empty());
    std::this_thread::sleep_for(std::chrono::seconds(6));
    sender.piece(0x6000002, false, QByteArray("1", 2));
    sender.piece(0x6000003, true, QByteArray("remove: ID=quick", 17));
    sender.sync();
    QCOMPARE(drain(desktop), std::vector<std::string>{"remove: ID=quick"});
}

QTEST_GUILESS_MAIN(tst_X11Desktop)
#include "tst_x11desktop.moc"
