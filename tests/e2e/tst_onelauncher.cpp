// One launcher per suite folder, on a desktop with a window manager: a second
// launcher of the same folder ends and the first one's window comes forward;
// launchers of other folders, crashed launchers and garbage on the socket do
// not get in the way. Every test has a runtime folder of its own, so that no
// launcher of a real session is ever met.
#include "DesktopWatch.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "WindowManager.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

class tst_OneLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void secondOfSameFolderHandsOver_data();
    void secondOfSameFolderHandsOver();
    void otherFolderStartsItsOwn();
    void startsAfterKilledLauncher();
    void garbageOnSocketIsIgnored_data();
    void garbageOnSocketIsIgnored();
    void sameFolderMeetsQuietly_data();
    void sameFolderMeetsQuietly();
    void longCommonPathStartsItsOwn();

private:
    QProcessEnvironment environment() const;
    // A launcher of folder, its window shown; from workingDir when given.
    std::unique_ptr<LauncherRun> startShown(const QString &folder, QString *pWhy,
                                            const QString &workingDir = QString()) const;
    // Starts a launcher of folder as a desktop would and waits for it to end;
    // its exit code, -1 if it crashed or did not end in time. What it wrote
    // on standard error goes to m_secondErrors.
    int runToEnd(const QString &folder, const QString &workingDir = QString()) const;
    // The only socket in the runtime folder; empty if there is none or more.
    QString socketPath() const;
    // Minimises launcher's window, which leaves it hidden and not active.
    void minimise(const LauncherRun &launcher) const;
    // Has a second launcher of folder hand over to first: it ends with 0,
    // and first's window is shown, restored and active, and the only one of
    // first.
    void handsOver(LauncherRun &first, const QString &folder,
                   const QString &workingDir = QString()) const;

    XvfbServer m_xvfb;
    WindowManager m_wm;
    std::unique_ptr<XClient> m_x;
    std::unique_ptr<QTemporaryDir> m_runtime;
    // The launchers' environment; a test may change it before it starts one.
    QProcessEnvironment m_env;
    std::unique_ptr<QTemporaryDir> m_scratch;
    mutable int m_started = 0;
    mutable QByteArray m_secondErrors;
};

void tst_OneLauncher::initTestCase()
{
    QString why;
    // Room for two windows side by side, away from the parked pointer.
    QVERIFY2(m_xvfb.start(&why, 1600, 1200), qPrintable(why));
    QVERIFY2(m_wm.start(m_xvfb.display(), &why), qPrintable(why));
    m_x = std::make_unique<XClient>(m_xvfb.display());
    QVERIFY(m_x->isConnected());
}

void tst_OneLauncher::init()
{
    // QTemporaryDir makes it 0700, as a session's runtime folder is.
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    m_env = LauncherRun(m_xvfb.display()).environment();
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    m_env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
}

void tst_OneLauncher::cleanup()
{
    m_runtime.reset();
}

QProcessEnvironment tst_OneLauncher::environment() const
{
    return m_env;
}

std::unique_ptr<LauncherRun> tst_OneLauncher::startShown(const QString &folder, QString *pWhy,
                                                         const QString &workingDir) const
{
    auto run = std::make_unique<LauncherRun>(m_xvfb.display());
    run->setErrorFile(m_scratch->filePath(QStringLiteral("launcher-%1.err").arg(++m_started)));
    if (!run->start(folder + QStringLiteral("/Launcher"), environment(), pWhy, QStringList(),
                    workingDir) ||
        !run->waitForWindows(pWhy))
        return nullptr;
    return run;
}

int tst_OneLauncher::runToEnd(const QString &folder, const QString &workingDir) const
{
    QProcess second;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("test-launcher-2_TIME0"));
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::SeparateChannels);
    second.setStandardOutputFile(QProcess::nullDevice());
    if (!workingDir.isEmpty())
        second.setWorkingDirectory(workingDir);
    second.start(folder + QStringLiteral("/Launcher"), QStringList());
    const bool ended = second.waitForFinished(LauncherRun::kWaitMs);
    m_secondErrors = second.readAllStandardError();
    if (!ended) {
        second.kill();
        second.waitForFinished(LauncherRun::kWaitMs);
        return -1;
    }
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

