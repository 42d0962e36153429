// Which processes run a bundle's program, read from a /proc laid out by the
// test: a process entry is a folder named by its id whose "exe" leads to the
// file it runs, as the kernel shows it.
#include "RunningProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// True when every byte was taken. The file is closed as f goes out of scope, so the caller can
// have it read right after the return.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace

// Tests what RunningProcess reads from a process folder. The rows describe entries in short
// strings, each test lays them out under "proc" in a temporary folder and passes that folder in
// place of the system's. realProcess() leaves the folder out and so reads the real one.
class tst_RunningProcess : public QObject
{
    Q_OBJECT

private slots:
    void findsProcessesOfTheFile_data();
    void findsProcessesOfTheFile();
    void findsInterpretersOfTheFile_data();
    void findsInterpretersOfTheFile();
    void findsDescendants_data();
    void findsDescendants();
    void readsHowLongProcessRuns_data();
    void readsHowLongProcessRuns();
    void realProcess();
};

void tst_RunningProcess::findsProcessesOfTheFile_data()
{
    // Each entry: "<name> <where exe leads>"; the expected ids.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<long>>("expected");
    QTest::addColumn<bool>("otherOwner");

    // The entries name 12 before 7, but the result is expected in ascending order: QCOMPARE
    // compares the lists position by position.
    QTest::newRow("the program, twice")
        << QStringList{"12 program", "7 program", "30 other"} << QList<long>{7, 12} << false;
    // Compared as a file: another file of the same name is another program.
    QTest::newRow("same name, another file")
        << QStringList{"12 copy/program"} << QList<long>{} << false;
    QTest::newRow("a link to the program")
        << QStringList{"12 link-to-program"} << QList<long>{12} << false;
    // An entry whose program cannot be read any more: it ended while looked at.
    QTest::newRow("ended while looked at")
        << QStringList{"12 gone", "13 program"} << QList<long>{13} << false;
    QTest::newRow("no exe at all") << QStringList{"12 -"} << QList<long>{} << false;
    // All four lead to the program, so their names alone must rule them out: a word, a number with
    // a letter behind it, a hexadecimal number, and one above 2147483647, the largest value of a
    // 32-bit pid.
    QTest::newRow("not process entries")
        << QStringList{"self program", "12a program", "0x1 program", "99999999999 program"}
        << QList<long>{} << false;
    // The same entry as one that would be found, but its folder belongs to another user, so it
    // must be left out.
    QTest::newRow("another user's") << QStringList{"12 program"} << QList<long>{} << true;
}

void tst_RunningProcess::findsProcessesOfTheFile()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<long>, expected);
    QFETCH(bool, otherOwner);
    if (otherOwner && ::getuid() != 0)
        QSKIP("only root can lay out another user's process entry");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath("program");
    QVERIFY(QDir().mkpath(dir.filePath("copy")) && QDir().mkpath(dir.filePath("proc")));
    // Three files with the same content: neither content nor, for the copy, the file name can tell
    // them apart, just which file it is.
    for (const QString &file : {program, dir.filePath("copy/program"), dir.filePath("other")}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n") > 0);
    }
    QVERIFY(QFile::link(program, dir.filePath("link-to-program")));

    for (const QString &entry : entries) {
        const QStringList parts = entry.split(' ');
        const QString folder = dir.filePath("proc/" + parts[0]);
        QVERIFY(QDir().mkpath(folder));
        // "-" leaves the entry without exe. A link can be made to a file that does not exist,
        // which is how "gone" becomes an exe leading nowhere.
        if (parts[1] != "-")
            QVERIFY(QFile::link(dir.filePath(parts[1]), folder + "/exe"));
        // Ownership is changed on the folder itself; the exe link in it keeps its owner.
        if (otherOwner)
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }

    const std::vector<long> found =
        RunningProcess::of(QFile::encodeName(program).toStdString(),
                           QFile::encodeName(dir.filePath("proc")).toStdString());
    QCOMPARE(QList<long>(found.begin(), found.end()), expected);
}

