// suite-pack as a vendor runs it: what the packed folder holds, what it loads
// when it runs, and that bad input leaves nothing half-written.
#include "FolderSnapshot.h"
#include "LauncherRun.h"
#include "SuiteFolder.h"
#include "SystemLibraries.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "TestWait.h"
#include "XvfbServer.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run
{
    int status = -1;
    bool crashed = false;
    int signal = 0;
    QString out;
    QString err;
};

// Runs a command line through sh, so that a test can give any bytes and
// resource limits; $SUITE_PACK names the packer.
Run runShell(const QString &script, const QStringList &arguments = QStringList(),
             const QString &workingDir = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SUITE_PACK"), QStringLiteral(SUITE_PACK_PATH));
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral("/bin/sh"), QStringList{"-c", script, "sh"} + arguments);
    Run run;
    if (!process.waitForFinished(120000 * kTestTimeScale))
        return run;
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run pack(const QString &folder, const QString &out)
{
    return runShell(QStringLiteral("exec \"$SUITE_PACK\" \"$@\""), {folder, out});
}

// Every entry under root that is not a plain file or folder.
QStringList specialEntries(const QString &root)
{
    QStringList special;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !(info.isFile() || info.isDir()))
            special << info.filePath();
    }
    return special;
}

// The files the dynamic loader loads for a library (ldd), resolved.
QStringList ldd(const QString &library)
{
    QProcess process;
    process.start(QStringLiteral("ldd"), {library});
    process.waitForFinished();
    QStringList files;
    static const QRegularExpression line(QStringLiteral("=> (/\\S+) "));
    auto it = line.globalMatch(QString::fromUtf8(process.readAllStandardOutput()));
    while (it.hasNext())
        files << QFileInfo(it.next().captured(1)).canonicalFilePath();
    return files;
}

// The shared objects mapped into a running process.
QStringList mappedObjects(qint64 pid)
{
    QStringList objects;
    const QString maps =
        QString::fromUtf8(TestFiles::readFile(QStringLiteral("/proc/%1/maps").arg(pid)));
    for (const QString &line : maps.split(QLatin1Char('\n'))) {
        const auto slash = line.indexOf(QLatin1Char('/'));
        if (slash > 0 && line.contains(QLatin1String(".so")))
            objects << line.mid(slash);
    }
    objects.removeDuplicates();
    return objects;
}

} // namespace

class tst_SuitePack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void packsTheDemo();
    void packedLauncherLoadsOnlyItsOwn();
    void debugInfoStaysWithTheBuild_data();
    void debugInfoStaysWithTheBuild();
    void carriesOnlyTheIcuDataUsed();
    void autorunStartsTheLauncher_data();
    void autorunStartsTheLauncher();
    void refusesBadInput_data();
    void refusesBadInput();
    void linksInsideTheFolder();
    void namesKeepTheirBytes();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void repacksAPackedFolder();

private:
    QTemporaryDir m_tmp;
    QString m_packed; // the demo, packed once for the tests that only read it
    XvfbServer m_xvfb;
};

void tst_SuitePack::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    m_packed = m_tmp.filePath(QStringLiteral("Packed D\u00e9mo"));
    const Run run = pack(QStringLiteral(DEMO_SUITE_DIR), m_packed);
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
    // Where the packed launcher shows its window.
    QString why;
    QVERIFY2(m_xvfb.start(&why), qPrintable(why));
}