QString tst_OneLauncher::socketPath() const
{
    const QFileInfoList entries =
        QDir(m_runtime->path()).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
    return entries.size() == 1 ? entries.first().filePath() : QString();
}

void tst_OneLauncher::minimise(const LauncherRun &launcher) const
{
    QVERIFY(LauncherRun::xdotool(m_xvfb.display(),
                                 {QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                  QString::number(launcher.window())}));
    QVERIFY(TestWait::until([&] {
        return m_x->windowsOf(launcher.processId()).isEmpty() &&
               m_x->activeWindow() != launcher.window();
    }));
}

void tst_OneLauncher::handsOver(LauncherRun &first, const QString &folder,
                                const QString &workingDir) const
{
    const QString title = first.title();
    const auto others = m_x->windowsTitled(title).size() - m_x->windowsOf(first.processId()).size();
    DesktopWatch watch(m_xvfb.display());
    QCOMPARE(runToEnd(folder, workingDir), 0);
    // The desktop's notice of the second start ends, though it shows no window.
    QVERIFY2(watch.waitForStartupMessage(
                 [](const QByteArray &m) { return m == "remove: ID=test-launcher-2_TIME0"; },
                 LauncherRun::kWaitMs),
             "the second start's notification was not ended");
    QVERIFY2(TestWait::until([&] { return m_x->activeWindow() == first.window(); }),
             "the first launcher's window did not become the active one");
    QCOMPARE(m_x->windowsOf(first.processId()), QList<XClient::WindowId>{first.window()});
    QCOMPARE(m_x->windowsTitled(title).size(), others + 1);
    QVERIFY(first.isRunning());
}

void tst_OneLauncher::secondOfSameFolderHandsOver_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("before");
    QTest::newRow("active") << false << QStringLiteral("active");
    QTest::newRow("active, through a link") << true << QStringLiteral("active");
    QTest::newRow("minimised") << false << QStringLiteral("minimised");
    QTest::newRow("minimised, through a link") << true << QStringLiteral("minimised");
    QTest::newRow("another window active") << false << QStringLiteral("other");
}

void tst_OneLauncher::secondOfSameFolderHandsOver()
{
    QFETCH(bool, throughLink);
    QFETCH(QString, before);

    SuiteFolder folder;
    QString why;
    QVERIFY2(folder.copyDemo(&why), qPrintable(why));
    const auto first = startShown(folder.path(), &why);
    QVERIFY2(first, qPrintable(why));
    QVERIFY(TestWait::until([&] { return m_x->activeWindow() == first->window(); }));

    // Another program's window, made active after the launcher's.
    SuiteFolder otherFolder;
    std::unique_ptr<LauncherRun> other;
    if (before == QLatin1String("other")) {
        QVERIFY2(otherFolder.copyDemo(&why), qPrintable(why));
        other = startShown(otherFolder.path(), &why);
        QVERIFY2(other, qPrintable(why));
        QVERIFY(TestWait::until([&] { return m_x->activeWindow() == other->window(); }));
    } else if (before == QLatin1String("minimised")) {
        minimise(*first);
    }
    if (QTest::currentTestFailed())
        return;

    QString second = folder.path();
    if (throughLink) {
        second = folder.scratchPath(QStringLiteral("link"));
        QVERIFY(QFile::link(folder.path(), second));
    }
    handsOver(*first, second);
    if (other)
        QVERIFY(other->isRunning());
}

