// The demo suite as a user has it: the built launcher, the real suite-open
// in the suite folder, and the demo product bundles. A click on a product button must start that
// product, which then runs on by itself.
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

class tst_DemoLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void productButtonStartsProduct_data();
    void productButtonStartsProduct();
    void closeEndsWithZero();

private:
    QList<QByteArray> recordedStarts() const;

    SuiteFolder m_folder{QStringLiteral("D\u00e9mo Suite \u00fc")};
    QString m_record;
    XvfbServer m_xvfb;
    std::unique_ptr<LauncherRun> m_run;
    QList<qint64> m_started;
};

void tst_DemoLaunch::initTestCase()
{
    QString why;
    QVERIFY2(m_folder.isValid() && m_folder.copyDemo(&why), qPrintable(why));
    QVERIFY(
        QFileInfo(m_folder.filePath("Disc Kit.app/Contents/MacOS/demo-product")).isExecutable());

    // The real opener lies in the suite folder, as the demo suite carries it;
    // nothing on the search path could stand in for it.
    QVERIFY(m_folder.installOpener());
    m_record = m_folder.scratchPath(QStringLiteral("started"));

    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    QProcessEnvironment env = m_run->environment();
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("DEMO_PRODUCT_RECORD"), m_record);
    QVERIFY2(m_run->start(m_folder.filePath("Launcher"), env, &why), qPrintable(why));
    QVERIFY2(m_run->waitForWindows(&why), qPrintable(why));
}

void tst_DemoLaunch::cleanupTestCase()
{
    for (qint64 pid : m_started)
        ::kill(pid_t(pid), SIGKILL);
    m_run.reset();
    m_xvfb.stop();
}

QList<QByteArray> tst_DemoLaunch::recordedStarts() const
{
    QFile file(m_record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\n');
}

void tst_DemoLaunch::productButtonStartsProduct_data()
{
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<QString>("product");
    // The middle of each product button as the form places it.
    QTest::newRow("DVD") << QPoint(70, 135) << QStringLiteral("Disc Kit");
    QTest::newRow("Video") << QPoint(70, 235) << QStringLiteral("Film Kit");
}

void tst_DemoLaunch::productButtonStartsProduct()
{
    QFETCH(QPoint, where);
    QFETCH(QString, product);

    QFile::remove(m_record);
    QVERIFY(m_run->moveTo(where));
    QVERIFY(m_run->click());

    // The product writes "<pid> <name>" once it runs.
    qint64 pid = 0;
    const QDeadlineTimer deadline(LauncherRun::kWaitMs);
    while (pid == 0 && !deadline.hasExpired()) {
        QThread::msleep(50);
        for (const QByteArray &line : recordedStarts()) {
            const auto space = line.indexOf(' ');
            if (space > 0 && QString::fromUtf8(line.mid(space + 1)) == product)
                pid = line.left(space).toLongLong();
        }
    }
    QVERIFY2(pid > 0, qPrintable(product + " was not started"));
    m_started << pid;

    // Its window names it, and it lives on by itself.
    XClient x(m_xvfb.display());
    const QList<XClient::WindowId> windows = x.waitForWindowsOf(pid, LauncherRun::kWaitMs);
    QVERIFY2(!windows.isEmpty(), "the product showed no window");
    QCOMPARE(x.title(windows.first()), product);
    QVERIFY(TestProcess::isRunning(pid));
    QVERIFY(m_run->isRunning());
}

void tst_DemoLaunch::closeEndsWithZero()
{
    QString why;
    QVERIFY2(m_run->closeAndWait(&why), qPrintable(why));
    QCOMPARE(m_run->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_run->exitCode(), 0);
    // The products started from it run on after it has ended.
    for (qint64 pid : qAsConst(m_started))
        QVERIFY(TestProcess::isRunning(pid));
}

QTEST_MAIN(tst_DemoLaunch)
#include "tst_demolaunch.moc"
