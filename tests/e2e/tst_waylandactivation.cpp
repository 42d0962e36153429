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
// What the desktop gave the first launcher: spent on its own window, never
// to be handed to what it starts.
const QByteArray kLauncherToken = QByteArrayLiteral("spent-on-the-launcher");

// Stands in for xdg-open: records the environment it was started with, and
// never uses the token, which then stays good for the compositor.
const char kRecordingXdgOpen[] = "#!/bin/sh\nenv > \"$XDG_OPEN_RECORD.part\" && "
                                 "mv \"$XDG_OPEN_RECORD.part\" \"$XDG_OPEN_RECORD\"\n";

QByteArray variableIn(const QByteArray &environment, const QByteArray &name)
{
    for (const QByteArray &line : environment.split('\n')) {
        if (line.startsWith(name + '='))
            return line.mid(name.size() + 1);
    }
    return QByteArray();
}

} // namespace

// The launcher on a real Wayland compositor (headless sway), driven by keys
// from outside: what a click starts gets an activation token that the
// compositor issued, and a second launcher brings the first forward with its
// own. sway is set up so that a new product window does not take the focus
// by itself, and an activation with a token the compositor knows does: a
// product's window is active only through the launcher's token.
class tst_WaylandActivation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void productGetsToken_data();
    void productGetsToken();
    void pageGetsToken();
    void secondLauncherComesForward_data();
    void secondLauncherComesForward();
    void handOverRequests_data();
    void handOverRequests();

private:
    QString executable(const QString &product) const;
    // Presses the button tabs steps along the focus chain with Space.
    bool pressButton(int tabs);
    // Opens the home page and returns the token xdg-open received.
    QByteArray pageToken();
    // Whether the first launcher's Wayland connection carried message (its
    // requests and the compositor's events, as libwayland logs them).
    bool launcherSaid(const QByteArray &message) const;
    // Sends line to the first launcher's hand-over socket, as its user.
    bool sendRequest(const QByteArray &line);

    SuiteFolder m_folder{QStringLiteral("Suite \u00e9")};
    QString m_bin;
    QString m_records;
    SwayServer m_sway;
    QProcessEnvironment m_env;
    QProcess m_launcher;
};

void tst_WaylandActivation::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.isValid() && m_folder.copyDemo(&why), qPrintable(why));
    QVERIFY(m_folder.installOpener());
    m_bin = m_folder.scratchPath(QStringLiteral("bin"));
    m_records = m_folder.scratchPath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(m_bin) && QDir().mkpath(m_records));
    QFile xdg(m_bin + QStringLiteral("/xdg-open"));
    QVERIFY(xdg.open(QIODevice::WriteOnly) && xdg.write(kRecordingXdgOpen) > 0);
    xdg.close();
    QVERIFY(xdg.setPermissions(xdg.permissions() | QFileDevice::ExeOwner));
    // The DVD product comes forward with its token; the Video product is the
    // demo's, which does not.
    QVERIFY(QFile::remove(executable(QStringLiteral("Disc Kit"))));
    QVERIFY(QFile::copy(QStringLiteral(TOKEN_WINDOW_PATH), executable(QStringLiteral("Disc Kit"))));

    QVERIFY2(m_sway.start({QStringLiteral("no_focus [app_id=\"demo-product\"]"),
                           QStringLiteral("focus_on_window_activation focus")},
                          &why),
             qPrintable(why));
    for (const QString &path : {m_folder.root(), m_bin, xdg.fileName()})
        QVERIFY(m_sway.share(path));
    QVERIFY(m_sway.share(m_records, true));
    m_env = m_sway.clientEnvironment(QProcessEnvironment::systemEnvironment());
    m_env.insert(QStringLiteral("PATH"),
                 m_bin + QLatin1Char(':') + m_env.value(QStringLiteral("PATH")));
    m_env.insert(QStringLiteral("XDG_OPEN_RECORD"), m_records + QStringLiteral("/xdg-open.env"));
    m_env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
}

// Each test starts with the first launcher's window shown and active, and no
// product running.
void tst_WaylandActivation::init()
{
    QProcessEnvironment env = m_env;
    env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(kLauncherToken));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
    m_launcher.setStandardErrorFile(m_records + QStringLiteral("/launcher.log"),
                                    QIODevice::Truncate);
    m_sway.startClient(m_launcher, m_folder.filePath("Launcher"), {}, env);
    QVERIFY(m_launcher.waitForStarted(kWaitMs));
    QVERIFY2(TestWait::until([&] { return m_sway.isFocused(m_launcher.processId()); }, kWaitMs),
             "the launcher's window did not show");
}