void tst_SuitePack::packsTheDemo()
{
    // The vendor's content, byte for byte, with the packer's programs.
    const QString demo = QStringLiteral(DEMO_SUITE_DIR);
    QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories);
    int vendorFiles = 0;
    while (it.hasNext()) {
        const QString relative = QDir(demo).relativeFilePath(it.next());
        if (relative == "Launcher" || relative == "Log.so" || relative == "suite-open")
            continue;
        ++vendorFiles;
        QCOMPARE(TestFiles::readFile(m_packed + '/' + relative),
                 TestFiles::readFile(it.filePath()));
        QCOMPARE(QFileInfo(m_packed + '/' + relative).isExecutable(), it.fileInfo().isExecutable());
    }
    QVERIFY(vendorFiles > 12);
    for (const char *file :
         {"Launcher", "Log.so", "suite-open", "qt.conf", "autorun.sh", "lib/libQt6Core.so.6",
          "plugins/platforms/libqxcb.so", "plugins/platforms/libqoffscreen.so"}) {
        if (QByteArray(file).contains("Qt6") && QT_VERSION_MAJOR != 6)
            continue;
        QVERIFY2(QFileInfo(m_packed + '/' + QLatin1String(file)).isFile(), file);
    }
    QVERIFY2(QFileInfo(m_packed + "/Launcher").isExecutable(), "Launcher");

    // Only plain files and folders: what a FAT stick or a zip archive keeps.
    QCOMPARE(specialEntries(m_packed), QStringList());

    // Nothing on the system list is carried.
    QVERIFY(SystemLibraries::contains(QStringLiteral("libc.so.6")));
    for (const QString &library : QDir(m_packed + "/lib").entryList(QDir::Files))
        QVERIFY2(!SystemLibraries::contains(library), qPrintable(library));

    // The report's counts are what the folder holds.
    int qt = 0, other = 0, plugins = 0, all = 0;
    QDirIterator files(m_packed, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(m_packed).relativeFilePath(files.next());
        ++all;
        if (relative.startsWith("lib/libQt"))
            ++qt;
        else if (relative.startsWith("lib/"))
            ++other;
        else if (relative.startsWith("plugins/"))
            ++plugins;
    }
    const Run again = pack(QStringLiteral(DEMO_SUITE_DIR), m_tmp.filePath("again"));
    QCOMPARE(again.status, 0);
    for (const auto &row :
         {qMakePair(QStringLiteral("Qt"), qt), qMakePair(QStringLiteral("other libraries"), other),
          qMakePair(QStringLiteral("plugins"), plugins),
          qMakePair(QStringLiteral("in all"), all)}) {
        const QRegularExpression line(QStringLiteral("\\n  %1 +%2 files +[0-9.]+ MiB\\n")
                                          .arg(QRegularExpression::escape(row.first))
                                          .arg(row.second));
        QVERIFY2(line.match(again.out).hasMatch(), qPrintable(row.first + ":\n" + again.out));
    }
    QVERIFY2(qt >= 3 && other > 10 && plugins >= 2, qPrintable(again.out));

    // The oldest glibc it runs on: the newest GLIBC_ version any of its ELF
    // files needs, as readelf lists them.
    QVersionNumber glibc;
    QDirIterator elves(m_packed, QDir::Files, QDirIterator::Subdirectories);
    static const QRegularExpression need(QStringLiteral("Name: GLIBC_([0-9.]+)"));
    while (elves.hasNext()) {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {"-V", "--wide", elves.next()});
        readelf.waitForFinished();
        auto needs = need.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput()));
        while (needs.hasNext())
            glibc = std::max(glibc, QVersionNumber::fromString(needs.next().captured(1)));
    }
    QVERIFY(glibc >= QVersionNumber(2, 17));
    QVERIFY2(
        again.out.contains(
            QStringLiteral("\n  the customer's machine needs glibc %1 and ").arg(glibc.toString())),
        qPrintable(again.out));
    // Then the check of the result, as suite-check prints it.
    QVERIFY2(again.out.endsWith(m_tmp.filePath("again") + QStringLiteral(": checks clean\n")),
             qPrintable(again.out));
}

// However the customer's environment points at another Qt, the packed
// launcher maps only the folder's libraries and those the system keeps.
void tst_SuitePack::packedLauncherLoadsOnlyItsOwn()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString systemQt = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    const QString systemPlugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
#else
    const QString systemQt = QLibraryInfo::location(QLibraryInfo::LibrariesPath);
    const QString systemPlugins = QLibraryInfo::location(QLibraryInfo::PluginsPath);
