// What a program needs at run time: its ELF file read against binutils'
// readelf, broken files refused, the system library policy, and which needs a
// suite folder meets by itself, against what the dynamic loader does when the
// program is started there.

#include "ElfFile.h"
#include "FolderLibraries.h"
#include "SystemLibraries.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

// Checks ElfFile, SystemLibraries and FolderLibraries with data-driven Qt tests. Expected values
// come from the row tables or from outside the code under test: readelf's output, the policy list
// on disk, and how a program really started in a laid-out folder ends. The helpers in the unnamed
// namespace supply those outside views, and the test slots compare them with the classes' answers.
// The tests that write files share one temporary folder and a counter that gives each row a fresh
// path. initTestCase runs first, and Qt Test skips the rest when it fails.
const int kWaitMs = 60000 * kTestTimeScale;
// Has no slash at its end: users add one, or bring it along as in "@/libalpha.so".
const QString kFixtures = QStringLiteral(ELF_FIXTURE_DIR);

// What readelf shows of a file's dynamic section and version needs.
struct Readelf
{
    // Stays false when readelf could not do its work, so that empty lists are not taken for a file
    // without needs.
    bool ok = false;
    QByteArrayList needed;
    // The entries as written in the file, with $ORIGIN unexpanded, in search order.
    QByteArrayList searchPaths;
    // Set by the presence of the tag, even if its value is empty.
    bool runPath = false;
    QByteArray soname;
    QStringList versions;
};

// Reads the text output line by line with two patterns, one for the dynamic section and one for
// the version needs. Lines that match neither are passed over.
Readelf readelf(const QString &path)
{
    Readelf r;
    QProcess p;
    // The patterns below need each entry whole on one line; --wide keeps readelf from fitting its
    // output to 80 columns.
    p.start(QStringLiteral("readelf"), {QStringLiteral("--wide"), QStringLiteral("--dynamic"),
                                        QStringLiteral("--version-info"), path});
    // waitForFinished() is also false when the process never started, so a missing readelf ends
    // here with ok still false.
    if (!p.waitForFinished(kWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return r;
    // A line ending in "(NEEDED) Shared library: [libc.so.6]" gives the tag NEEDED and the value
    // libc.so.6. "Library \w+" covers the wordings for soname, rpath and runpath.
    const QRegularExpression entry(QStringLiteral(
        R"(\((NEEDED|SONAME|RPATH|RUNPATH)\)\s+(?:Shared library|Library \w+): \[(.*)\]$)"));
    // Takes rows such as "0x0010: Name: GLIBC_2.34 Flags: none", where Name follows the offset
    // directly. Rows about versions the file itself defines have other fields there and do not
    // match.
    const QRegularExpression version(QStringLiteral(R"(^\s*0x[0-9a-f]+:\s+Name: (\S+)\s+Flags:)"));
    QByteArray rpath;
    QByteArray runpath;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch e = entry.match(line);
        const QRegularExpressionMatch v = version.match(line);
        if (v.hasMatch())
            r.versions << v.captured(1);
        if (!e.hasMatch())
            continue;
        const QString tag = e.captured(1);
        const QByteArray value = e.captured(2).toUtf8();
        if (tag == QLatin1String("NEEDED"))
            r.needed << value;
        else if (tag == QLatin1String("SONAME"))
            r.soname = value;
        else if (tag == QLatin1String("RPATH"))
            rpath = value;
        else
            runpath = value, r.runPath = true;
    }
    // Decided after the loop, so the order of the tags does not matter. With both present
    // DT_RUNPATH wins, since the dynamic loader then ignores DT_RPATH.
    const QByteArray paths = r.runPath ? runpath : rpath;
    // Splitting an empty array would give one empty entry instead of an empty list.
    if (!paths.isEmpty())
        r.searchPaths = paths.split(':');
    r.ok = true;
    return r;
}

// The highest of "PREFIXa.b.c" among names.
QVersionNumber highest(const QStringList &names, const QString &prefix)
{
    // Remains null when no name has the prefix.
    QVersionNumber best;
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        // Compares by number, not by text: 2.34 is above 2.4. A name without a number, such as
        // GLIBC_PRIVATE, parses to null and is skipped.
        const QVersionNumber v = QVersionNumber::fromString(name.mid(prefix.size()));
        if (!v.isNull() && v > best)
            best = v;
    }
    return best;
}

