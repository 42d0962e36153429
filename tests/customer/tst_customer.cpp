// The demo suite packed with suite-pack, on a customer's machine: a minimal
// Debian system with fontconfig and one font but no Qt and no X or Wayland
// libraries (made by make-root). Each run is a mount namespace of its own,
// chrooted into that system, as its user "customer" with a clean environment;
// the packed folder alone must start the launcher and the products, on X and
// on Wayland. Each test starts a launcher of its own.

#include "LauncherRun.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestProcess.h"
#include "TestWait.h"
#include "WindowLayout.h"
#include "XClient.h"
#include "XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WindowLayout::ButtonId)

namespace {

const int kWaitMs = LauncherRun::kWaitMs;
const char kStamp[] = "/.made-by-make-root";
const QString kUid = QStringLiteral("1000");
const QString kHome = QStringLiteral("/home/customer");
const QString kSuite = kHome + QStringLiteral("/Suite F\u00f6lder");
const QString kWaylandSocket = QStringLiteral("wayland-customer");

// Run by unshare in the new mount namespace, whose mounts the host never
// sees: "sh -c SCRIPT sh ROOT HOME RUNTIME VAR=VALUE... PROGRAM". The test's
// folders become the customer's home and runtime folder; the display's
// sockets are those of the host.
const char kEnterRoot[] = R"(set -e
root=$1 home=$2 runtime=$3
shift 3
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mkdir "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mount --bind "$home" "$root/home/customer"
mount --bind "$runtime" "$root/run/user/1000"
exec chroot --userspec=1000:1000 --groups=1000 "$root" /usr/bin/env -i "$@"
)";

