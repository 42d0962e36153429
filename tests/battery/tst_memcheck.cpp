// The launcher under Valgrind's memcheck, from start to a clean close on a
// complete suite (the demo suite when the build made one), and on one whose
// pictures are of kinds that Qt's own decoders get wrong: memcheck must find
// no error, and no leak that the launcher itself made. Suppressions in
// tests/valgrind.supp name third-party libraries only.

#include "SuiteRun.h"
#include "TestPng.h"
#include "XDisplay.h"

#include <QtTest>

#include <cstdio>

using namespace suiterun;

namespace {

// Qt under memcheck starts some fifty times slower than natively.
const int kWaitMs = 600000;
const int kMemcheckErrorStatus = 99;

} // namespace

class tst_Memcheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startAndClose_data();
    void startAndClose();

private:
    XvfbServer m_xvfb;
    QTemporaryDir m_tmp;
};

void tst_Memcheck::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QString error;
    QVERIFY2(m_xvfb.start(&error), qPrintable(error));
}

void tst_Memcheck::startAndClose_data()
{
    QTest::addColumn<bool>("rgb16Keyed");

    QTest::newRow("complete suite") << false;
    // Qt 5.15 and 6.4 leave part of each row of these unwritten.
    QTest::newRow("16-bit RGB pictures with a transparent colour") << true;
}

void tst_Memcheck::startAndClose()
{
    QFETCH(bool, rgb16Keyed);

    const QString suite = m_tmp.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    QString why;
    if (!demo.isEmpty() && QFileInfo::exists(demo + QStringLiteral("/Launcher")))
        QVERIFY2(copyTree(demo, suite, &why), qPrintable(why));
    else
        QVERIFY2(layOutGoodSuite(suite, &why), qPrintable(why));
    if (rgb16Keyed) {
        for (const QString &name : pictureNames()) {
            const QSize size =
                name == QStringLiteral("background") ? QSize(688, 419) : QSize(141, 51);
            QVERIFY(writeFile(suite + QStringLiteral("/images/") + name + QStringLiteral(".png"),
                              TestPng::rgb16Keyed(size)));
        }
    }

    const QString log = suite + QStringLiteral(".memcheck.log");
    const QStringList arguments{
        QStringLiteral("--tool=memcheck"),
        QStringLiteral("--error-exitcode=%1").arg(kMemcheckErrorStatus),
        QStringLiteral("--leak-check=full"), QStringLiteral("--show-leak-kinds=definite"),
        QStringLiteral("--errors-for-leak-kinds=definite"), QStringLiteral("--num-callers=40"),
        // A helper that a library forks (dbus-launch, say) is not ours to check,
        // and would write over the log.
        QStringLiteral("--child-silent-after-fork=yes"),
        QStringLiteral("--suppressions=") + QStringLiteral(VALGRIND_SUPPRESSIONS),
        QStringLiteral("--log-file=") + log, suite + QStringLiteral("/Launcher")};

    LauncherRun run(m_xvfb.display());
    QVERIFY2(run.start(QStringLiteral("valgrind"), arguments, suite,
                       launcherEnvironment(m_xvfb.display(), QStringLiteral("C.UTF-8")), kWaitMs,
                       &why),
             qPrintable(why));
    QStringList windows;
    QVERIFY2(run.waitForWindows(kWaitMs, &windows, &why), qPrintable(why));
    QVERIFY2(run.closeAndWait(windows.first(), kWaitMs, &why), qPrintable(why));

    QFile report(log);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    const bool clean = text.contains("ERROR SUMMARY: 0 errors");
    if (!clean || run.exitCode() != 0)
        std::fputs(text.constData(), stderr); // the whole report: too long for a message
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.exitCode() != kMemcheckErrorStatus, "memcheck found errors: see its report");
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(clean, "memcheck found errors: see its report");
}

QTEST_GUILESS_MAIN(tst_Memcheck)
#include "tst_memcheck.moc"
