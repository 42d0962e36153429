// The launcher under Valgrind's memcheck, from start to a clean close on a
// copy of the demo suite, and on one whose pictures are of kinds that Qt's own
// decoders get wrong, with the pointer over each product button, and a press and a click on the
// Homepage button that a stand-in opener records: memcheck must find no error, and no leak that the
// launcher itself made. Suppressions in tests/valgrind.supp name third-party
// libraries only.

#include "ColourSuite.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestPng.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QtTest>

#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <cstdio>

namespace {

// Qt under memcheck starts some fifty times slower than natively.
const int kWaitMs = 600000;
const int kMemcheckErrorStatus = 99;

// The middle of a button where the form places it, as big as its picture.
QPoint middle(const QString &suite, WindowLayout::ButtonId id)
{
    const WindowLayout::Button &b = WindowLayout::button(id);
    const QSize size =
        QImage(suite + QStringLiteral("/images/") +
               QLatin1String(SuiteLayout::pictureName(b.normal)) + QStringLiteral(".png"))
            .size();
    return b.geometry.topLeft() + QPoint(size.width() / 2, size.height() / 2);
}

} // namespace

class tst_Memcheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startUseAndClose_data();
    void startUseAndClose();

private:
    XvfbServer m_xvfb;
};

void tst_Memcheck::initTestCase()
{
    QString error;
    QVERIFY2(m_xvfb.start(&error), qPrintable(error));
}

void tst_Memcheck::startUseAndClose_data()
{
    QTest::addColumn<bool>("rgb16Keyed");

    QTest::newRow("complete suite") << false;
    // Qt 5.15 and 6.4 leave part of each row of these unwritten.
    QTest::newRow("16-bit RGB pictures with a transparent colour") << true;
}

void tst_Memcheck::startUseAndClose()
{
    QFETCH(bool, rgb16Keyed);

    SuiteFolder folder;
    const QString suite = folder.path();
    QString why;
    QVERIFY2(folder.isValid() && folder.copyDemo(&why), qPrintable(why));
    if (rgb16Keyed) {
        for (const QString &name : ColourSuite::pictureNames()) {
            const QSize size =
                name == QStringLiteral("background") ? WindowLayout::windowSize() : QSize(141, 51);
            QVERIFY(TestFiles::writeFile(suite + QStringLiteral("/images/") + name +
                                             QStringLiteral(".png"),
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

    // A stand-in opener first on the search path: records its arguments.
    const QString bin = folder.scratchPath(QStringLiteral("bin"));
    const QString record = suite + QStringLiteral(".opened");
    QVERIFY(
        TestFiles::writeProgram(bin + QStringLiteral("/suite-open"),
                                "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$MEMCHECK_OPEN_RECORD\"\n"));
    LauncherRun run(m_xvfb.display(), kWaitMs);
    QProcessEnvironment env = run.environment(bin);
    LauncherRun::setLocale(&env, QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MEMCHECK_OPEN_RECORD"), record);

    QVERIFY2(run.start(QStringLiteral("valgrind"), env, &why, arguments, suite), qPrintable(why));
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));

    // Hover over both product buttons, then press and click Homepage.
    QVERIFY(run.moveTo(middle(suite, WindowLayout::ButtonId::Video)));
    QVERIFY(run.moveTo(middle(suite, WindowLayout::ButtonId::Dvd)));
    QVERIFY(run.moveTo(middle(suite, WindowLayout::ButtonId::HomePage)));
    QVERIFY(run.press());
    QVERIFY(run.release());
    // The opener ran once the launcher had handled the click.
    const QDeadlineTimer deadline(kWaitMs);
    while (!QFileInfo::exists(record) && !deadline.hasExpired())
        QThread::msleep(100);
    QVERIFY2(QFileInfo::exists(record), "the click did not reach the opener");
    QVERIFY(run.moveTo(WindowLayout::bareSpot()));
    QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    QFile opened(record);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(opened.readAll().count('\n'), 1);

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