// Lays out one folder entry: "lib/libx.so" (a copy of the fixture of that
// name), "lib/libx.so.1=libx.so" (a copy under another name),
// "lib/libx.so->target" (a link; "@" at the target's start stands for the
// fixtures' folder), "lib/libx.so:fifo", ":dir" or ":text".
bool layOut(const QString &folder, const QString &spec)
{
    const QString link = QStringLiteral("->");
    // Tested first, because a link's target is free text and is not to be split at ":" or "=". The
    // target need not exist, which lets rows make dangling links and loops.
    if (spec.contains(link)) {
        const QString path = folder + QLatin1Char('/') + spec.section(link, 0, 0);
        QString target = spec.section(link, 1);
        // "@/libalpha.so" becomes the fixtures' folder followed by "/libalpha.so".
        if (target.startsWith(QLatin1Char('@')))
            target = kFixtures + target.mid(1);
        return QDir().mkpath(QFileInfo(path).path()) &&
               ::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(path).constData()) == 0;
    }
    // "lib/libalpha.so.1=libalpha.so" gives the name lib/libalpha.so.1, an empty kind and, further
    // down, the source libalpha.so.
    const QString name = spec.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('='), 0, 0);
    const QString path = folder + QLatin1Char('/') + name;
    const QString kind = spec.section(QLatin1Char(':'), 1);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (kind == QLatin1String("dir"))
        return QDir().mkpath(path);
    // A linker script, which can stand under a library's name but is no ELF file.
    if (kind == QLatin1String("text"))
        return writeFile(path, "INPUT(-lalpha)\n");
    QString source = spec.section(QLatin1Char('='), 1);
    // The fixtures lie flat in their folder, so "lib/libbeta.so" is copied from "libbeta.so"
    // there.
    if (source.isEmpty())
        source = QFileInfo(name).fileName();
    // QFile::copy does not overwrite, so a name listed twice in a row makes the layout fail.
    return QFile::copy(kFixtures + QLatin1Char('/') + source, path);
}

// Whether the program starts where it lies: the dynamic loader's verdict.
QString startIn(const QString &program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Either variable, inherited from the test's own environment, could bring in libraries the
    // folder lacks and turn a "fails" into a "starts".
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.remove(QStringLiteral("LD_PRELOAD"));
    p.setProcessEnvironment(env);
    p.start(program, QStringList());
    if (!p.waitForFinished(kWaitMs))
        return QStringLiteral("hangs");
    // When a needed library cannot be loaded, the loader ends the process with a non-zero status
    // before main() runs, so the exit code carries its verdict.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QStringLiteral("starts")
                                                                       : QStringLiteral("fails");
}

} // namespace

class tst_RuntimeDeps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realFile_data();
    void realFile();
    void notReadable_data();
    void notReadable();
    void policyIsTheFile();
    void policy_data();
    void policy();
    void folder_data();
    void folder();

private:
    QTemporaryDir m_tmp;
    // Shared by notReadable() and folder(), and raised before use. In a full run the twelve rows
    // of notReadable() take input1 to input12, and the first folder is folder13.
    int m_count = 0;
};

// Tries readelf on this test's own binary, so a machine without it gives one clear message instead
// of a failure in each row of realFile().
void tst_RuntimeDeps::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY2(readelf(QCoreApplication::applicationFilePath()).ok, "readelf cannot be run");
}

void tst_RuntimeDeps::realFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("this test") << QCoreApplication::applicationFilePath();
    QTest::newRow("the launcher") << QStringLiteral(LAUNCHER_PATH);
    QTest::newRow("Log.so") << QStringLiteral(LOG_PATH);
    QTest::newRow("suite-check") << QStringLiteral(SUITE_CHECK_PATH);
    QTest::newRow("program with DT_RUNPATH") << kFixtures + QStringLiteral("/runpath-beta");
    QTest::newRow("library needing one") << kFixtures + QStringLiteral("/libbeta.so");
}

