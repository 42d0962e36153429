// The built launcher as a screen reader meets it: on a private X display and
// a private session bus, which starts the accessibility bus; the tree, the
// buttons' Press actions and the focus read through AT-SPI by a client
// program, as a screen reader reads them.

#include "LauncherRun.h"
#include "SessionBus.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XvfbServer.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// In milliseconds. client() passes it on in whole seconds through ATSPI_WAIT and itself waits
// twice as long.
const int kWaitMs = LauncherRun::kWaitMs;

// The texts expected of one button. The order of the entries below counts: the tree test compares
// them as a list, and focusIsHeard() takes the first two as the stops of the first two Tab
// presses.
struct Spoken
{
    const char *name;
    const char *description;
};
// What the demo suite's buttons say, in reading order.
const Spoken kButtons[] = {
    {"Disc Kit",
     "Author DVDs in minutes. 1. Turn home videos into DVDs with animated menus and chapters. "
     "2. Burn to disc, or save an ISO image to burn later. 3. Preview your menus, then burn."},
    {"Film Kit",
     "Convert video for any device. 1. Convert between MP4, MKV, AVI, MOV and WebM in a few "
     "clicks. 2. Ready-made profiles for phones, tablets and TVs. 3. Trim, crop and join clips "
     "first."},
    {"Homepage", "opens https://www.example.com/lumen-studio/ in the browser"},
    {"Purchase", "opens https://shop.example.com/buy?item=1042&aid=demo-7731 in the browser"},
};

// Every object of the tree, parents before their children.
void flatten(const QJsonObject &node, QList<QJsonObject> *pAll)
{
    // Appending before descending keeps the order of the tree, which the comparison with kButtons
    // relies on. A node without "children" yields an empty array, which ends the recursion.
    pAll->append(node);
    for (const QJsonValue &child : node.value(QStringLiteral("children")).toArray())
        flatten(child.toObject(), pAll);
}

} // namespace

// The tests share one running launcher, and Qt Test runs the slots in the order declared here.
// treeNamesWindowAndButtons() must stay ahead of focusIsHeard(), since it requires that no button
// has the focus yet.
class tst_Atspi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void treeNamesWindowAndButtons();
    void pressRunsButton_data();
    void pressRunsButton();
    void focusIsHeard();

private:
    // True only if the client ended normally with status 0. pOut may be null when the output
    // doesn't matter.
    bool client(const QStringList &arguments, QByteArray *pOut);
    QByteArray waitForRecord();

    SuiteFolder m_folder;
    QString m_record;
    XvfbServer m_xvfb;
    SessionBus m_bus;
    std::unique_ptr<LauncherRun> m_run;
};

void tst_Atspi::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.copyDemo(&why), qPrintable(why));
    const QString bin = m_folder.scratchPath(QStringLiteral("bin"));
    m_record = m_folder.scratchPath(QStringLiteral("opened"));
    QVERIFY(TestFiles::writeProgram(bin + "/suite-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" +
                                                             QFile::encodeName(m_record) + "'\n"));
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));

    // A session bus of the test's own, on the test's display: asked for the
    // accessibility bus, it starts at-spi2-core's bus launcher.
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    QVERIFY2(m_bus.start(&why,
                         [&busEnv](QProcess &process, const QString &program,
                                   const QStringList &arguments) {
                             // Must come before start(), as a process gets the environment set at
                             // that moment.
                             process.setProcessEnvironment(busEnv);
                             process.start(program, arguments);
                         }),
             qPrintable(why));

    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    QProcessEnvironment env = m_run->environment(bin);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // An address inherited from the desktop would take precedence over asking the session bus, and
    // the launcher would then register on another accessibility bus than the test's own.
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // Without this Qt builds its accessibility tree only once the bus reports that assistive
    // technology is in use.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    QVERIFY2(m_run->start(m_folder.filePath(QStringLiteral("Launcher")), env, &why),
             qPrintable(why));
    QVERIFY2(m_run->waitForWindows(&why), qPrintable(why));
}

void tst_Atspi::cleanupTestCase()
{
    // Null if the setup failed before creating the launcher. The launcher goes first, while the
    // bus and the display it uses are still up.
    if (m_run) {
        QString why;
        QVERIFY2(m_run->closeAndWait(&why), qPrintable(why));
        QCOMPARE(m_run->exitCode(), 0);
        m_run.reset();
    }
    // The bus launcher and its own bus end with the session bus.
    m_bus.stop();
    m_xvfb.stop();
}

