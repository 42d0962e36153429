#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "XvfbServer.h"

#include <QtTest>

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closingExitsWithZero_data();
    void closingExitsWithZero();

private:
    XvfbServer m_xvfb;
    QTemporaryDir m_tmp;
};

void tst_Startup::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QString error;
    QVERIFY2(m_xvfb.start(&error), qPrintable(error));

    // On X the launcher also loads libdbus, which keeps one allocation to the
    // end; the sanitizer build must not count it against the launcher.
    QVERIFY(TestFiles::writeFile(m_tmp.filePath(QStringLiteral("lsan.supp")),
                                 TestFiles::readFile(QStringLiteral(LSAN_SUPPRESSIONS)) +
                                     "\nleak:libdbus-1.so\n"));
}

void tst_Startup::closingExitsWithZero_data()
{
    QTest::addColumn<QString>("lang"); // null: no locale variable at all
    QTest::addColumn<bool>("relative");

    QTest::newRow("UTF-8 locale") << QStringLiteral("C.UTF-8") << false;
    QTest::newRow("no locale variables") << QString() << false;
    QTest::newRow("no locale variables, started as ./Launcher") << QString() << true;
}

void tst_Startup::closingExitsWithZero()
{
    QFETCH(QString, lang);
    QFETCH(bool, relative);

    // A suite folder of its own, with a non-ASCII name: the launcher, its
    // library and a configuration whose title is non-ASCII too.
    SuiteFolder folder(QString::fromUtf8("Su\xc3\xafte D\xc3\xa9mo \xe4\xb8\xad"));
    const QString suite = folder.path();
    const QString title = QString::fromUtf8("D\xc3\xa9mo \xce\xa9 \xc2\xa9 \xc3\xbc \xe4\xb8\xad");
    QString why;
    QVERIFY2(folder.layOut({{QStringLiteral("ProductConfig.xml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductConfig><Title>" +
                                 title.toUtf8() + "</Title></ProductConfig>\n"}},
                           &why),
             qPrintable(why));

    LauncherRun run(m_xvfb.display());
    QProcessEnvironment env = run.environment();
    LauncherRun::setLocale(&env, lang);
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               "suppressions=" + m_tmp.filePath(QStringLiteral("lsan.supp")));
    if (relative)
        QVERIFY2(run.start(QStringLiteral("./Launcher"), env, &why, {}, suite), qPrintable(why));
    else
        QVERIFY2(run.start(suite + "/Launcher", env, &why), qPrintable(why));
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));
    QCOMPARE(run.title(), title);

    QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
