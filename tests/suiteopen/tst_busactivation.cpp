// suite-open with a product that runs already and shows no X window (as on
// Wayland: no X display at all), on a private session bus: it asks the
// product to come forward (org.freedesktop.Application.Activate under the
// bundle's CFBundleIdentifier) with the activation token and startup id it
// was given, and only if the name is the running product's; otherwise, or
// when the product does not answer in time, it starts nothing and says why.
// The demo product serves the interface and comes forward when asked.
#include "SessionBus.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "TestWait.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace {

const int kWaitMs = TestWait::kDefaultMs;
const QString kKitId = QStringLiteral("org.example.Kit");

// An Info.plist naming the program, and the identifier unless it is null.
QByteArray plist(const QString &program, const QString &identifier)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<plist version=\"1.0\">\n<dict>\n"
                     "\t<key>CFBundleExecutable</key><string>" +
                     program.toUtf8() + "</string>\n";
    if (!identifier.isNull()) {
        QByteArray id = identifier.toHtmlEscaped().toUtf8();
        id.replace("\n", "&#10;");
        xml += "\t<key>CFBundleIdentifier</key><string>" + id + "</string>\n";
    }
    return xml + "</dict>\n</plist>\n";
}

// Whether p has a line to read before it ends.
bool waitForLine(QProcess &p)
{
    return TestWait::until([&] {
               p.waitForReadyRead(100);
               return p.canReadLine() || p.state() == QProcess::NotRunning;
           }) &&
           p.canReadLine();
}

} // namespace

class tst_BusActivation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void activatesTheRunningProduct_data();
    void activatesTheRunningProduct();
    void tokenThatIsNoTextIsLeftOut();
    void impostorIsNotCalled();
    void saysWhyNothingCameForward_data();
    void saysWhyNothingCameForward();
    void silentProductCostsOnlyTheBound();
    void malformedIdentifierIsRefused_data();
    void malformedIdentifierIsRefused();
    void demoProductServesTheInterface();
    void demoProductComesForwardOnX11_data();
    void demoProductComesForwardOnX11();

private:
    struct Run
    {
        int exitCode = -1; // -1: crashed or hung
        QByteArray standardError;
        qint64 ms = 0;
    };
    // suite-open on the bundle, as the launcher runs it.
    Run open(const QString &bundle, const QProcessEnvironment &env) const;
    Run open(const QString &bundle) const { return open(bundle, waylandEnvironment()); }
    // A Wayland session's: no X display, the test's session bus.
    QProcessEnvironment waylandEnvironment() const;

    // <name>.app with its program, a copy of file, and an Info.plist.
    QString makeBundle(const QString &name, const QString &file, const QString &identifier) const;
    QString program(const QString &bundle) const;
    // The demo product in the bundle "Disc Kit.app" with the demo's Info.plist.
    QString makeDemoBundle(const QString &identifier) const;

    // Starts program with arguments (until it says it is ready); its pid, or 0.
    qint64 start(const QString &program, const QStringList &arguments,
                 const QProcessEnvironment &env, bool untilReady = false);
    qint64 startBusProduct(const QString &program, const QStringList &arguments)
    {
        return start(program, arguments, waylandEnvironment(), true);
    }
    // Starts the demo product of bundle without a display, until it has its name.
    qint64 startDemo(const QString &bundle, const QString &identifier);
    // Whether process pid owns name on the test's bus.
    bool owns(const QString &name, qint64 pid);

    QTemporaryDir m_dir;
    SessionBus m_bus;
    std::unique_ptr<QDBusConnection> m_connection;
    std::vector<std::unique_ptr<QProcess>> m_products;
};

void tst_BusActivation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString why;
    QVERIFY2(m_bus.start(&why), qPrintable(why));
    m_connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("test")));
    QVERIFY(m_connection->isConnected());
}

void tst_BusActivation::cleanupTestCase()
{
    m_connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("test"));
    m_bus.stop();
}

void tst_BusActivation::cleanup()
{
    for (auto &p : m_products) {
        p->kill();
        p->waitForFinished(kWaitMs);
    }
    m_products.clear();
}

QProcessEnvironment tst_BusActivation::waylandEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-test"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    return env;
}