// Needs, run paths, soname and the versions needed, as readelf reads them.
void tst_RuntimeDeps::realFile()
{
    QFETCH(QString, path);
    const Readelf expected = readelf(path);
    QVERIFY(expected.ok);
    const ElfFile elf = ElfFile::readNative(QFile::encodeName(path));
    QVERIFY2(elf.isValid(), qPrintable(elf.errorString()));
    // Without this, two empty lists would compare equal and prove nothing.
    QVERIFY(!elf.rawNeeded().isEmpty());
    // The order counts too, not just the set of names.
    QCOMPARE(elf.rawNeeded(), expected.needed);
    QCOMPARE(elf.rawSearchPaths(), expected.searchPaths);
    QCOMPARE(elf.hasRunPath(), expected.runPath);
    QCOMPARE(elf.rawSoname(), expected.soname);
    // Makes sure a real version was found, so the GLIBC_ comparison below cannot pass with null on
    // both sides.
    QVERIFY(elf.neededVersion(QStringLiteral("GLIBC_")) > QVersionNumber(2, 0));
    // A file without needs under one of these prefixes must give null, as highest() does.
    for (const QString &prefix :
         {QStringLiteral("GLIBC_"), QStringLiteral("GLIBCXX_"), QStringLiteral("CXXABI_")})
        QCOMPARE(elf.neededVersion(prefix), highest(expected.versions, prefix));
    QVERIFY(elf.neededVersion(QStringLiteral("NOSUCHLIB_")).isNull());
    QVERIFY(elf.sameTarget(
        ElfFile::readNative(QFile::encodeName(QCoreApplication::applicationFilePath()))));
}

// The error texts are compared word for word in notReadable(), so a change of wording in ElfFile
// must be made here too.
void tst_RuntimeDeps::notReadable_data()
{
    QTest::addColumn<QString>("kind"); // "file", "fifo", "dir" or "missing"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    const QByteArray launcher = readFile(QStringLiteral(LAUNCHER_PATH));
    const QString notElf = QStringLiteral("not an ELF file");
    const QString damaged = QStringLiteral("a truncated or damaged ELF file");
    QTest::newRow("empty") << "file" << QByteArray() << notElf;
    QTest::newRow("garbage") << "file" << QByteArray(4096, '\x5a') << notElf;
    QTest::newRow("script") << "file" << QByteArray("#!/bin/sh\nexit 0\n") << notElf;
    // The literal is split because "\x7fE" would be read as one longer hex escape, E being a hex
    // digit.
    QTest::newRow("magic only") << "file"
                                << QByteArray("\x7f"
                                              "ELF")
                                << notElf;
    // A 64-bit ELF header has 64 bytes. Cut at 40 it does not count as ELF; cut at 64 the header
    // is whole, but what it points to is gone, which counts as damage.
    QTest::newRow("cut inside the header") << "file" << launcher.left(40) << notElf;
    QTest::newRow("header only") << "file" << launcher.left(64) << damaged;
    QTest::newRow("cut before the sections") << "file" << launcher.left(4000) << damaged;
    QTest::newRow("cut in half") << "file" << launcher.left(launcher.size() / 2) << damaged;
    // A single lost byte must be noticed.
    QTest::newRow("last bytes cut") << "file" << launcher.left(launcher.size() - 1) << damaged;
    // A plain open for reading waits until a writer comes, so the kind of file has to be found out
    // without such an open.
    QTest::newRow("FIFO") << "fifo" << QByteArray() << QStringLiteral("not a regular file");
    QTest::newRow("directory") << "dir" << QByteArray() << QStringLiteral("not a regular file");
    QTest::newRow("missing") << "missing" << QByteArray() << QStringLiteral("missing");
}

// Refused with a reason, and nothing claimed: no needs, no run path.
void tst_RuntimeDeps::notReadable()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    // For the kind "missing" nothing is created at this path.
    const QString path = m_tmp.filePath(QStringLiteral("input%1").arg(++m_count));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(path, bytes));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(path));
    const ElfFile elf = ElfFile::readNative(QFile::encodeName(path));
    QVERIFY(!elf.isValid());
    QCOMPARE(elf.errorString(), error);
    QVERIFY(elf.rawNeeded().isEmpty());
    QVERIFY(elf.rawSearchPaths().isEmpty());
}