void tst_WaylandActivation::cleanup()
{
    m_launcher.terminate();
    QVERIFY(m_launcher.waitForFinished(kWaitMs));
    for (const QString &product : {QStringLiteral("Disc Kit"), QStringLiteral("Film Kit")})
        QVERIFY(TestProcess::killAllFrom(executable(product)));
    QFile::remove(m_records + QStringLiteral("/xdg-open.env"));
}

void tst_WaylandActivation::cleanupTestCase()
{
    m_sway.stop();
}

QString tst_WaylandActivation::executable(const QString &product) const
{
    return m_folder.filePath(product + QStringLiteral(".app/Contents/MacOS/demo-product"));
}

bool tst_WaylandActivation::launcherSaid(const QByteArray &message) const
{
    QFile log(m_records + QStringLiteral("/launcher.log"));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(message);
}

bool tst_WaylandActivation::sendRequest(const QByteArray &line)
{
    const QStringList sockets =
        QDir(m_sway.runtimeFolder()).entryList({QStringLiteral("launcher-*")}, QDir::System);
    if (sockets.size() != 1) {
        qWarning() << "hand-over sockets:" << sockets;
        return false;
    }
    QProcess client;
    m_sway.startClient(client, QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"),
                        QStringLiteral("import socket, sys\n"
                                       "s = socket.socket(socket.AF_UNIX)\n"
                                       "s.connect(sys.argv[1])\n"
                                       "s.sendall(sys.argv[2].encode('latin-1'))\n"),
                        QDir(m_sway.runtimeFolder()).filePath(sockets.first()),
                        QString::fromLatin1(line)},
                       m_env);
    const bool sent = client.waitForFinished(kWaitMs) &&
                      client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    if (!sent)
        qWarning("%s", client.readAllStandardError().constData());
    return sent;
}

bool tst_WaylandActivation::pressButton(int tabs)
{
    QStringList keys;
    for (int i = 0; i < tabs; ++i)
        keys << QStringLiteral("Tab");
    keys << QStringLiteral("space");
    return m_sway.focus(m_launcher.processId()) && m_sway.pressKeys(keys);
}

QByteArray tst_WaylandActivation::pageToken()
{
    const QString record = m_records + QStringLiteral("/xdg-open.env");
    if (!pressButton(3) || !TestWait::until([&] { return QFile::exists(record); }, kWaitMs))
        return QByteArray();
    QFile file(record);
    return file.open(QIODevice::ReadOnly) ? variableIn(file.readAll(), "XDG_ACTIVATION_TOKEN")
                                          : QByteArray();
}

void tst_WaylandActivation::productGetsToken_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("comesForward");
    QTest::newRow("DVD, a product that uses its token") << 1 << QStringLiteral("Disc Kit") << true;
    QTest::newRow("Video") << 2 << QStringLiteral("Film Kit") << false;
}

void tst_WaylandActivation::productGetsToken()
{
    QFETCH(int, tabs);
    QFETCH(QString, product);
    QFETCH(bool, comesForward);
    QVERIFY(pressButton(tabs));
    QList<qint64> running;
    QVERIFY2(
        TestWait::until(
            [&] { return !(running = TestProcess::runningFrom(executable(product))).isEmpty(); },
            kWaitMs),
        "the product did not start");
    const QByteArray token = TestProcess::startEnvironment(running.first(), "XDG_ACTIVATION_TOKEN");
    QVERIFY2(!token.isEmpty(), "the product got no activation token");
    QVERIFY(token != kLauncherToken);
    QVERIFY2(launcherSaid(".done(\"" + token + "\")"), "the compositor did not issue the token");
    // sway gives the product's window the focus only for a token it issued;
    // Qt 5 does not use tokens.
    if (comesForward && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0))
        QVERIFY2(TestWait::until([&] { return m_sway.isFocused(running.first()); }, kWaitMs),
                 "the product's window did not become active");
}

void tst_WaylandActivation::pageGetsToken()
{
    const QByteArray token = pageToken();
    QVERIFY2(!token.isEmpty(), "xdg-open got no activation token");
    QVERIFY(token != kLauncherToken);
    QVERIFY2(launcherSaid(".done(\"" + token + "\")"), "the compositor did not issue the token");
}