tst_BusActivation::Run tst_BusActivation::open(const QString &bundle,
                                               const QProcessEnvironment &env) const
{
    Run run;
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(SUITE_OPEN_PATH), {bundle});
    if (!p.waitForFinished(kWaitMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.ms = clock.elapsed();
    run.exitCode = p.exitCode();
    run.standardError = p.readAllStandardError();
    return run;
}

QString tst_BusActivation::program(const QString &bundle) const
{
    QDir macos(bundle + QStringLiteral("/Contents/MacOS"));
    const QStringList files = macos.entryList(QDir::Files);
    return files.size() == 1 ? macos.filePath(files.first()) : QString();
}

QString tst_BusActivation::makeBundle(const QString &name, const QString &file,
                                      const QString &identifier) const
{
    const QString bundle = m_dir.filePath(name + QStringLiteral(".app"));
    QDir(bundle).removeRecursively();
    if (!QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")) ||
        !QFile::copy(file, bundle + QStringLiteral("/Contents/MacOS/") + name) ||
        !TestFiles::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                              plist(name, identifier)))
        return QString();
    return bundle;
}

QString tst_BusActivation::makeDemoBundle(const QString &identifier) const
{
    const QString bundle = m_dir.filePath(QStringLiteral("Disc Kit.app"));
    QDir(bundle).removeRecursively();
    QFile templ(QStringLiteral(INFO_PLIST_TEMPLATE));
    if (!templ.open(QIODevice::ReadOnly) ||
        !QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")) ||
        !QFile::copy(QStringLiteral(DEMO_PRODUCT_PATH),
                     bundle + QStringLiteral("/Contents/MacOS/demo-product")) ||
        !TestFiles::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                              templ.readAll()
                                  .replace("@BUNDLE_NAME@", "Disc Kit")
                                  .replace("@BUNDLE_IDENTIFIER@", identifier.toUtf8())))
        return QString();
    return bundle;
}

qint64 tst_BusActivation::start(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &env, bool untilReady)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(program, arguments);
    if (!p->waitForStarted(kWaitMs))
        return 0;
    QProcess *started = p.get();
    m_products.push_back(std::move(p));
    if (untilReady && (!waitForLine(*started) || started->readLine() != "ready\n"))
        return 0;
    return started->processId();
}

qint64 tst_BusActivation::startDemo(const QString &bundle, const QString &identifier)
{
    QProcessEnvironment env = waylandEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DEMO_PRODUCT_ACTIVATIONS"), m_dir.filePath("activations"));
    const qint64 pid = start(program(bundle), {}, env);
    if (pid == 0 || !TestWait::until([&] { return owns(identifier, pid); }))
        return 0;
    return pid;
}

bool tst_BusActivation::owns(const QString &name, qint64 pid)
{
    QDBusConnectionInterface *bus = m_connection->interface();
    return bus->isServiceRegistered(name) && bus->servicePid(name).value() == pid;
}

void tst_BusActivation::activatesTheRunningProduct_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("startupId");
    QTest::addColumn<bool>("withX");
    QTest::addColumn<QByteArray>("received");

    QTest::newRow("token and startup id") << "com.example.media-suite.DVD"
                                          << "a1b2-c3d4"
                                          << "Launcher-12-host-3_TIME4567" << false
                                          << QByteArray("a1b2-c3d4 Launcher-12-host-3_TIME4567");
    QTest::newRow("token only") << "org.example.DiscKit"
                                << "token:0x12/+=" << QString() << false
                                << QByteArray("token:0x12/+= -");
    QTest::newRow("neither") << "org.example.DiscKit" << QString() << QString() << false
                             << QByteArray("- -");
    // An X display where the product has no window: the startup id is ours
    // to pass on as well.
    QTest::newRow("X display without its window")
        << "org.example.DiscKit"
        << "t-5"
        << "Launcher-1-host-2_TIME3" << true << QByteArray("t-5 Launcher-1-host-2_TIME3");
}