#endif
    QProcess launcher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), systemQt);
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), systemPlugins);
    launcher.setProcessEnvironment(env);
    launcher.start(m_packed + "/Launcher", QStringList());
    QVERIFY(launcher.waitForStarted());

    // Up once its platform plugin is mapped.
    QStringList objects;
    TestWait::until(
        [&] {
            objects = mappedObjects(launcher.processId());
            return objects.join('\n').contains(QLatin1String("libqoffscreen.so"));
        },
        20000 * kTestTimeScale, 50);
    launcher.kill();
    launcher.waitForFinished();
    QVERIFY2(objects.join('\n').contains(m_packed + "/plugins/platforms/libqoffscreen.so"),
             qPrintable(objects.join('\n')));

    // From outside: the system's own libraries, and what they load themselves.
    const QString root = QFileInfo(m_packed).canonicalFilePath() + QLatin1Char('/');
    QStringList outside;
    QStringList theirs;
    for (const QString &object : objects) {
        if (QFileInfo(object).canonicalFilePath().startsWith(root))
            continue;
        if (SystemLibraries::contains(QFileInfo(object).fileName()))
            theirs += ldd(object);
        else
            outside << object;
    }
    for (const QString &object : outside)
        QVERIFY2(theirs.contains(QFileInfo(object).canonicalFilePath()),
                 qPrintable(object + " comes from outside the folder"));
}

void tst_SuitePack::debugInfoStaysWithTheBuild_data()
{
    QTest::addColumn<QString>("file");     // in the packed folder
    QTest::addColumn<QString>("function"); // one of its own
    QTest::addColumn<QString>("source");   // where gdb finds that function
    QTest::newRow("Launcher") << "Launcher"
                              << "main"
                              << "Source/startup/main.cpp";
    QTest::newRow("suite-open") << "suite-open"
                                << "main"
                                << "tools/suite-open/main.cpp";
    QTest::newRow("Log.so") << "Log.so"
                            << "ConfigFileInit"
                            << "Log/Log.cpp";
    QTest::newRow("a demo product") << "Disc Kit.app/Contents/MacOS/demo-product"
                                    << "main"
                                    << "tools/demo-product/main.cpp";
}

// Our programs ship without their debug information, and a crash in them
// still reads with file and line from what the build kept.
void tst_SuitePack::debugInfoStaysWithTheBuild()
{
    QFETCH(QString, file);
    QFETCH(QString, function);
    QFETCH(QString, source);
    const QString packed = m_packed + QLatin1Char('/') + file;
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {"-S", "--wide", packed});
    QVERIFY(readelf.waitForFinished());
    const QString sections = QString::fromUtf8(readelf.readAllStandardOutput());
    QVERIFY2(sections.contains(QLatin1String(" .gnu_debuglink ")), qPrintable(sections));
    QVERIFY2(!sections.contains(QLatin1String(" .debug_")), qPrintable(sections));

    QProcess gdb;
    gdb.start(QStringLiteral("gdb"),
              {"-nx", "-batch", "-iex",
               QStringLiteral("set debug-file-directory %1").arg(PACKED_DEBUG_DIR), "-ex",
               QStringLiteral("info line %1").arg(function), packed});
    QVERIFY(gdb.waitForFinished(60000 * kTestTimeScale));
    const QString said = QString::fromUtf8(gdb.readAllStandardOutput());
    QVERIFY2(
        said.contains(QRegularExpression(
            QStringLiteral("^Line [0-9]+ of \"[^\"]*/%1\"").arg(QRegularExpression::escape(source)),
            QRegularExpression::MultilineOption)),
        qPrintable(said + QString::fromUtf8(gdb.readAllStandardError())));
}

// ICU's data library holds every locale's data (30 MiB); the folder carries
// only what its programs use, and they run on it (tst_customer and the tests
// above run them).
void tst_SuitePack::carriesOnlyTheIcuDataUsed()
{
    const QStringList icuData =
        QDir(m_packed + QStringLiteral("/lib")).entryList({QStringLiteral("libicudata.so.*")});
    QCOMPARE(icuData.size(), 1);
    const QFileInfo data(m_packed + QStringLiteral("/lib/") + icuData.first());
    QVERIFY2(data.size() < 1024 * 1024, qPrintable(QString::number(data.size())));
    QProcess nm;
    nm.start(QStringLiteral("nm"), {"-D", "--defined-only", data.filePath()});
    QVERIFY(nm.waitForFinished());
    QVERIFY(QString::fromUtf8(nm.readAllStandardOutput())
                .contains(QRegularExpression(QStringLiteral(" R icudt[0-9]+_dat\n"))));
}

