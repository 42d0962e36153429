// The demo suite as a user has it: the built launcher, the real suite-open
// and the demo product bundles. A click on a product button must start that
// product, which then runs on by itself.
#include "XDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const int kWaitMs = 60000; // generous: the sanitizer build starts slowly

bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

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
    bool click(const QPoint &p);
    QList<QByteArray> recordedStarts() const;

    QTemporaryDir m_tmp;
    QString m_suite;
    QString m_record;
    XvfbServer m_xvfb;
    QProcess m_launcher;
    XWindowCloser::WindowId m_window = 0;
    QList<qint64> m_started;
};

void tst_DemoLaunch::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_suite = m_tmp.filePath(QStringLiteral("D\u00e9mo Suite \u00fc"));
    QVERIFY(copyTree(QStringLiteral(DEMO_SUITE_DIR), m_suite));
    QVERIFY(QFileInfo(m_suite + "/Disc Kit.app/Contents/MacOS/demo-product").isExecutable());

    // Only the real opener is put first on the search path.
    const QString bin = m_tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::link(QStringLiteral(SUITE_OPEN_PATH), bin + "/suite-open"));
    m_record = m_tmp.filePath(QStringLiteral("started"));

    QString error;
    QVERIFY2(m_xvfb.start(&error), qPrintable(error));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("DEMO_PRODUCT_RECORD"), m_record);
    m_window =
        startOnDisplay(m_launcher, m_xvfb, m_suite + "/Launcher", bin, extra, kWaitMs, &error);
    QVERIFY2(m_window, qPrintable(error));
}

void tst_DemoLaunch::cleanupTestCase()
{
    for (qint64 pid : m_started)
        ::kill(pid_t(pid), SIGKILL);
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.kill();
        m_launcher.waitForFinished(kWaitMs);
    }
    m_xvfb.stop();
}

bool tst_DemoLaunch::click(const QPoint &p)
{
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    xdotool.setProcessEnvironment(env);
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                   QStringLiteral("--window"), QString::number(m_window), QString::number(p.x()),
                   QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
    return xdotool.waitForFinished(kWaitMs) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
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
    QVERIFY(click(where));

    // The product writes "<pid> <name>" once it runs.
    qint64 pid = 0;
    const QDeadlineTimer deadline(kWaitMs);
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
    XWindowCloser x(m_xvfb.display());
    const XWindowCloser::WindowId window = x.findByPid(pid, kWaitMs);
    QVERIFY2(window, "the product showed no window");
    QCOMPARE(x.title(window), product);
    QCOMPARE(::kill(pid_t(pid), 0), 0);
    QCOMPARE(m_launcher.state(), QProcess::Running);
}

void tst_DemoLaunch::closeEndsWithZero()
{
    XWindowCloser x(m_xvfb.display());
    QVERIFY(x.close(m_window));
    QVERIFY2(m_launcher.waitForFinished(kWaitMs), "the launcher did not end");
    QCOMPARE(m_launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher.exitCode(), 0);
    // The products started from it run on after it has ended.
    for (qint64 pid : qAsConst(m_started))
        QCOMPARE(::kill(pid_t(pid), 0), 0);
}

QTEST_MAIN(tst_DemoLaunch)
#include "tst_demolaunch.moc"