// The demo product gets exactly what suite-open was given; nothing else starts.
void tst_BusActivation::activatesTheRunningProduct()
{
    QFETCH(QString, identifier);
    QFETCH(QString, token);
    QFETCH(QString, startupId);
    QFETCH(bool, withX);
    QFETCH(QByteArray, received);
    XvfbServer xvfb;
    const auto stopProducts = qScopeGuard([this] { cleanup(); });
    QString why;
    if (withX)
        QVERIFY2(xvfb.start(&why), qPrintable(why));

    const QString bundle = makeDemoBundle(identifier);
    QVERIFY(!bundle.isEmpty());
    QFile::remove(m_dir.filePath("activations"));
    const qint64 pid = startDemo(bundle, identifier);
    QVERIFY(pid != 0);

    QProcessEnvironment env = waylandEnvironment();
    if (withX)
        env.insert(QStringLiteral("DISPLAY"), xvfb.display());
    if (!token.isEmpty())
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
    if (!startupId.isEmpty())
        env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), startupId);
    const Run run = open(bundle, env);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    // suite-open ends once the product has answered, which it does after recording.
    QCOMPARE(TestFiles::readFile(m_dir.filePath("activations")),
             QByteArray::number(pid) + ' ' + received + '\n');
    QCOMPARE(TestProcess::runningFrom(program(bundle)), QList<qint64>{pid});
}

// libdbus takes only UTF-8: a token that is not text is not passed on (and
// does not bring suite-open down); the startup id still is.
void tst_BusActivation::tokenThatIsNoTextIsLeftOut()
{
    const QString bundle =
        makeBundle(QStringLiteral("Kit"), QStringLiteral(BUS_PRODUCT_PATH), kKitId);
    QVERIFY(!bundle.isEmpty());
    const QString record = m_dir.filePath("kit-calls");
    QFile::remove(record);
    const qint64 pid = startBusProduct(
        program(bundle), {"--name", kKitId, "--path", "/org/example/Kit", "--record", record});
    QVERIFY(pid != 0);

    QProcess p;
    QProcessEnvironment env = waylandEnvironment();
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("Launcher-1-h-1_TIME1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"),
            {"-c", "XDG_ACTIVATION_TOKEN=\"$(printf 'a\\377b')\" exec \"$0\" \"$1\"",
             QStringLiteral(SUITE_OPEN_PATH), bundle});
    QVERIFY(p.waitForFinished(kWaitMs));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardError(), QByteArray());
    QCOMPARE(TestFiles::readFile(record),
             QByteArray::number(pid) + " desktop-startup-id=Launcher-1-h-1_TIME1\n");
}

// Another program holds the product's name while the product runs: it is
// not called, and suite-open says whose the name is.
void tst_BusActivation::impostorIsNotCalled()
{
    const QString bundle =
        makeBundle(QStringLiteral("Kit"), QStringLiteral(BUS_PRODUCT_PATH), kKitId);
    QVERIFY(!bundle.isEmpty());
    const qint64 product = startBusProduct(program(bundle), {});
    QVERIFY(product != 0);
    const QString record = m_dir.filePath("impostor-calls");
    QFile::remove(record);
    const qint64 impostor =
        startBusProduct(QStringLiteral(BUS_PRODUCT_PATH),
                        {"--name", kKitId, "--path", "/org/example/Kit", "--record", record});
    QVERIFY(impostor != 0);

    QProcessEnvironment env = waylandEnvironment();
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("secret-token"));
    const Run run = open(bundle, env);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardError.startsWith("suite-open: \"" + QFile::encodeName(bundle) + "\"") &&
                 run.standardError.endsWith('\n') && run.standardError.count('\n') == 1 &&
                 run.standardError.contains("\"org.example.Kit\" on the session bus is another "
                                            "program's (process " +
                                            QByteArray::number(impostor) + ")"),
             run.standardError.constData());
    QVERIFY(!QFile::exists(record));
    QCOMPARE(TestProcess::runningFrom(program(bundle)), QList<qint64>{product});
}

void tst_BusActivation::saysWhyNothingCameForward_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("busAddress"); // "@" the test's bus
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("name not on the bus")
        << kKitId << "@"
        << QByteArray("no program has the name \"org.example.Kit\" "
                      "on the session bus");
    QTest::newRow("no CFBundleIdentifier")
        << QString() << "@" << QByteArray("Contents/Info.plist gives no CFBundleIdentifier");
    QTest::newRow("bus that is not there") << kKitId << "unix:path=/nonexistent/bus"
                                           << QByteArray("the session bus cannot be reached");
    QTest::newRow("no bus at all") << kKitId << QString() << QByteArray("there is no session bus");
}