void tst_SuitePack::autorunStartsTheLauncher_data()
{
    QTest::addColumn<QString>("script"); // run from the medium's folder or from elsewhere
    QTest::addColumn<bool>("fromFolder");
    QTest::newRow("from the medium") << QStringLiteral("exec sh ./autorun.sh") << true;
    QTest::newRow("from elsewhere") << QStringLiteral("exec sh \"$1\"/autorun.sh") << false;
    QTest::newRow("as a program") << QStringLiteral("exec \"$1\"/autorun.sh") << false;
}

void tst_SuitePack::autorunStartsTheLauncher()
{
    QFETCH(QString, script);
    QFETCH(bool, fromFolder);

    QString why;
    LauncherRun run(m_xvfb.display());
    run.setErrorFile(m_tmp.filePath(QStringLiteral("autorun.err")));
    QVERIFY2(run.start(QStringLiteral("/bin/sh"), run.environment(), &why,
                       {"-c", script, "sh", m_packed}, fromFolder ? m_packed : QDir::rootPath()),
             qPrintable(why));
    // The script hands its process to the launcher.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(run.processId());
    const QString launcher = QFileInfo(m_packed + "/Launcher").canonicalFilePath();
    TestWait::until(
        [&] { return QFileInfo(exe).canonicalFilePath() == launcher || !run.isRunning(); },
        10000 * kTestTimeScale);
    QVERIFY2(QFileInfo(exe).canonicalFilePath() == launcher,
             qPrintable(QStringLiteral("the script did not become the launcher; it said:\n") +
                        QString::fromLocal8Bit(run.errorOutput())));
    // It shows its window, runs its event loop, and ends well when closed.
    QVERIFY2(run.waitForWindows(&why), qPrintable(why));
    QVERIFY2(run.closeAndWait(&why), qPrintable(why));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
}

void tst_SuitePack::refusesBadInput_data()
{
    QTest::addColumn<QString>("setup"); // sh run in a fresh folder, before the packer
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("message");

    const QString vendor =
        QStringLiteral("mkdir -p vendor/images && echo x > vendor/ProductConfig.xml");
    QTest::newRow("FOLDER missing") << QString() << "missing"
                                    << "out"
                                    << "missing: no such folder";
    QTest::newRow("FOLDER a file") << "echo x > file"
                                   << "file"
                                   << "out"
                                   << "file: not a folder";
    QTest::newRow("FOLDER a FIFO") << "mkfifo fifo"
                                   << "fifo"
                                   << "out"
                                   << "fifo: a FIFO, not a folder";
    QTest::newRow("OUT is FOLDER") << vendor << "vendor"
                                   << "vendor"
                                   << "vendor: is the folder to pack itself; name another";
    QTest::newRow("OUT is FOLDER by another path")
        << vendor + " && ln -s vendor alias"
        << "vendor"
        << "alias/"
        << "alias: is the folder to pack itself; name another";
    QTest::newRow("OUT inside FOLDER") << vendor << "vendor"
                                       << "vendor/packed"
                                       << "vendor/packed: lies inside vendor; name a place "
                                          "outside it";
    QTest::newRow("OUT inside FOLDER through a link")
        << vendor + " && ln -s vendor/images pics"
        << "vendor"
        << "pics/packed"
        << "pics/packed: lies inside vendor; name a place outside it";
    QTest::newRow("OUT not empty") << vendor + " && mkdir out && echo y > out/keep"
                                   << "vendor"
                                   << "out"
                                   << "out: exists and is not an empty folder; refused (remove "
                                      "it or name another)";
    QTest::newRow("OUT a file") << vendor + " && echo y > out"
                                << "vendor"
                                << "out"
                                << "out: exists and is not an empty folder; refused (remove it "
                                   "or name another)";
    QTest::newRow("OUT's folder missing")
        << vendor << "vendor"
        << "nowhere/out"
        << "nowhere/out: cannot write there: nowhere/: No such file or directory";
    QTest::newRow("no OUT") << vendor << "vendor" << QString() << "give FOLDER and OUT";
}

