#include "XDisplay.h"

#include <QtTest>

namespace {

const int kWaitMs = 60000; // generous: the sanitizer build starts slowly

} // namespace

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
    QFile shared(QStringLiteral(LSAN_SUPPRESSIONS));
    QVERIFY(shared.open(QIODevice::ReadOnly));
    QFile own(m_tmp.filePath(QStringLiteral("lsan.supp")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(shared.readAll() + "\nleak:libdbus-1.so\n");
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
    const QString suite =
        m_tmp.filePath(QString::fromUtf8(QTest::currentDataTag()) +
                       QString::fromUtf8("/Su\xc3\xafte D\xc3\xa9mo \xe4\xb8\xad"));
    QVERIFY(QDir().mkpath(suite));
    QVERIFY(QFile::copy(QStringLiteral(LAUNCHER_PATH), suite + "/Launcher"));
    QVERIFY(QFile::copy(QStringLiteral(LOG_PATH), suite + "/" + QFileInfo(LOG_PATH).fileName()));
    const QString title = QString::fromUtf8("D\xc3\xa9mo \xce\xa9 \xc2\xa9 \xc3\xbc \xe4\xb8\xad");
    QFile config(suite + "/ProductConfig.xml");
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductConfig><Title>" +
                 title.toUtf8() + "</Title></ProductConfig>\n");
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name == "LANG" || name == "LANGUAGE" || name.startsWith("LC_"))
            env.remove(name);
    }
    if (!lang.isNull())
        env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_xvfb.display());
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               "suppressions=" + m_tmp.filePath(QStringLiteral("lsan.supp")));

    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setProcessChannelMode(QProcess::ForwardedChannels);
    if (relative) {
        launcher.setWorkingDirectory(suite);
        launcher.setProgram(QStringLiteral("./Launcher"));
    } else {
        launcher.setProgram(suite + "/Launcher");
    }
    launcher.start();
    QVERIFY2(launcher.waitForStarted(kWaitMs), qPrintable(launcher.errorString()));

    XWindowCloser x(m_xvfb.display());
    QVERIFY(x.isConnected());
    const XWindowCloser::WindowId window = x.findByPid(launcher.processId(), kWaitMs);
    if (!window) {
        launcher.kill();
        launcher.waitForFinished(kWaitMs);
        QFAIL("the launcher showed no window");
    }
    QCOMPARE(x.title(window), title);

    QVERIFY(x.close(window));
    QVERIFY(launcher.waitForFinished(kWaitMs));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