// A product that serves nothing on the bus is left as it is, and the line on
// standard error says why; the exit status is 0, as for a running product.
void tst_BusActivation::saysWhyNothingCameForward()
{
    QFETCH(QString, identifier);
    QFETCH(QString, busAddress);
    QFETCH(QByteArray, why);
    const QString bundle =
        makeBundle(QStringLiteral("Kit"), QStringLiteral(BUS_PRODUCT_PATH), identifier);
    QVERIFY(!bundle.isEmpty());
    const qint64 product = startBusProduct(program(bundle), {});
    QVERIFY(product != 0);

    QProcessEnvironment env = waylandEnvironment();
    if (busAddress.isNull()) {
        // Nor one where the desktop's would be: none is started for us.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    } else if (busAddress != QStringLiteral("@")) {
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    }
    const Run run = open(bundle, env);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardError.startsWith("suite-open: \"" + QFile::encodeName(bundle) + "\"") &&
                 run.standardError.endsWith('\n') && run.standardError.count('\n') == 1 &&
                 run.standardError.contains(why),
             run.standardError.constData());
    QCOMPARE(TestProcess::runningFrom(program(bundle)), QList<qint64>{product});
}

// A product that has the name but never answers holds suite-open for a few
// seconds at most, as the launcher runs one suite-open at a time.
void tst_BusActivation::silentProductCostsOnlyTheBound()
{
    const QString bundle =
        makeBundle(QStringLiteral("Kit"), QStringLiteral(BUS_PRODUCT_PATH), kKitId);
    QVERIFY(!bundle.isEmpty());
    const QString record = m_dir.filePath("silent-calls");
    QFile::remove(record);
    const qint64 product =
        startBusProduct(program(bundle), {"--name", kKitId, "--path", "/org/example/Kit",
                                          "--record", record, "--silent"});
    QVERIFY(product != 0);

    const Run run = open(bundle);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.ms < 8000 * kTestTimeScale, qPrintable(QString::number(run.ms)));
    QVERIFY2(run.standardError.contains("it did not answer"), run.standardError.constData());
    // It was asked: the wait was for its answer.
    QCOMPARE(TestFiles::readFile(record), QByteArray::number(product) + '\n');
    QCOMPARE(TestProcess::runningFrom(program(bundle)), QList<qint64>{product});
}

void tst_BusActivation::malformedIdentifierIsRefused_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::newRow("empty") << "";
    QTest::newRow("one element") << "Kit";
    QTest::newRow("empty element") << "org..Kit";
    QTest::newRow("element starting with a digit") << "org.3d.Kit";
    QTest::newRow("a connection's unique name") << ":1.1";
    QTest::newRow("slash") << "org.example/../Kit";
    QTest::newRow("space") << "org.example.Disc Kit";
    QTest::newRow("line break") << "org.example.Kit\nsuite-open: forged";
    QTest::newRow("non-ASCII") << QString::fromUtf8("org.exämple.Kit");
    QTest::newRow("over 255 characters") << "org.example." + QString(250, QLatin1Char('k'));
}

// The identifier is the vendor's: one that is no bus name is never used, and
// the line says so, on one line whatever the identifier holds.
void tst_BusActivation::malformedIdentifierIsRefused()
{
    QFETCH(QString, identifier);
    const QString bundle =
        makeBundle(QStringLiteral("Kit"), QStringLiteral(BUS_PRODUCT_PATH), identifier);
    QVERIFY(!bundle.isEmpty());
    const qint64 product = startBusProduct(program(bundle), {});
    QVERIFY(product != 0);

    const Run run = open(bundle);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.standardError.startsWith("suite-open: \"" + QFile::encodeName(bundle) + "\"") &&
                 run.standardError.endsWith('\n') && run.standardError.count('\n') == 1 &&
                 run.standardError.contains("is no name on the session bus"),
             run.standardError.constData());
    QCOMPARE(TestProcess::runningFrom(program(bundle)), QList<qint64>{product});
}