void tst_SuitePack::refusesBadInput()
{
    QFETCH(QString, setup);
    QFETCH(QString, folder);
    QFETCH(QString, out);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!setup.isEmpty())
        QCOMPARE(runShell(setup, {}, dir.path()).status, 0);
    const QStringList before = FolderSnapshot::take(dir.path());
    const Run run =
        runShell(QStringLiteral("exec \"$SUITE_PACK\" \"$@\""),
                 out.isNull() ? QStringList{folder} : QStringList{folder, out}, dir.path());
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    // One line that says what is wrong (a usage error adds the usage).
    QCOMPARE(run.err.section(QLatin1Char('\n'), 0, 0), QStringLiteral("suite-pack: ") + message);
    if (!out.isNull())
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    const QStringList after = FolderSnapshot::take(dir.path());
    QVERIFY2(before == after, qPrintable(FolderSnapshot::difference(before, after)));
}

// Links are copied as what they name when that lies inside the folder; any
// other is left out and named, and the result holds no link at all.
void tst_SuitePack::linksInsideTheFolder()
{
    SuiteFolder vendor;
    QString why;
    QVERIFY2(vendor.copyDemo(&why), qPrintable(why));
    const QString v = vendor.path();
    QVERIFY(TestFiles::writeFile(v + "/extras/manual.txt", "the manual\n"));
    QVERIFY(TestFiles::writeFile(v + "/extras/deep/notes.txt", "notes\n"));
    QVERIFY(QFile::link("extras/manual.txt", v + "/manual.txt"));
    QVERIFY(QFile::link("extras", v + "/extras-link"));
    QVERIFY(QFile::link("missing.txt", v + "/extras/dangling.txt"));
    QVERIFY(QFile::link("loop-b", v + "/extras/loop-a"));
    QVERIFY(QFile::link("loop-a", v + "/extras/loop-b"));
    QVERIFY(QFile::link("..", v + "/extras/deep/up"));
    QVERIFY(QFile::link("/etc/hostname", v + "/extras/outside"));
    QVERIFY(::mkfifo(QFile::encodeName(v + "/extras/pipe").constData(), 0600) == 0);

    const QString out = m_tmp.filePath(QStringLiteral("links"));
    const Run run = pack(v, out);
    QCOMPARE(run.status, 0);
    QCOMPARE(specialEntries(out), QStringList());
    QCOMPARE(TestFiles::readFile(out + "/manual.txt"), QByteArray("the manual\n"));
    QCOMPARE(TestFiles::readFile(out + "/extras-link/deep/notes.txt"), QByteArray("notes\n"));
    for (const char *left :
         {"extras/dangling.txt: a link to nothing", "extras/loop-a: a link that loops",
          "extras/loop-b: a link that loops", "extras/deep/up: a link to a folder that holds it",
          "extras/outside: a link to /etc/hostname, outside the folder",
          "extras/pipe: neither a file nor a folder"}) {
        QVERIFY2(run.out.contains(QStringLiteral("  left out ") + QLatin1String(left)),
                 qPrintable(QLatin1String(left) + "\n" + run.out));
    }
    for (const char *absent : {"extras/dangling.txt", "extras/loop-a", "extras/deep/up",
                               "extras/outside", "extras/pipe"})
        QVERIFY2(!QFileInfo::exists(out + '/' + QLatin1String(absent)), absent);
}