void tst_RunningProcess::findsInterpretersOfTheFile_data()
{
    // The command line of process 12, which runs the interpreter; its
    // arguments separated by "|", "@" standing for the test's folder.
    QTest::addColumn<QByteArray>("commandLine");
    QTest::addColumn<QList<long>>("expected");

    // For a script the kernel runs the interpreter and puts the script's path behind it in the
    // arguments. The exe then leads to the interpreter, so the command line is what gives the
    // script away.
    QTest::newRow("as the kernel runs a script")
        << QByteArray("/bin/sh|@/program") << QList<long>{12};
    QTest::newRow("with an option") << QByteArray("/bin/sh|-e|@/program") << QList<long>{12};
    QTest::newRow("after --") << QByteArray("sh|--|@/program") << QList<long>{12};
    // From the folder the process runs in.
    QTest::newRow("relative") << QByteArray("sh|./program") << QList<long>{12};
    QTest::newRow("through a link") << QByteArray("sh|@/link-to-program") << QList<long>{12};
    // Compared as a file, not as a name.
    QTest::newRow("same name, another file") << QByteArray("sh|@/copy/program") << QList<long>{};
    // The first argument that is no option is the script, here "other"; "program" is merely
    // something passed to it.
    QTest::newRow("a later argument") << QByteArray("sh|@/other|@/program") << QList<long>{};
    QTest::newRow("the interpreter alone") << QByteArray("sh") << QList<long>{};
    QTest::newRow("no arguments at all") << QByteArray() << QList<long>{};
}

void tst_RunningProcess::findsInterpretersOfTheFile()
{
    QFETCH(QByteArray, commandLine);
    QFETCH(QList<long>, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath("program");
    QVERIFY(QDir().mkpath(dir.filePath("copy")) && QDir().mkpath(dir.filePath("proc/12")));
    for (const QString &file :
         {program, dir.filePath("copy/program"), dir.filePath("other"), dir.filePath("sh")})
        QVERIFY(writeFile(file, "#!/bin/sh\n"));
    QVERIFY(QFile::link(program, dir.filePath("link-to-program")));
    // The exe leads to "sh", not to the program, so a match cannot come from the exe.
    QVERIFY(QFile::link(dir.filePath("sh"), dir.filePath("proc/12/exe")));
    // Gives "./program" a folder to start from: joined to this link it leads to the program in the
    // test's folder.
    QVERIFY(QFile::link(dir.path(), dir.filePath("proc/12/cwd")));
    QByteArray line = commandLine;
    line.replace('@', QFile::encodeName(dir.path()));
    // The kernel separates arguments with NUL bytes and ends the last one with another:
    // "sh|./program" is written as sh, NUL, ./program, NUL.
    line.replace('|', '\0');
    // No arguments means a file of zero bytes; a lone NUL would be one empty argument.
    if (!line.isEmpty())
        line.append('\0');
    QVERIFY(writeFile(dir.filePath("proc/12/cmdline"), line));

    const std::vector<long> found =
        RunningProcess::of(QFile::encodeName(program).toStdString(),
                           QFile::encodeName(dir.filePath("proc")).toStdString());
    QCOMPARE(QList<long>(found.begin(), found.end()), expected);
}

void tst_RunningProcess::findsDescendants_data()
{
    // Each entry: "<pid> <parent's pid>"; the processes asked for; the expected ids.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<long>>("asked");
    QTest::addColumn<QList<long>>("expected");

    // From 10 the search reaches 11, and from 11 it reaches 12. Process 14 has a parent too, but
    // 13 was not asked for. The asked process is itself part of the result.
    QTest::newRow("children and grandchildren")
        << QStringList{"10 1", "11 10", "12 11", "13 1", "14 13"} << QList<long>{10}
        << QList<long>{10, 11, 12};
    QTest::newRow("none") << QStringList{"10 1", "13 1"} << QList<long>{10} << QList<long>{10};
    // Parents that name each other do not go round for ever.
    QTest::newRow("a loop") << QStringList{"20 21", "21 20"} << QList<long>{20}
                            << QList<long>{20, 21};
    QTest::newRow("a name with spaces and parentheses")
        << QStringList{"10 1", "11 10 (a) b) (c"} << QList<long>{10} << QList<long>{10, 11};
}

void tst_RunningProcess::findsDescendants()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<long>, asked);
    QFETCH(QList<long>, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(' ');
        const QString folder = dir.filePath("proc/" + parts[0]);
        QVERIFY(QDir().mkpath(folder));
        // Everything from the third word on is the name, spaces included; entries of two words get
        // a plain one.
        const QString name = parts.size() > 2 ? entry.section(' ', 2) : QStringLiteral("prog");
        // The layout is pid, name in parentheses, state, parent's pid. With the name "(a) b) (c"
        // the line begins "11 ((a) b) (c) S 10", so the name ends at the last closing parenthesis,
        // not at the first.
        QVERIFY(writeFile(folder + "/stat", parts[0].toUtf8() + " (" + name.toUtf8() + ") S " +
                                                parts[1].toUtf8() + " 1 1 0 -1\n"));
    }
    const std::vector<long> found =
        RunningProcess::withDescendants(std::vector<long>(asked.begin(), asked.end()),
                                        QFile::encodeName(dir.filePath("proc")).toStdString());
    QCOMPARE(QList<long>(found.begin(), found.end()), expected);
}

