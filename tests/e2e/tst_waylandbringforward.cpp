#include "SessionBus.h"
#include "SuiteFolder.h"
#include "SwayServer.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const int kWaitMs = 60000 * kTestTimeScale;
const QString kProduct = QStringLiteral("Disc Kit");
// The DVD product's CFBundleIdentifier in the demo suite.
const QString kProductId = QStringLiteral("com.example.media-suite.DVD");

} // namespace

// The launcher, suite-open and the demo products as a customer runs them on
// sway: Wayland clients of a headless sway, all on one private session bus.
// Pressing the button of a product that runs already, behind the launcher,
// brings that product forward with the press's token, through the session
// bus, and starts no second copy. sway 1.7 by default only marks a window
// activated with a good token urgent, so the product asks for the user's
// attention; with focus_on_window_activation set to focus, as users of sway
// set it to let programs come forward, it takes the focus.
class tst_WaylandBringForward : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void runningProductComesForward_data();
    void runningProductComesForward();

private:
    QString executable() const;
    // Gives the launcher the focus and types keys into it, as a user does.
    bool typeIntoLauncher(const QStringList &keys);
    // Whether process pid owns name on the test's bus, as the bus says.
    bool ownsName(const QString &name, qint64 pid) const;
    QByteArray launcherLog() const;

    SuiteFolder m_folder{QStringLiteral("Suite \u00e9")};
    QString m_records;
    SwayServer m_sway;
    SessionBus m_bus;
    QProcess m_launcher;
};

void tst_WaylandBringForward::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.isValid() && m_folder.copyDemo(&why), qPrintable(why));
    QVERIFY(m_folder.installOpener());
    m_records = m_folder.scratchPath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(m_records));
}

void tst_WaylandBringForward::cleanup()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.terminate();
        QVERIFY(m_launcher.waitForFinished(kWaitMs));
    }
    QVERIFY(TestProcess::killAllFrom(executable()));
    m_bus.stop();
    m_sway.stop();
    QFile::remove(m_records + QStringLiteral("/activations"));
}

QString tst_WaylandBringForward::executable() const
{
    return m_folder.filePath(kProduct + QStringLiteral(".app/Contents/MacOS/demo-product"));
}

bool tst_WaylandBringForward::typeIntoLauncher(const QStringList &keys)
{
    return m_sway.focus(m_launcher.processId()) && m_sway.pressKeys(keys);
}