// Spaces, non-ASCII and bytes that are not UTF-8, in the folder's names and
// in the paths given, come through as they are.
void tst_SuitePack::namesKeepTheirBytes()
{
    SuiteFolder vendor(QStringLiteral("Suite F\u00f6lder \u65e5\u672c"));
    QString why;
    QVERIFY2(vendor.copyDemo(&why), qPrintable(why));
    const QByteArray name = QFile::encodeName(vendor.path()) + "/extras \xff\xfe.txt";
    QVERIFY(QDir().mkpath(vendor.path()));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "raw", 3), ssize_t(3));
    ::close(fd);

    const Run run = runShell(QStringLiteral("exec \"$SUITE_PACK\" \"$1\" \"$2$(printf '\\377')\""),
                             {vendor.path(), m_tmp.filePath(QStringLiteral("Out \u00fc "))});
    // The check then says the path is not UTF-8: the launcher could not find its files.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.out.contains(QLatin1String("not UTF-8")), qPrintable(run.out));
    const QByteArray out =
        QFile::encodeName(m_tmp.filePath(QStringLiteral("Out \u00fc "))) + "\xff";
    struct stat st;
    QCOMPARE(::stat((out + "/extras \xff\xfe.txt").constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(3));
    QCOMPARE(::stat((out + "/Launcher").constData(), &st), 0);
}

void tst_SuitePack::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("limit"); // sh that sets the scene for the packer
    QTest::addColumn<bool>("killed");
    // A file size limit stands for a disk that fills up: with SIGXFSZ ignored
    // the write fails (EFBIG); with its default action the run is killed.
    QTest::newRow("write fails") << QStringLiteral("trap '' XFSZ; ulimit -f 2048") << false;
    QTest::newRow("run killed") << QStringLiteral("ulimit -f 2048") << true;
    // A real full disk: a small file system of its own, in a mount namespace.
    if (::geteuid() == 0)
        QTest::newRow("disk full")
            << QStringLiteral("mount -t tmpfs -o size=8m none \"$parent\"") << false;
}

void tst_SuitePack::failedWriteLeavesNothing()
{
    QFETCH(QString, limit);
    QFETCH(bool, killed);

    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    // The packer's status, then what its folder holds, seen from where the
    // packer ran (the small file system is only there).
    QTemporaryDir scratch;
    const QString scene = scratch.filePath(QStringLiteral("scene.sh"));
    QVERIFY(TestFiles::writeFile(scene, "parent=$1\n" + limit.toUtf8() +
                                            " || exit 99\n"
                                            "\"$SUITE_PACK\" \"$2\" \"$parent/out\" >/dev/null\n"
                                            "status=$?\n"
                                            "ls -A \"$parent\"\n"
                                            "exit $status\n"));
    const Run run =
        runShell(QStringLiteral("exec %1 sh \"$@\"")
                     .arg(::geteuid() == 0 ? QStringLiteral("unshare --mount") : QString()),
                 {scene, parent.path(), QStringLiteral(DEMO_SUITE_DIR)});
    QVERIFY2(run.status != 99, qPrintable(run.err));
    const QStringList left = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (killed) {
        QCOMPARE(run.status, 128 + SIGXFSZ);
        // OUT never appears; only the hidden sibling it was written in.
        QVERIFY2(left.size() == 1 && left.first().startsWith(QLatin1String(".out.packing-")),
                 qPrintable(left.join(' ')));
    } else {
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(QLatin1String("suite-pack: cannot write ")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("File too large")) ||
                     run.err.contains(QLatin1String("No space left on device")),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(left, QStringList());
    }
}

// A packed folder packs again: its launcher, libraries and plugins are the
// packer's own and are replaced, not doubled.
void tst_SuitePack::repacksAPackedFolder()
{
    const QString out = m_tmp.filePath(QStringLiteral("repacked"));
    const Run run = pack(m_packed, out);
    QCOMPARE(run.status, 0);
    for (const char *name :
         {"Launcher", "Log.so", "suite-open", "qt.conf", "lib", "plugins", "autorun.sh"})
        QVERIFY2(
            run.out.contains(
                QStringLiteral("  %1: the folder's own was replaced").arg(QLatin1String(name))),
            qPrintable(run.out));
    QCOMPARE(QDir(out + "/lib").entryList(QDir::Files),
             QDir(m_packed + "/lib").entryList(QDir::Files));
    QVERIFY(!QFileInfo::exists(out + "/lib/lib"));
}

QTEST_GUILESS_MAIN(tst_SuitePack)
#include "tst_suitepack.moc"
