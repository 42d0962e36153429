// demo-product: which product it names, its window, and the program's
// options and record as tests and the demo use them.

#include "ProductName.h"
#include "ProductWindow.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
#include <QTextCodec>
#endif
#include <QtTest>

#include <sys/stat.h>

// Checks the product from the inside out: namesProduct() calls the name rule directly,
// windowShowsProduct() builds the window in this process, and programRecordsAndQuits() copies the
// built binary into a fresh folder and judges it by its exit status, messages and record. Each
// test runs once per row of its _data function.
class tst_DemoProduct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesProduct_data();
    void namesProduct();
    void windowShowsProduct_data();
    void windowShowsProduct();
    void programRecordsAndQuits_data();
    void programRecordsAndQuits();
};

void tst_DemoProduct::initTestCase()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 turns file names into bytes through the locale's codec. In a plain C locale the é of
    // "Démo Tool.app" would be lost, and the copied program could not be found under its name.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
#endif
}

void tst_DemoProduct::namesProduct_data()
{
    QTest::addColumn<QString>("argv0");
    QTest::addColumn<QString>("executablePath");
    QTest::addColumn<QString>("expected");

    const QString inBundle = QStringLiteral("/suite/Tool A.app/Contents/MacOS/demo-product");
    QTest::newRow("in a bundle") << inBundle << inBundle << "Tool A";
    QTest::newRow("non-ASCII bundle name")
        << QString::fromUtf8("/s/Démo 日本.app/Contents/MacOS/demo-product")
        << QString::fromUtf8("/s/Démo 日本.app/Contents/MacOS/demo-product")
        << QString::fromUtf8("Démo 日本");
    QTest::newRow("relative bundle path") << "Tool.app/Contents/MacOS/run"
                                          << "/x/Tool.app/Contents/MacOS/run"
                                          << "Tool";
    // The first argument holds no folder here, so "Tool" can come from the second path alone.
    QTest::newRow("started by name, file in a bundle") << "demo-product"
                                                       << "/s/Tool.app/Contents/MacOS/demo-product"
                                                       << "Tool";
    QTest::newRow("not in a bundle") << "/usr/bin/demo-product"
                                     << "/usr/bin/demo-product"
                                     << "demo-product";
    QTest::newRow("not in a bundle, renamed") << "./Video Tool"
                                              << "/opt/x/Video Tool"
                                              << "Video Tool";
    QTest::newRow("Contents without MacOS") << "/s/Tool.app/Contents/demo-product"
                                            << "/s/Tool.app/Contents/demo-product"
                                            << "demo-product";
    QTest::newRow("folder not named .app") << "/s/Tool/Contents/MacOS/run"
                                           << "/s/Tool/Contents/MacOS/run"
                                           << "run";
    // Taking ".app" off this folder's name would leave nothing, so the file's own name "run" is
    // expected.
    QTest::newRow("bundle named only .app") << "/s/.app/Contents/MacOS/run"
                                            << "/s/.app/Contents/MacOS/run"
                                            << "run";
}

void tst_DemoProduct::namesProduct()
{
    QFETCH(QString, argv0);
    QFETCH(QString, executablePath);
    QFETCH(QString, expected);

    QCOMPARE(ProductName::forProgram(argv0, executablePath), expected);
}

void tst_DemoProduct::windowShowsProduct_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << "Video Tool";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Démo 日本");
    // Characters that mean something in rich text must come back from windowTitle() and text()
    // unchanged, with "&" not turned into "&amp;".
    QTest::newRow("markup-like") << "<b>Tool</b> & Co";
}

void tst_DemoProduct::windowShowsProduct()
{
    QFETCH(QString, name);

    ProductWindow window(name);
    window.show();
    // show() merely asks for the window; its size and the label's visibility are checked once it
    // is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), name);
    QCOMPARE(window.size(), QSize(400, 200));
    QLabel *label = window.findChild<QLabel *>();
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), name + " is running");
    // Compared with the application's font, not with a fixed number, so that the check holds for
    // whatever default size the platform has. pointSizeF() is -1 for a font sized in pixels, so
    // the label's font needs a size in points.
    QVERIFY(label->font().pointSizeF() > QApplication::font().pointSizeF());
}

void tst_DemoProduct::programRecordsAndQuits_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<QString>("expectedName"); // empty: no record

    QTest::newRow("quits after the given time")
        << "demo-product" << QStringList{"--quit-after", "100"} << 0 << "demo-product";
    QTest::newRow("option with =")
        << "demo-product" << QStringList{"--quit-after=50"} << 0 << "demo-product";
    // An argument the program does not know must not stop it, and 0 is a valid time.
    QTest::newRow("other arguments ignored")
        << "demo-product" << QStringList{"-psn_0_12345", "--quit-after", "0"} << 0
        << "demo-product";
    // The same binary, run from another place: the recorded name has to follow the folder it lies
    // in.
    QTest::newRow("copied into a bundle")
        << QString::fromUtf8("Démo Tool.app/Contents/MacOS/demo-product")
        << QStringList{"--quit-after", "100"} << 0 << QString::fromUtf8("Démo Tool");
    // This row and the two below expect status 2 and, by the empty name, no record at all.
    QTest::newRow("time missing") << "demo-product" << QStringList{"--quit-after"} << 2
                                  << QString();
    QTest::newRow("time not a number")
        << "demo-product" << QStringList{"--quit-after", "soon"} << 2 << QString();
    QTest::newRow("negative time")
        << "demo-product" << QStringList{"--quit-after=-5"} << 2 << QString();
}

void tst_DemoProduct::programRecordsAndQuits()
{
    QFETCH(QString, location);
    QFETCH(QStringList, args);
    QFETCH(int, expectedStatus);
    QFETCH(QString, expectedName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(location);
    // QFile::copy() makes no folders, so the bundle's Contents/MacOS has to exist before the copy.
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QVERIFY(QFile::copy(QStringLiteral(DEMO_PRODUCT_PATH), program));
    QVERIFY(::chmod(QFile::encodeName(program).constData(), 0755) == 0);
    const QString recordFile = dir.filePath(QStringLiteral("record"));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DEMO_PRODUCT_RECORD"), recordFile);
    process.setProcessEnvironment(env);
    process.start(program, args);
    QVERIFY(process.waitForStarted(10000));
    // Taken while the process is known to have started: QProcess gives 0 once it has ended.
    const qint64 pid = process.processId();
    const bool finished = process.waitForFinished(30000);
    // Killed before the check below, which leaves the test on failure, so that a hanging program
    // is not left to the destructor.
    if (!finished)
        process.kill();
    QVERIFY2(finished, "demo-product did not quit");

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), expectedStatus);
    QFile record(recordFile);
    if (expectedName.isEmpty()) {
        QVERIFY(!record.exists());
        QVERIFY(process.readAllStandardError().contains("--quit-after"));
        return;
    }
    QVERIFY(record.open(QIODevice::ReadOnly));
    // The whole file is one line such as "4711 Démo Tool". The pid ties the record to the process
    // started here.
    QCOMPARE(QString::fromUtf8(record.readAll()), QString::number(pid) + ' ' + expectedName + '\n');
}

QTEST_MAIN(tst_DemoProduct)
#include "tst_demoproduct.moc"