// Runs the AT-SPI client with Debian's Python, which has its bindings.
bool tst_Atspi::client(const QStringList &arguments, QByteArray *pOut)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    env.insert(QStringLiteral("ATSPI_WAIT"), QString::number(kWaitMs / 1000));
    p.setProcessEnvironment(env);
    // The client's error messages go straight to the test's own output, so that standard output
    // holds only its answer.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The launcher's process id goes in after the command: {"press", "Homepage"} with process 4242
    // becomes "press 4242 Homepage" after the script's path.
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(ATSPI_CLIENT)} + arguments.mid(0, 1) +
                QStringList{QString::number(m_run->processId())} + arguments.mid(1));
    // Also false when the program could not be started, so a missing Python fails the test as
    // well.
    if (!p.waitForFinished(2 * kWaitMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (pOut)
        *pOut = p.readAllStandardOutput();
    // The exit code means something only after a normal exit, hence both checks.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The opener runs on its own after the press, so its record is polled until it ends with a NUL,
// the sign that an argument is complete. On timeout it returns what was read last, and the
// caller's comparison then fails.
QByteArray tst_Atspi::waitForRecord()
{
    QByteArray recorded;
    const QDeadlineTimer deadline(kWaitMs);
    while (!recorded.endsWith('\0') && !deadline.hasExpired()) {
        QThread::msleep(50);
        recorded = TestFiles::readFile(m_record);
    }
    return recorded;
}

void tst_Atspi::treeNamesWindowAndButtons()
{
    QByteArray out;
    QVERIFY(client({QStringLiteral("tree")}, &out));
    QList<QJsonObject> all;
    // Output that is not JSON gives a single empty node, which the check of the frames below
    // catches.
    flatten(QJsonDocument::fromJson(out).object(), &all);

    QStringList frames;
    QList<QStringList> buttons;
    for (const QJsonObject &node : all) {
        const QString role = node.value(QStringLiteral("role")).toString();
        if (role == QLatin1String("frame"))
            frames << node.value(QStringLiteral("name")).toString();
        if (role == QLatin1String("push button"))
            buttons << QStringList{node.value(QStringLiteral("name")).toString(),
                                   node.value(QStringLiteral("description")).toString()};
        QVERIFY2(!node.value(QStringLiteral("focused")).toBool() || role != "push button",
                 "a button has the focus at start");
    }
    QCOMPARE(frames, QStringList{QStringLiteral("Lumen Studio")});
    QList<QStringList> expected;
    for (const Spoken &b : kButtons)
        expected << QStringList{QString::fromUtf8(b.name), QString::fromUtf8(b.description)};
    // Compares number, order and texts at once, so an extra or missing push button fails too.
    QCOMPARE(buttons, expected);
}

void tst_Atspi::pressRunsButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("opened"); // "@" stands for the suite folder

    QTest::newRow("Disc Kit") << "Disc Kit" << QByteArray("@/Disc Kit.app");
    QTest::newRow("Film Kit") << "Film Kit" << QByteArray("@/Film Kit.app");
    QTest::newRow("Homepage") << "Homepage" << QByteArray("https://www.example.com/lumen-studio/");
    QTest::newRow("Purchase") << "Purchase"
                              << QByteArray("https://shop.example.com/buy?item=1042&aid=demo-7731");
}

void tst_Atspi::pressRunsButton()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, opened);

    // The opener appends, and a record left by the row before already ends with a NUL:
    // waitForRecord() would return it at once.
    QFile::remove(m_record);
    QVERIFY(client({QStringLiteral("press"), name}, nullptr));
    // With the suite in /tmp/s, "@/Disc Kit.app" becomes "/tmp/s/Disc Kit.app" and a NUL. The
    // addresses contain no "@" and stay as they are.
    QCOMPARE(waitForRecord(), opened.replace('@', m_folder.path().toUtf8()) + '\0');
}

// Tab brings the focus to each product button in turn, and what has the
// focus tells the product's texts.
void tst_Atspi::focusIsHeard()
{
    QVERIFY(m_run->focusWindow());
    // Only the two product buttons. Starting with no button focused, the first Tab must reach Disc
    // Kit and the second Film Kit.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(m_run->key({QStringLiteral("Tab")}));
        QByteArray out;
        QVERIFY(client({QStringLiteral("focused"), QString::fromUtf8(kButtons[i].name)}, &out));
        const QJsonObject focused = QJsonDocument::fromJson(out).object();
        QCOMPARE(focused.value(QStringLiteral("role")).toString(), QStringLiteral("push button"));
        QCOMPARE(focused.value(QStringLiteral("name")).toString(),
                 QString::fromUtf8(kButtons[i].name));
        QCOMPARE(focused.value(QStringLiteral("description")).toString(),
                 QString::fromUtf8(kButtons[i].description));
    }
}

// The test itself needs no display: it opens no window, and the X server for the launcher is
// started only in initTestCase().
QTEST_GUILESS_MAIN(tst_Atspi)
#include "tst_atspi.moc"
