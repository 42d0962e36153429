#include "KWinServer.h"
#include "SuiteFolder.h"
#include "TestPaths.h"
#include "TestWait.h"

#include <QProcess>
#include <QtTest>

namespace {

const int kWaitMs = 60000 * kTestTimeScale;

} // namespace

// The launcher on KDE Plasma's compositor (KWin, headless), whose
// focus-stealing prevention gives a token only to the active window: a
// second launcher brings the first forward, or at least makes KWin show that
// it asks for the user's attention, never nothing. KWin offers the tests no
// way to type or click, so what a click starts is covered on sway
// (tst_waylandactivation).
class tst_KWinActivation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secondLauncherAsksForward_data();
    void secondLauncherAsksForward();

private:
    SuiteFolder m_folder;
    KWinServer m_kwin;
    QProcessEnvironment m_env;
};

void tst_KWinActivation::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.isValid() && m_folder.copyDemo(&why), qPrintable(why));
    QVERIFY2(m_kwin.start(&why), qPrintable(why));
    m_env = m_kwin.clientEnvironment(QProcessEnvironment::systemEnvironment());
    m_env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    m_env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
}

void tst_KWinActivation::cleanupTestCase()
{
    m_kwin.stop();
}

void tst_KWinActivation::secondLauncherAsksForward_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("no token") << QString() << QString();
    QTest::newRow("token KWin refuses")
        << QStringLiteral("XDG_ACTIVATION_TOKEN") << QStringLiteral("made-up-token");
    QTest::newRow("startup id of another desktop")
        << QStringLiteral("DESKTOP_STARTUP_ID") << QStringLiteral("other-1-host-2_TIME3");
}

void tst_KWinActivation::secondLauncherAsksForward()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QProcess first;
    first.setProcessEnvironment(m_env);
    first.start(m_folder.filePath("Launcher"), QStringList());
    QVERIFY(first.waitForStarted(kWaitMs));
    QVERIFY2(TestWait::until([&] { return m_kwin.activePid() == first.processId(); }, kWaitMs),
             "the launcher's window did not show");
    // Another window takes the focus.
    QProcess other;
    other.setProcessEnvironment(m_env);
    other.start(QStringLiteral(DEMO_PRODUCT_PATH), QStringList());
    QVERIFY(other.waitForStarted(kWaitMs));
    QVERIFY(TestWait::until([&] { return m_kwin.activePid() == other.processId(); }, kWaitMs));
    QVERIFY(!m_kwin.demandsAttention(first.processId()));

    QProcessEnvironment env = m_env;
    if (!variable.isEmpty())
        env.insert(variable, value);
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(m_folder.filePath("Launcher"), QStringList());
    QVERIFY(second.waitForFinished(kWaitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(TestWait::until(
                 [&] {
                     return m_kwin.activePid() == first.processId() ||
                            m_kwin.demandsAttention(first.processId());
                 },
                 kWaitMs),
             "the first launcher's window neither became active nor asked for attention");

    for (QProcess *process : {&other, &first}) {
        process->terminate();
        QVERIFY(process->waitForFinished(kWaitMs));
    }
}

QTEST_GUILESS_MAIN(tst_KWinActivation)
#include "tst_kwinactivation.moc"