void tst_OneLauncher::otherFolderStartsItsOwn()
{
    SuiteFolder folder;
    SuiteFolder copy;
    QString why;
    QVERIFY2(folder.copyDemo(&why) && copy.copyDemo(&why), qPrintable(why));
    const auto first = startShown(folder.path(), &why);
    QVERIFY2(first, qPrintable(why));
    const auto second = startShown(copy.path(), &why);
    QVERIFY2(second, qPrintable(why));
    QVERIFY(first->isRunning());
    QCOMPARE(m_x->windowsTitled(first->title()).size(), 2);
    // Each still takes over from a later launcher of its own folder.
    minimise(*first);
    handsOver(*first, folder.path());
    minimise(*second);
    handsOver(*second, copy.path());
}

void tst_OneLauncher::startsAfterKilledLauncher()
{
    SuiteFolder folder;
    QString why;
    QVERIFY2(folder.copyDemo(&why), qPrintable(why));
    auto killed = startShown(folder.path(), &why);
    QVERIFY2(killed, qPrintable(why));
    const QString stale = socketPath();
    QVERIFY(!stale.isEmpty());
    QCOMPARE(::kill(pid_t(killed->processId()), SIGKILL), 0);
    QVERIFY(TestWait::until([&] { return !killed->isRunning(); }));
    QVERIFY2(QFileInfo::exists(stale), "the killed launcher left no socket behind");

    const auto next = startShown(folder.path(), &why);
    QVERIFY2(next, qPrintable(why));
    minimise(*next);
    handsOver(*next, folder.path());
}

void tst_OneLauncher::garbageOnSocketIsIgnored_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::addColumn<bool>("staysConnected");
    QTest::addColumn<int>("clients"); // that many connections, each sending the garbage
    QRandomGenerator random(1);
    QByteArray bytes(4096, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    QTest::newRow("random bytes") << bytes << false << 1;
    QTest::newRow("random line") << bytes.left(100).replace('\n', ' ') + '\n' << false << 1;
    QTest::newRow("over-long request")
        << QByteArray("SuiteLauncher/1 raise ") + QByteArray(1 << 20, 'x') + '\n'
        << false << 1;
    QTest::newRow("request in pieces, never ended")
        << QByteArray("SuiteLauncher/1 raise") << true << 1;
    QTest::newRow("silent client") << QByteArray() << true << 1;
    // More idle clients than the launcher serves at once.
    QTest::newRow("twenty silent clients") << QByteArray() << true << 20;
    QTest::newRow("twenty clients, requests never ended")
        << QByteArray("SuiteLauncher/1 raise") << true << 20;
}

void tst_OneLauncher::garbageOnSocketIsIgnored()
{
    QFETCH(QByteArray, garbage);
    QFETCH(bool, staysConnected);
    QFETCH(int, clients);

    SuiteFolder folder;
    QString why;
    QVERIFY2(folder.copyDemo(&why), qPrintable(why));
    const auto first = startShown(folder.path(), &why);
    QVERIFY2(first, qPrintable(why));
    const QString path = socketPath();
    QVERIFY(!path.isEmpty());

    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < clients; ++i) {
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(path);
        QVERIFY(client->waitForConnected(LauncherRun::kWaitMs));
        if (!garbage.isEmpty()) {
            client->write(garbage);
            // The launcher may close the connection before it has all of it.
            client->waitForBytesWritten(LauncherRun::kWaitMs);
        }
        if (!staysConnected)
            client->disconnectFromServer();
        held.push_back(std::move(client));
    }

    // While the client holds its connection, if it does.
    minimise(*first);
    handsOver(*first, folder.path());
}

void tst_OneLauncher::sameFolderMeetsQuietly_data()
{
    QTest::addColumn<QByteArray>("folderName"); // bytes on disk
    QTest::addColumn<QString>("runtime");       // XDG_RUNTIME_DIR: "-" unset, else set so
    QTest::addColumn<int>("runtimeMode");       // of the runtime folder, where one is made

    QTest::newRow("folder name not UTF-8") << QByteArray("Suite \xff\xfe\xc3") << "private" << 0700;
    // Each launcher would take its own working folder's "run".
    QTest::newRow("relative XDG_RUNTIME_DIR") << QByteArray("suite") << "run" << 0700;
    QTest::newRow("XDG_RUNTIME_DIR unset") << QByteArray("suite") << "-" << 0;
    QTest::newRow("XDG_RUNTIME_DIR open to others") << QByteArray("suite") << "private" << 0755;
}