// What a desktop may call besides Activate: Open comes forward as Activate
// does, an action the demo does not have is refused.
void tst_BusActivation::demoProductServesTheInterface()
{
    const QString identifier = QStringLiteral("org.example.DiscKit");
    const QString bundle = makeDemoBundle(identifier);
    QVERIFY(!bundle.isEmpty());
    QFile::remove(m_dir.filePath("activations"));
    const qint64 pid = startDemo(bundle, identifier);
    QVERIFY(pid != 0);

    const QString path = QStringLiteral("/org/example/DiscKit");
    const QString interface = QStringLiteral("org.freedesktop.Application");
    QDBusMessage open = QDBusMessage::createMethodCall(identifier, path, interface, "Open");
    open << QStringList{QStringLiteral("file:///tmp/x")}
         << QVariantMap{{QStringLiteral("activation-token"), QStringLiteral("open-token")}};
    QCOMPARE(m_connection->call(open, QDBus::Block, kWaitMs).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(TestFiles::readFile(m_dir.filePath("activations")),
             QByteArray::number(pid) + " open-token -\n");

    QDBusMessage action =
        QDBusMessage::createMethodCall(identifier, path, interface, "ActivateAction");
    action << QStringLiteral("new-window") << QVariantList() << QVariantMap();
    QCOMPARE(m_connection->call(action, QDBus::Block, kWaitMs).type(), QDBusMessage::ErrorMessage);
}

void tst_BusActivation::demoProductComesForwardOnX11_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::newRow("behind another window") << false;
    QTest::newRow("minimised") << true;
}

// Asked on the bus with a startup id, the demo product's window is restored,
// and the window manager makes it active.
void tst_BusActivation::demoProductComesForwardOnX11()
{
    QFETCH(bool, minimised);
    XvfbServer xvfb;
    WindowManager wm;
    // The products end before their display.
    const auto stopProducts = qScopeGuard([this] { cleanup(); });
    QString why;
    QVERIFY2(xvfb.start(&why), qPrintable(why));
    QVERIFY2(wm.start(xvfb.display(), &why), qPrintable(why));
    XClient x(xvfb.display());
    QVERIFY(x.isConnected());

    const QString identifier = QStringLiteral("org.example.DiscKit");
    const QString bundle = makeDemoBundle(identifier);
    QVERIFY(!bundle.isEmpty());
    QProcessEnvironment env = waylandEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xvfb.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const qint64 pid = start(program(bundle), {}, env);
    QVERIFY(pid != 0);
    QVERIFY(TestWait::until([&] { return owns(identifier, pid); }));
    const XClient::WindowId window = x.waitForTitle(QStringLiteral("Disc Kit"), kWaitMs);
    QVERIFY(window != 0);

    const qint64 other = start(QStringLiteral(BARE_WINDOW_PATH), {}, env);
    QVERIFY(other != 0);
    QVERIFY(!x.waitForWindowsOf(other, kWaitMs).isEmpty());
    QVERIFY(TestWait::until([&] { return x.activeWindow() != window && x.activeWindow() != 0; }));
    if (minimised) {
        Display *display = XOpenDisplay(qPrintable(xvfb.display()));
        QVERIFY(display);
        XIconifyWindow(display, window, DefaultScreen(display));
        XCloseDisplay(display);
        QVERIFY(TestWait::until([&] { return !x.windowsOf(pid).contains(window); }));
    }

    QDBusMessage activate =
        QDBusMessage::createMethodCall(identifier, QStringLiteral("/org/example/DiscKit"),
                                       QStringLiteral("org.freedesktop.Application"), "Activate");
    activate << QVariantMap{{QStringLiteral("desktop-startup-id"), QStringLiteral("test-click-1")}};
    QCOMPARE(m_connection->call(activate, QDBus::Block, kWaitMs).type(),
             QDBusMessage::ReplyMessage);
    QVERIFY(TestWait::until([&] { return x.activeWindow() == window; }));
    QVERIFY(x.windowsOf(pid).contains(window));
}

QTEST_GUILESS_MAIN(tst_BusActivation)
#include "tst_busactivation.moc"