bool tst_WaylandBringForward::ownsName(const QString &name, qint64 pid) const
{
    QProcess gdbus;
    QProcessEnvironment env = m_sway.clientEnvironment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_sway.startClient(gdbus, QStringLiteral("gdbus"),
                       {QStringLiteral("call"), QStringLiteral("--session"),
                        QStringLiteral("--dest"), QStringLiteral("org.freedesktop.DBus"),
                        QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/DBus"),
                        QStringLiteral("--method"),
                        QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"), name},
                       env);
    return gdbus.waitForFinished(kWaitMs) && gdbus.exitStatus() == QProcess::NormalExit &&
           gdbus.exitCode() == 0 &&
           gdbus.readAllStandardOutput().trimmed() == "(uint32 " + QByteArray::number(pid) + ",)";
}

QByteArray tst_WaylandBringForward::launcherLog() const
{
    QFile log(m_records + QStringLiteral("/launcher.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void tst_WaylandBringForward::runningProductComesForward_data()
{
    QTest::addColumn<QStringList>("configLines");
    QTest::addColumn<bool>("takesFocus");
    QTest::newRow("sway's defaults: asks for attention") << QStringList() << false;
    QTest::newRow("focus on activation: takes the focus")
        << QStringList{QStringLiteral("focus_on_window_activation focus")} << true;
}

void tst_WaylandBringForward::runningProductComesForward()
{
    QFETCH(QStringList, configLines);
    QFETCH(bool, takesFocus);
    QString why;
    QVERIFY2(m_sway.start(configLines, &why), qPrintable(why));
    QVERIFY(m_sway.share(m_folder.root()) && m_sway.share(m_records, true));
    QVERIFY2(m_bus.start(
                 &why,
                 [this](QProcess &process, const QString &program, const QStringList &arguments) {
                     m_sway.startClient(
                         process, program, arguments,
                         m_sway.clientEnvironment(QProcessEnvironment::systemEnvironment()));
                 }),
             qPrintable(why));
    QProcessEnvironment env = m_sway.clientEnvironment(QProcessEnvironment::systemEnvironment());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("DEMO_PRODUCT_ACTIVATIONS"),
               m_records + QStringLiteral("/activations"));
    env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    // The tokens the compositor issued the launcher, in its Wayland log.
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    m_launcher.setStandardErrorFile(m_records + QStringLiteral("/launcher.log"),
                                    QIODevice::Truncate);
    m_sway.startClient(m_launcher, m_folder.filePath("Launcher"), {}, env);
    QVERIFY(m_launcher.waitForStarted(kWaitMs));
    QVERIFY2(TestWait::until([&] { return m_sway.isFocused(m_launcher.processId()); }, kWaitMs),
             "the launcher's window did not show");

    // The first press of the DVD button starts the product.
    QVERIFY(typeIntoLauncher({QStringLiteral("Tab"), QStringLiteral("space")}));
    QList<qint64> running;
    QVERIFY2(
        TestWait::until(
            [&] { return !(running = TestProcess::runningFrom(executable())).isEmpty(); }, kWaitMs),
        "the product did not start");
    const qint64 product = running.first();
    QVERIFY2(TestWait::until([&] { return !m_sway.window(product).isEmpty(); }, kWaitMs),
             "the product's window did not show");
    QVERIFY2(TestWait::until([&] { return ownsName(kProductId, product); }, kWaitMs),
             "the product did not take its name on the session bus");
    const QByteArray startToken = TestProcess::startEnvironment(product, "XDG_ACTIVATION_TOKEN");
    QVERIFY(!startToken.isEmpty());
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The product comes forward with its start's token as its window shows;
    // once sway has handled that, nothing but the next press can bring it
    // forward.
    QVERIFY2(TestWait::until([&] { return m_sway.handled(".activate(\"" + startToken + "\""); },
                             kWaitMs),
             "the product did not use its start's token");
#endif

    // The user goes back to the launcher, in front of the product, and
    // presses the button again: it kept the keyboard focus.
    QVERIFY(m_sway.focus(m_launcher.processId()));
    QVERIFY(!m_sway.isFocused(product));
    QVERIFY(!m_sway.isUrgent(product));
    QVERIFY(typeIntoLauncher({QStringLiteral("space")}));

    // The running product was asked to come forward, with a token the
    // compositor issued for this press.
    QByteArray record;
    QVERIFY2(TestWait::until(
                 [&] {
                     QFile file(m_records + QStringLiteral("/activations"));
                     return file.open(QIODevice::ReadOnly) &&
                            (record = file.readAll()).endsWith('\n');
                 },
                 kWaitMs),
             "the running product was not asked to come forward");
    const QList<QByteArray> fields = record.trimmed().split(' ');
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(0), QByteArray::number(product));
    const QByteArray token = fields.at(1);
    QVERIFY2(token != "-", "the product was asked without a token");
    QVERIFY(token != startToken);
    QVERIFY2(launcherLog().contains(".done(\"" + token + "\")"),
             "the compositor did not issue the product's token");

    // Once suite-open has ended, the one copy still runs.
    QVERIFY(TestWait::until(
        [&] { return TestProcess::runningFrom(m_folder.filePath("suite-open")).isEmpty(); },
        kWaitMs));
    QCOMPARE(TestProcess::runningFrom(executable()), QList<qint64>{product});

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QSKIP("Qt 5.15's Wayland plugin cannot activate a window: the compositor never hears of it");
#endif
    QVERIFY2(
        TestWait::until([&] { return m_sway.handled(".activate(\"" + token + "\""); }, kWaitMs),
        "the product did not hand its token to the compositor");
    if (takesFocus)
        QVERIFY2(TestWait::until([&] { return m_sway.isFocused(product); }, kWaitMs),
                 "the product's window did not take the focus");
    else
        QVERIFY2(TestWait::until([&] { return m_sway.isUrgent(product); }, kWaitMs),
                 "the product's window did not ask for attention");
}

QTEST_GUILESS_MAIN(tst_WaylandBringForward)
#include "tst_waylandbringforward.moc"