// The compiled-in list is the policy file's: each of its patterns matches
// (a pattern matches its own text), its comments are left out.
void tst_RuntimeDeps::policyIsTheFile()
{
    int patterns = 0;
    const QString text = QString::fromUtf8(readFile(QStringLiteral(SYSTEM_LIBRARIES_LIST)));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString pattern = line.trimmed();
        if (pattern.isEmpty())
            continue;
        const bool comment = pattern.startsWith(QLatin1Char('#'));
        // For a pattern contains() must be true, for a comment line false; "!=" states both at
        // once.
        QVERIFY2(SystemLibraries::contains(pattern) != comment, qPrintable(pattern));
        patterns += comment ? 0 : 1;
    }
    // An unreadable or nearly empty list would otherwise pass without anything being checked.
    QVERIFY(patterns > 10);
}

// Close pairs fix the edges of the patterns: libGLX_mesa.so.0 is the system's but libGLX.so.0 is
// not, and libc.so.6 is but libc.so and libcairo.so.2 are not.
void tst_RuntimeDeps::policy_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("system");
    QTest::newRow("C library") << "libc.so.6" << true;
    QTest::newRow("dynamic loader") << "ld-linux-x86-64.so.2" << true;
    QTest::newRow("C++ run-time") << "libstdc++.so.6" << true;
    QTest::newRow("an NSS module") << "libnss_files.so.2" << true;
    QTest::newRow("a vendor's GL driver") << "libGLX_mesa.so.0" << true;
    QTest::newRow("fontconfig") << "libfontconfig.so.1" << true;
    QTest::newRow("Qt") << "libQt6Core.so.6" << false;
    QTest::newRow("GL front end, carried") << "libGLX.so.0" << false;
    QTest::newRow("only the prefix of libc") << "libcairo.so.2" << false;
    QTest::newRow("unversioned name") << "libc.so" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_RuntimeDeps::policy()
{
    QFETCH(QString, fileName);
    QFETCH(bool, system);
    QCOMPARE(SystemLibraries::contains(fileName), system);
}