bool run(const QString &program, const QStringList &arguments, QString *pOutput,
         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool ok =
        p.waitForFinished(kWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (pOutput)
        *pOutput = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
                   QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return ok;
}

// The lines of a program's standard error that are not WAYLAND_DEBUG's.
QString withoutProtocol(const QByteArray &errors)
{
    QStringList lines;
    for (const QByteArray &line : errors.split('\n'))
        if (!line.startsWith('[') && !line.trimmed().isEmpty())
            lines << QString::fromLocal8Bit(line);
    return lines.join(QLatin1Char('\n'));
}

// Whether WAYLAND_DEBUG's account of a client shows a toplevel titled title
// whose surface got a buffer attached and committed.
bool showsToplevel(const QByteArray &log, const QString &title)
{
    static const QRegularExpression xdgSurface(QStringLiteral(
        R"re(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))re"));
    static const QRegularExpression toplevel(
        QStringLiteral(R"re(-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))re"));
    static const QRegularExpression setTitle(
        QStringLiteral(R"re(-> xdg_toplevel@(\d+)\.set_title\("(.*)"\))re"));
    static const QRegularExpression attach(
        QStringLiteral(R"re(-> wl_surface@(\d+)\.attach\(wl_buffer@\d+, )re"));
    static const QRegularExpression commit(
        QStringLiteral(R"re(-> wl_surface@(\d+)\.commit\(\))re"));

    QHash<QString, QString> surfaceOfXdg, surfaceOfToplevel;
    QString titled; // the wl_surface of the toplevel with the title
    bool attached = false;
    for (const QByteArray &bytes : log.split('\n')) {
        const QString line = QString::fromUtf8(bytes);
        QRegularExpressionMatch m;
        if ((m = xdgSurface.match(line)).hasMatch()) {
            surfaceOfXdg.insert(m.captured(1), m.captured(2));
        } else if ((m = toplevel.match(line)).hasMatch()) {
            surfaceOfToplevel.insert(m.captured(2), surfaceOfXdg.value(m.captured(1)));
        } else if ((m = setTitle.match(line)).hasMatch()) {
            if (m.captured(2) == title)
                titled = surfaceOfToplevel.value(m.captured(1));
        } else if ((m = attach.match(line)).hasMatch()) {
            attached = attached || (!titled.isEmpty() && m.captured(1) == titled);
        } else if ((m = commit.match(line)).hasMatch()) {
            if (attached && m.captured(1) == titled)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_Customer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void windowShowsSuite();
    void productButtonStartsProduct_data();
    void productButtonStartsProduct();
    void homepageHandsAddressToXdgOpen();
    void closeEndsWithZero();
    void waylandWindow();

private:
    // unshare's arguments that run the program in the customer's root with
    // only the environment given.
    QStringList inRoot(const QStringList &environment, const QString &program) const;
    QString hostPath(const QString &inRoot) const { return m_home + inRoot.mid(kHome.size()); }
    QPoint buttonCenter(WindowLayout::ButtonId id) const;
    // Starts the packed launcher on X as the customer and waits for its
    // window; false, and why in *pWhy, if it shows none.
    bool startOnX(QString *pWhy);
    QString errors() const { return QString::fromLocal8Bit(m_run->errorOutput()); }

    QTemporaryDir m_tmp;
    QString m_root;
    QString m_home;    // the customer's home, on the host
    QString m_runtime; // the customer's XDG_RUNTIME_DIR, on the host
    QByteArray m_config;
    XvfbServer m_xvfb;
    std::unique_ptr<LauncherRun> m_run; // this test's launcher on X
    QList<qint64> m_started;            // the products this test's clicks started
};

QStringList tst_Customer::inRoot(const QStringList &environment, const QString &program) const
{
    return QStringList{QStringLiteral("--mount"),
                       QStringLiteral("--"),
                       QStringLiteral("/bin/sh"),
                       QStringLiteral("-c"),
                       QString::fromLatin1(kEnterRoot),
                       QStringLiteral("sh"),
                       m_root,
                       m_home,
                       m_runtime} +
           environment +
           QStringList{QStringLiteral("HOME=") + kHome,
                       QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"),
                       QStringLiteral("LANG=C.UTF-8"),
                       QStringLiteral("XDG_RUNTIME_DIR=/run/user/") + kUid, program};
}

// Where the form puts the button, at the size of its normal picture.
QPoint tst_Customer::buttonCenter(WindowLayout::ButtonId id) const
{
    const WindowLayout::Button &button = WindowLayout::button(id);
    const QString path = hostPath(kSuite) + QLatin1Char('/') +
                         QString::fromStdString(SuiteLayout::picturePath(button.normal));
    return QRect(button.geometry.topLeft(), QImage(path).size()).center();
}

void tst_Customer::initTestCase()
{
    QVERIFY2(::geteuid() == 0, "needs root: a mount namespace and chroot");
    m_root = QStringLiteral(CUSTOMER_ROOT_DIR);
    QVERIFY2(QFile::exists(m_root + QLatin1String(kStamp)),
             qPrintable(QStringLiteral("no customer's system in %1: tests/customer/make-root "
                                       "makes it (the test customer_root runs it)")
                            .arg(m_root)));
    QVERIFY(m_tmp.isValid());
    // Weston runs as the customer: it has to reach its runtime folder in here.
    QVERIFY(QFile::setPermissions(m_tmp.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ExeGroup |
                                                    QFile::ExeOther));
    m_home = m_tmp.filePath(QStringLiteral("home"));
    m_runtime = m_tmp.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(m_home) && QDir().mkpath(m_runtime));

    // Packed in one place, run from another: nothing may point back.
    const QString packed = m_tmp.filePath(QStringLiteral("packed"));
    QString output;
    QVERIFY2(
        run(QStringLiteral(SUITE_PACK_PATH), {QStringLiteral(DEMO_SUITE_DIR), packed}, &output),
        qPrintable(output));
    QVERIFY(TestFiles::copyTree(packed, hostPath(kSuite)));
    QVERIFY(QDir(packed).removeRecursively());
    m_config = TestFiles::readFile(hostPath(kSuite) + QStringLiteral("/ProductConfig.xml"));
    QVERIFY(!m_config.isEmpty());
    const QString owner = kUid + QLatin1Char(':') + kUid;
    QVERIFY2(
        run(QStringLiteral("chown"), {QStringLiteral("-R"), owner, m_home, m_runtime}, &output),
        qPrintable(output));
    QVERIFY(
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QString why;
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
}

bool tst_Customer::startOnX(QString *pWhy)
{
    m_run = std::make_unique<LauncherRun>(m_xvfb.display());
    m_run->setErrorFile(m_tmp.filePath(
        QStringLiteral("launcher-x11-%1.err").arg(QLatin1String(QTest::currentTestFunction()))));
    return m_run->start(
               QStringLiteral("unshare"), QProcessEnvironment::systemEnvironment(), pWhy,
               inRoot({QStringLiteral("DISPLAY=") + m_xvfb.display(),
                       QStringLiteral("DEMO_PRODUCT_RECORD=") + kHome + QStringLiteral("/started")},
                      kSuite + QStringLiteral("/Launcher"))) &&
           m_run->waitForWindows(pWhy);
}

// Nothing a test started is left for the next one.
void tst_Customer::cleanup()
{
    for (qint64 pid : qAsConst(m_started))
        ::kill(pid_t(pid), SIGKILL);
    m_started.clear();
    m_run.reset();
}

void tst_Customer::cleanupTestCase()
{
    m_xvfb.stop();
}

// The window is what suite-check paints for the packed folder with the
// customer's fonts, pixel for pixel: the background, the pictures and the
// texts in the fonts found there.
void tst_Customer::windowShowsSuite()
{
    QString why;
    QVERIFY2(startOnX(&why), qPrintable(why));
    QCOMPARE(m_run->title(), TestFiles::configValue(m_config, QStringLiteral("Title")));
    QCOMPARE(m_run->size(), WindowLayout::windowSize());

    const QString rendered = m_tmp.filePath(QStringLiteral("rendered"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_SYSROOT"), m_root);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_tmp.filePath(QStringLiteral("cache")));
    QString output;
    QVERIFY2(run(QStringLiteral(SUITE_CHECK_PATH),
                 {QStringLiteral("--render"), rendered, hostPath(kSuite)}, &output, env),
             qPrintable(output));
    const QImage expected =
        QImage(rendered + QStringLiteral("/start.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!expected.isNull(), qPrintable(output));

    // Text lies over the background where the suite's name goes.
    const QImage background(hostPath(kSuite) + QStringLiteral("/images/background.png"));
    const QRect nameArea(50, 13, 341, 32);
    const QImage shot = m_run->grabWhen(
        [&](const QImage &s) { return s.convertToFormat(QImage::Format_RGB32) == expected; });
    if (shot.isNull()) {
        const QString live = m_tmp.filePath(QStringLiteral("live.png"));
        m_run->grab().save(live);
        m_tmp.setAutoRemove(false);
        QFAIL(qPrintable(QStringLiteral("the window is not what suite-check renders; both kept: "
                                        "%1, %2/start.png")
                             .arg(live, rendered)));
    }
    QVERIFY2(shot.copy(nameArea).convertToFormat(QImage::Format_RGB32) !=
                 background.copy(nameArea).convertToFormat(QImage::Format_RGB32),
             "no text where the suite's name goes");
}

void tst_Customer::productButtonStartsProduct_data()
{
    QTest::addColumn<WindowLayout::ButtonId>("button");
    QTest::addColumn<QString>("key");
    QTest::newRow("DVD") << WindowLayout::ButtonId::Dvd << QStringLiteral("DVDName");
    QTest::newRow("Video") << WindowLayout::ButtonId::Video << QStringLiteral("VideoName");
}

void tst_Customer::productButtonStartsProduct()
{
    QFETCH(WindowLayout::ButtonId, button);
    QFETCH(QString, key);
    const QString product = TestFiles::configValue(m_config, key);
    QVERIFY(!product.isEmpty());
    QString why;
    QVERIFY2(startOnX(&why), qPrintable(why));

    const QString record = hostPath(kHome + QStringLiteral("/started"));
    QFile::remove(record);
    QVERIFY(m_run->moveTo(buttonCenter(button)));
    QVERIFY(m_run->click());

    // The product writes "<pid> <name>" once it runs.
    qint64 pid = 0;
    TestWait::until([&] {
        for (const QByteArray &line : TestFiles::readFile(record).split('\n')) {
            const auto space = line.indexOf(' ');
            if (space > 0 && QString::fromUtf8(line.mid(space + 1)) == product)
                pid = line.left(space).toLongLong();
        }
        return pid > 0;
    });
    QVERIFY2(pid > 0, qPrintable(product +
                                 QStringLiteral(" did not start; the launcher's "
                                                "standard error:\n") +
                                 errors()));
    m_started << pid;

    XClient x(m_xvfb.display());
    const QList<XClient::WindowId> windows = x.waitForWindowsOf(pid, kWaitMs);
    QVERIFY2(!windows.isEmpty(), qPrintable(product +
                                            QStringLiteral(" showed no window; the "
                                                           "launcher's standard "
                                                           "error:\n") +
                                            errors()));
    QCOMPARE(x.title(windows.first()), product);
    QVERIFY(TestProcess::isRunning(pid));
}

// The root's xdg-open records its argument count and arguments, each ended by a NUL.
void tst_Customer::homepageHandsAddressToXdgOpen()
{
    const QByteArray address =
        TestFiles::configValue(m_config, QStringLiteral("HomePage")).toUtf8();
    QVERIFY(!address.isEmpty());
    QString why;
    QVERIFY2(startOnX(&why), qPrintable(why));
    const QByteArray expected = "1" + QByteArray(1, '\0') + address + QByteArray(1, '\0');

    const QString record = hostPath(kHome + QStringLiteral("/xdg-open.record"));
    QFile::remove(record);
    QVERIFY(m_run->moveTo(buttonCenter(WindowLayout::ButtonId::HomePage)));
    QVERIFY(m_run->click());
    TestWait::until([&] { return TestFiles::readFile(record).count('\0') >= 2; });
    // The launcher waits for its opener, and the opener for this xdg-open,
    // which ends at once: when the launcher is back in its event loop, all
    // that the click started has been recorded.
    QVERIFY2(m_run->answersFromEventLoop(), "the launcher did not come back to its event loop");
    QByteArray recorded = TestFiles::readFile(record);
    QVERIFY2(recorded == expected,
             qPrintable(QStringLiteral("xdg-open was given \"%1\"; the launcher's standard "
                                       "error:\n%2")
                            .arg(QString::fromUtf8(recorded.replace('\0', "\\0")), errors())));
}

void tst_Customer::closeEndsWithZero()
{
    QString why;
    QVERIFY2(startOnX(&why), qPrintable(why));
    QVERIFY2(m_run->closeAndWait(&why), qPrintable(why));
    QVERIFY2(m_run->exitStatus() == QProcess::NormalExit && m_run->exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1; its standard error:\n%2")
                            .arg(m_run->exitCode())
                            .arg(errors())));
}

// On a Wayland desktop without X: the launcher makes its window through the
// packed Wayland plugin, titled and painted.
void tst_Customer::waylandWindow()
{
    QProcess weston;
    QProcessEnvironment westonEnv;
    westonEnv.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    westonEnv.insert(QStringLiteral("HOME"), m_runtime);
    westonEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    weston.setProcessEnvironment(westonEnv);
    weston.setProcessChannelMode(QProcess::MergedChannels);
    weston.setStandardOutputFile(m_tmp.filePath(QStringLiteral("weston.log")));
    // As the customer, who then owns its socket.
    weston.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=") + kUid, QStringLiteral("--regid=") + kUid,
                  QStringLiteral("--clear-groups"), QStringLiteral("weston"),
                  QStringLiteral("--backend=headless-backend.so"),
                  QStringLiteral("--socket=") + kWaylandSocket, QStringLiteral("--no-config")});
    QVERIFY2(weston.waitForStarted(kWaitMs), qPrintable(weston.errorString()));
    const QString socket = m_runtime + QLatin1Char('/') + kWaylandSocket;
    TestWait::until([&] { return QFile::exists(socket) || weston.state() != QProcess::Running; });
    QVERIFY2(QFile::exists(socket), qPrintable(QStringLiteral("weston made no socket: ") +
                                               QString::fromLocal8Bit(TestFiles::readFile(
                                                   m_tmp.filePath(QStringLiteral("weston.log"))))));

    const QString errorFile = m_tmp.filePath(QStringLiteral("launcher-wayland.err"));
    QProcess launcher;
    launcher.setStandardErrorFile(errorFile);
    launcher.start(
        QStringLiteral("unshare"),
        inRoot({QStringLiteral("WAYLAND_DISPLAY=") + kWaylandSocket,
                QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DEBUG=1")},
               kSuite + QStringLiteral("/Launcher")));
    QVERIFY2(launcher.waitForStarted(kWaitMs), qPrintable(launcher.errorString()));
    const QString title = TestFiles::configValue(m_config, QStringLiteral("Title"));
    bool shown = false;
    TestWait::until(
        [&] {
            shown = showsToplevel(TestFiles::readFile(errorFile), title);
            return shown || launcher.state() != QProcess::Running;
        },
        kWaitMs, 100);
    const bool running = launcher.state() == QProcess::Running;
    launcher.terminate();
    if (!launcher.waitForFinished(kWaitMs))
        launcher.kill();
    weston.terminate();
    if (!weston.waitForFinished(kWaitMs))
        weston.kill();
    const QString said = withoutProtocol(TestFiles::readFile(errorFile));
    QVERIFY2(shown, qPrintable(QStringLiteral("no window titled \"%1\" with a buffer on Wayland; "
                                              "the launcher said:\n%2")
                                   .arg(title, said)));
    QVERIFY2(running, qPrintable(QStringLiteral("the launcher ended after showing its window; "
                                                "it said:\n") +
                                 said));
}

QTEST_GUILESS_MAIN(tst_Customer)
#include "tst_customer.moc"