void tst_WaylandActivation::secondLauncherComesForward_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<bool>("mustBeActive");
    QTest::newRow("activation token") << QStringLiteral("XDG_ACTIVATION_TOKEN") << true << true;
    QTest::newRow("startup id as token") << QStringLiteral("DESKTOP_STARTUP_ID") << true << true;
    QTest::newRow("token the compositor refuses")
        << QStringLiteral("XDG_ACTIVATION_TOKEN") << false << false;
    QTest::newRow("no token") << QString() << false << false;
}

void tst_WaylandActivation::secondLauncherComesForward()
{
    QFETCH(QString, variable);
    QFETCH(bool, issued);
    QFETCH(bool, mustBeActive);
    // A token the compositor issued and nobody used: the one a page got.
    const QByteArray token = issued ? pageToken() : QByteArrayLiteral("made-up-token");
    QVERIFY(!token.isEmpty());
    // Another window takes the focus.
    QProcess other;
    m_sway.startClient(other, QStringLiteral(DEMO_PRODUCT_PATH), {}, m_env);
    QVERIFY(other.waitForStarted(kWaitMs));
    QVERIFY(TestWait::until([&] { return !m_sway.window(other.processId()).isEmpty(); }, kWaitMs));
    QVERIFY(m_sway.focus(other.processId()));
    const qint64 first = m_launcher.processId();
    QVERIFY(!m_sway.isFocused(first));

    QProcessEnvironment env = m_env;
    if (!variable.isEmpty())
        env.insert(variable, QString::fromLatin1(token));
    QProcess second;
    m_sway.startClient(second, m_folder.filePath("Launcher"), {}, env);
    QVERIFY(second.waitForFinished(kWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    if (mustBeActive) {
        QVERIFY2(TestWait::until([&] { return m_sway.isFocused(first); }, kWaitMs),
                 "the first launcher's window did not become active");
        // With the second launcher's token, not one of its own.
        QVERIFY(launcherSaid(".activate(\"" + token + "\""));
    } else
        QVERIFY2(TestWait::until([&] { return m_sway.isFocused(first) || m_sway.isUrgent(first); },
                                 kWaitMs),
                 "the first launcher's window neither became active nor asked for attention");
    other.terminate();
    QVERIFY(other.waitForFinished(kWaitMs));
}

void tst_WaylandActivation::handOverRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("usedToken"); // none: the request is dropped
    const QByteArray raise = QByteArrayLiteral("SuiteLauncher/1 raise");
    const QByteArray longest(200, 't');
    QTest::newRow("id and token") << raise + " an-id token=a-token\n" << QByteArray("a-token");
    QTest::newRow("token alone") << raise + " token=a-token\n" << QByteArray("a-token");
    QTest::newRow("id alone, as a token") << raise + " an-id\n" << QByteArray("an-id");
    QTest::newRow("id and token at their longest")
        << raise + ' ' + longest + " token=" + longest + '\n'
        << longest;
    QTest::newRow("token twice") << raise + " token=a-token token=b-token\n" << QByteArray();
    QTest::newRow("token before id") << raise + " token=a-token an-id\n" << QByteArray();
    QTest::newRow("two ids") << raise + " an-id another-id\n" << QByteArray();
    QTest::newRow("empty token") << raise + " an-id token=\n" << QByteArray();
    QTest::newRow("two spaces") << raise + "  token=a-token\n" << QByteArray();
    QTest::newRow("token with a quote") << raise + " token=a\"token\n" << QByteArray();
    QTest::newRow("token too long") << raise + " token=" + longest + "t\n" << QByteArray();
    QTest::newRow("line not ended") << raise + " token=a-token" << QByteArray();
}

void tst_WaylandActivation::handOverRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, usedToken);
    QVERIFY(sendRequest(request));
    if (!usedToken.isEmpty()) {
        QVERIFY2(TestWait::until([&] { return launcherSaid(".activate(\"" + usedToken + "\""); },
                                 kWaitMs),
                 "the launcher did not activate its window with the token");
        return;
    }
    // Requests are served in turn: once a good one has been, the bad one has
    // been dropped, not used.
    QVERIFY(sendRequest("SuiteLauncher/1 raise token=good-token\n"));
    QVERIFY(TestWait::until([&] { return launcherSaid(".activate(\"good-token\""); }, kWaitMs));
    QVERIFY(!launcherSaid(".activate(\"a-token") && !launcherSaid(".activate(\"b-token") &&
            !launcherSaid(".activate(\"an-id") && !launcherSaid(".activate(\"a\\\"token") &&
            !launcherSaid(".activate(\"ttt"));
}

QTEST_GUILESS_MAIN(tst_WaylandActivation)
#include "tst_waylandactivation.moc"
