// The first frame the launcher puts on the screen is the finished window:
// pixel for pixel what it shows once everything after start-up has run and
// it has been repainted whole. Work moved out of the way of the first frame
// must not show as a frame with a picture or a text still missing.

#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestPaths.h"
#include "WindowLayout.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

class tst_FirstFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstFrameIsFinished_data();
    void firstFrameIsFinished();

private:
    XvfbServer m_xvfb;
};

void tst_FirstFrame::initTestCase()
{
    QString error;
    // Room for the whole window at twice its size: only what is on screen can be grabbed.
    QVERIFY2(m_xvfb.start(&error, 1600, 1000), qPrintable(error));
}

void tst_FirstFrame::firstFrameIsFinished_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QString>("language"); // the user's, from the demo's languages; or none

    QTest::newRow("X11, demo") << "xcb" << 1 << QString();
    QTest::newRow("X11, demo at ratio 2") << "xcb" << 2 << QString();
    QTest::newRow("X11, Arabic texts") << "xcb" << 1 << "ar";
    QTest::newRow("X11, Japanese texts") << "xcb" << 1 << "ja";
    QTest::newRow("offscreen, demo") << "offscreen" << 1 << QString();
}

void tst_FirstFrame::firstFrameIsFinished()
{
    QFETCH(QString, platform);
    QFETCH(int, ratio);
    QFETCH(QString, language);

    SuiteFolder folder;
    QVERIFY(folder.isValid());
    QString why;
    QVERIFY2(folder.copyDemo(&why), qPrintable(why));
    const QString program = folder.filePath(QStringLiteral("first-frame"));
    QVERIFY(QFile::copy(QStringLiteral(FIRST_FRAME_PATH), program));
    if (!language.isEmpty())
        QVERIFY(QFileInfo::exists(
            folder.filePath(QStringLiteral("ProductConfig.%1.xml").arg(language))));
    const QString out = folder.scratchPath(QStringLiteral("frames"));
    QVERIFY(QDir().mkpath(out));

    LauncherRun run(m_xvfb.display());
    QProcessEnvironment env = run.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // As a desktop session gives it, so that Qt has nothing to warn of.
    const QString runtime = folder.scratchPath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (ratio != 1)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    // The launcher takes the user's languages from LANGUAGE before the locale.
    LauncherRun::setLocale(&env, QStringLiteral("C.UTF-8"));
    if (!language.isEmpty())
        env.insert(QStringLiteral("LANGUAGE"), language);
    run.setErrorFile(folder.scratchPath(QStringLiteral("stderr.txt")));
    QVERIFY2(run.start(program, env, &why, {out, QString::number(1000 * kTestTimeScale)}),
             qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), LauncherRun::kWaitMs);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             run.errorOutput().constData());
    // A start has nothing to tell the user's terminal.
    QCOMPARE(run.errorOutput(), QByteArray());

    const QImage first(out + QStringLiteral("/first.png"));
    const QImage settled(out + QStringLiteral("/settled.png"));
    QCOMPARE(first.size(), WindowLayout::windowSize() * ratio);
    QCOMPARE(settled.size(), first.size());
    int differ = 0;
    QPoint at;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if ((first.pixel(x, y) & 0xffffff) != (settled.pixel(x, y) & 0xffffff) && !differ++)
                at = QPoint(x, y);
    if (differ)
        folder.keep();
    QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels of the first frame differ from "
                                                    "the settled window, the first at (%2, %3); "
                                                    "both frames are in %4")
                                         .arg(differ)
                                         .arg(at.x())
                                         .arg(at.y())
                                         .arg(out)));
}

QTEST_GUILESS_MAIN(tst_FirstFrame)
#include "tst_firstframe.moc"