// notCarried and run are separate answers. A program can start although a library is not carried,
// when the loader finds it outside the folder; such a row expects both a name in notCarried and
// "starts".
void tst_RuntimeDeps::folder_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("notCarried");
    QTest::addColumn<QString>("run"); // what the loader makes of it there; empty: not tried
    QTest::addColumn<QByteArray>("folderName");
    const QStringList none;
    const QString starts = QStringLiteral("starts");
    const QString fails = QStringLiteral("fails");
    const QByteArray plain("suite");
    const QStringList alpha{"libalpha.so"};
    const QStringList libAlpha{"lib/libalpha.so"};

    QTest::newRow("in lib/ through $ORIGIN/lib")
        << "rpath-alpha" << libAlpha << none << starts << plain;
    QTest::newRow("missing") << "rpath-alpha" << none << alpha << fails << plain;
    // The loader does not look in the program's own folder unless a run path says so.
    QTest::newRow("beside a program without $ORIGIN")
        << "bare-alpha" << QStringList{"libalpha.so"} << alpha << fails << plain;
    // The copy in lib/ does not help, because the run path leads elsewhere.
    QTest::newRow("absolute run path: found, but outside")
        << "absolute-alpha" << libAlpha << alpha << starts << plain;
    // libbeta.so needs libgamma.so, and a program's DT_RPATH also serves the needs of the
    // libraries it loads.
    QTest::newRow("a library's need through the program's DT_RPATH")
        << "rpath-beta" << QStringList{"lib/libbeta.so", "lib/libgamma.so"} << none << starts
        << plain;
    // DT_RUNPATH serves only the direct needs of the file that has it: libbeta.so is found, but
    // its own need libgamma.so is not, although it lies in lib/.
    QTest::newRow("DT_RUNPATH is not passed on")
        << "runpath-beta" << QStringList{"lib/libbeta.so", "lib/libgamma.so"}
        << QStringList{"libgamma.so"} << fails << plain;
    // Following needs must stop at libraries already seen, or this row would never end.
    QTest::newRow("libraries needing each other")
        << "rpath-loop" << QStringList{"lib/libloopa.so", "lib/libloopb.so"} << none << starts
        << plain;
    QTest::newRow("one of a loop missing") << "rpath-loop" << QStringList{"lib/libloopa.so"}
                                           << QStringList{"libloopb.so"} << fails << plain;
    // The link's target is relative to lib/, so it stays within the folder.
    QTest::newRow("link inside the folder")
        << "rpath-alpha"
        << QStringList{"lib/libalpha.so.1=libalpha.so", "lib/libalpha.so->libalpha.so.1"} << none
        << starts << plain;
    // The loader follows the link and starts the program, but the library itself lies in the
    // fixtures' folder.
    QTest::newRow("link out of the folder")
        << "rpath-alpha" << QStringList{"lib/libalpha.so->@/libalpha.so"} << alpha << starts
        << plain;
    QTest::newRow("dangling link") << "rpath-alpha" << QStringList{"lib/libalpha.so->libalpha.so.9"}
                                   << alpha << fails << plain;
    QTest::newRow("links in a loop")
        << "rpath-alpha"
        << QStringList{"lib/libalpha.so->libalpha.so.1", "lib/libalpha.so.1->libalpha.so"} << alpha
        << fails << plain;
    QTest::newRow("not a library")
        << "rpath-alpha" << QStringList{"lib/libalpha.so:text"} << alpha << fails << plain;
    QTest::newRow("a directory") << "rpath-alpha" << QStringList{"lib/libalpha.so:dir"} << alpha
                                 << fails << plain;
    // The loader would wait on it for ever.
    QTest::newRow("a FIFO") << "rpath-alpha" << QStringList{"lib/libalpha.so:fifo"} << alpha
                            << QString() << plain;
    // The bytes ff and fe never occur in UTF-8. The start is not tried, as startIn() takes a
    // QString, which cannot be relied on to keep them.
    QTest::newRow("folder name not UTF-8")
        << "rpath-beta" << QStringList{"lib/libbeta.so", "lib/libgamma.so"} << none << QString()
        << QByteArray("suite-\xff\xfe");
}

// What the folder does not carry, by name; the loader agrees when the
// program is started in it.
void tst_RuntimeDeps::folder()
{
    QFETCH(QString, program);
    QFETCH(QStringList, files);
    QFETCH(QStringList, notCarried);
    QFETCH(QString, run);
    QFETCH(QByteArray, folderName);

    const QString parent = m_tmp.filePath(QStringLiteral("folder%1").arg(++m_count));
    const QString folder = parent + QStringLiteral("/suite");
    QVERIFY(QDir().mkpath(folder));
    // QFile::copy keeps the permissions, so the copied program can be executed.
    QVERIFY(
        QFile::copy(kFixtures + QLatin1Char('/') + program, folder + QLatin1Char('/') + program));
    for (const QString &spec : files)
        QVERIFY2(layOut(folder, spec), qPrintable(spec));
    // Renamed afterwards: Qt's file names are Unicode.
    const QByteArray native = QFile::encodeName(parent) + '/' + folderName;
    // For the plain name both paths are the same, and rename() then does nothing and returns 0.
    QCOMPARE(::rename(QFile::encodeName(folder).constData(), native.constData()), 0);

    const FolderLibraries libraries =
        FolderLibraries::resolve(native, native + '/' + QFile::encodeName(program));
    // A library that is not carried is a result, not an error: those rows must be valid too.
    QVERIFY2(libraries.isValid(), qPrintable(libraries.errorString()));
    QCOMPARE(libraries.notCarried(), notCarried);
    if (!run.isEmpty())
        QCOMPARE(startIn(QFile::decodeName(native) + QLatin1Char('/') + program), run);
}

// Makes a QCoreApplication, which applicationFilePath() needs, but no GUI one, so no display is
// required.
QTEST_GUILESS_MAIN(tst_RuntimeDeps)
#include "tst_runtimedeps.moc"