void tst_RunningProcess::readsHowLongProcessRuns_data()
{
    // Process 12's name; when it started, in seconds after boot ("" for no
    // stat file, "x" for a field that is no number); /proc/uptime ("" for none).
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("startedAt");
    QTest::addColumn<QByteArray>("uptime");
    QTest::addColumn<double>("expected");

    // 130.50 seconds since boot less a start at 100 gives 30.5; the second number in the file
    // plays no part.
    QTest::newRow("plain") << QByteArray("prog") << QByteArray("100") << QByteArray("130.50 9.0\n")
                           << 30.5;
    // The digits and spaces in the name would shift the count of fields if the line were split
    // from its beginning.
    QTest::newRow("a name with spaces and parentheses")
        << QByteArray("a) 1 2 3 (b") << QByteArray("100") << QByteArray("130.50 9.0\n") << 30.5;
    QTest::newRow("just started") << QByteArray("prog") << QByteArray("100")
                                  << QByteArray("100.00 9.0\n") << 0.0;
    // -1 stands for "cannot be told" and differs from 0, the answer for a process that has just
    // started.
    QTest::newRow("no stat") << QByteArray("prog") << QByteArray() << QByteArray("130.50 9.0\n")
                             << -1.0;
    QTest::newRow("start is no number")
        << QByteArray("prog") << QByteArray("x") << QByteArray("130.50 9.0\n") << -1.0;
    QTest::newRow("no uptime") << QByteArray("prog") << QByteArray("100") << QByteArray() << -1.0;
}

void tst_RunningProcess::readsHowLongProcessRuns()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, startedAt);
    QFETCH(QByteArray, uptime);
    QFETCH(double, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath("proc/12")));
    if (!startedAt.isEmpty()) {
        // The start is written in clock ticks, as the kernel does. At 100 ticks a second, 100
        // seconds become 10000.
        const long ticks = ::sysconf(_SC_CLK_TCK);
        const QByteArray start =
            startedAt == "x" ? startedAt : QByteArray::number(startedAt.toLongLong() * ticks);
        // Fields 3 to 21, then 22: the start.
        QByteArray stat = "12 (" + name + ") S 1";
        // The text so far ends with field 4. The loop adds 17 zeros for fields 5 to 21, which puts
        // the start in place 22.
        for (int field = 5; field <= 21; ++field)
            stat += " 0";
        QVERIFY(writeFile(dir.filePath("proc/12/stat"), stat + ' ' + start + " 0 0\n"));
    }
    if (!uptime.isEmpty())
        QVERIFY(writeFile(dir.filePath("proc/uptime"), uptime));

    const double seconds =
        RunningProcess::secondsRunning(12, QFile::encodeName(dir.filePath("proc")).toStdString());
    // The times are fractions, so a small difference is allowed. It is far smaller than the step
    // from 0 to -1.
    QVERIFY2(qAbs(seconds - expected) < 0.01, qPrintable(QString::number(seconds)));
}

// The system's own /proc: this test runs its own program.
void tst_RunningProcess::realProcess()
{
    const std::vector<long> found = RunningProcess::of(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    // Other copies of this test may be running, so its own pid must be among the results but need
    // not be the only one.
    QVERIFY(std::find(found.begin(), found.end(), long(::getpid())) != found.end());
    QVERIFY(RunningProcess::of("/nonexistent/program").empty());
}

// Needs no window system: a QCoreApplication is enough, and it also provides applicationFilePath()
// above.
QTEST_GUILESS_MAIN(tst_RunningProcess)
#include "tst_runningprocess.moc"