// Any folder name, and any runtime folder setting, still gives one launcher
// per folder, and no start says anything on standard error.
void tst_OneLauncher::sameFolderMeetsQuietly()
{
    QFETCH(QByteArray, folderName);
    QFETCH(QString, runtime);
    QFETCH(int, runtimeMode);

    SuiteFolder folder;
    QString why;
    QVERIFY2(folder.copyDemo(&why), qPrintable(why));
    // Started through a link with a plain name, which any locale can spell.
    const QByteArray real = QFile::encodeName(folder.root()) + '/' + folderName;
    if (folderName != "suite")
        QCOMPARE(::rename(QFile::encodeName(folder.path()).constData(), real.constData()), 0);
    const QString links = m_scratch->filePath(QStringLiteral("links"));
    QVERIFY(QDir().mkpath(links));
    QCOMPARE(::symlink((real + "/Launcher").constData(),
                       QFile::encodeName(links + QStringLiteral("/Launcher")).constData()),
             0);

    // Two working folders, each with a folder of the relative name.
    const QString firstDir = m_scratch->filePath(QStringLiteral("one"));
    const QString secondDir = m_scratch->filePath(QStringLiteral("two"));
    for (const QString &dir : {firstDir, secondDir})
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/run")));
    m_env.insert(QStringLiteral("TMPDIR"), m_runtime->path());
    if (runtime == QLatin1String("-")) {
        m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    } else if (runtime == QLatin1String("private")) {
        const QString dir = m_scratch->filePath(QStringLiteral("private"));
        QVERIFY(QDir().mkpath(dir));
        QCOMPARE(::chmod(QFile::encodeName(dir).constData(), mode_t(runtimeMode)), 0);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    } else {
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }

    const auto first = startShown(links, &why, firstDir);
    QVERIFY2(first, qPrintable(why));
    minimise(*first);
    handsOver(*first, links, secondDir);
    QCOMPARE(m_secondErrors, QByteArray());
    QCOMPARE(first->errorOutput(), QByteArray());
    if (folderName != "suite")
        ::rename(real.constData(), QFile::encodeName(folder.path()).constData());
}

// Folders that differ only past the 511th byte of their paths are two suites,
// also where those 511 bytes name a folder of their own, their parent.
void tst_OneLauncher::longCommonPathStartsItsOwn()
{
    SuiteFolder probe;
    QString parent;
    const int room = 511 - int(QFile::encodeName(probe.root()).size()) - 1;
    for (int left = room; left > 0;) {
        if (!parent.isEmpty()) {
            parent += QLatin1Char('/');
            --left;
        }
        // Never a lone "/" left over at the end.
        int length = qMin(left, 100);
        if (left - length == 1)
            --length;
        parent += QString(length, QLatin1Char('p'));
        left -= length;
    }
    SuiteFolder first(parent + QStringLiteral("/one"));
    QCOMPARE(QFile::encodeName(QFileInfo(first.path()).path()).size(), 511);
    QString why;
    QVERIFY2(first.copyDemo(&why), qPrintable(why));
    const QString second = QFileInfo(first.path()).path() + QStringLiteral("/two");
    QVERIFY(TestFiles::copyTree(first.path(), second));

    const auto one = startShown(first.path(), &why);
    QVERIFY2(one, qPrintable(why));
    const auto two = startShown(second, &why);
    QVERIFY2(two, qPrintable(why));
    QVERIFY(one->isRunning());
    QVERIFY(two->isRunning());
}

QTEST_MAIN(tst_OneLauncher)
#include "tst_onelauncher.moc"
