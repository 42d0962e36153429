/*
 * Checks how AppPath turns a launcher's first argument into a directory written to a caller's
 * buffer. fromArgument() is tested with arguments that hold a folder, start with a dot, or give no
 * usable folder; suiteFolder() for when the argument's own spelling is kept and when the program's
 * folder replaces it. Both go through run(), which also checks the buffer's bounds and terminator.
 * The working directory belongs to the whole process, so init() saves it and cleanup() restores it
 * around each row.
 */
#include "AppPath.h"

#include <QtTest>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Where the working directory is for a row, and what the result should be.
enum class Cwd
{
    Unchanged,
    Temp,
    NonAsciiTemp,
    Root
};
// Literal compares with the bytes in the row. The other two depend on the machine, so their rows
// leave the expected value empty and fromArgument() works it out at run time.
enum class Want
{
    Literal,
    WorkingDirectory,
    ExecutableDirectory
};

const char kGuard = '\x5a';

// getcwd() gives the path as raw bytes with links resolved, which may differ from the path handed
// to setCurrent(). On failure the result is empty, which fromArgument() rejects.
QByteArray workingDirectory()
{
    char sz[4096];
    return ::getcwd(sz, sizeof sz) ? QByteArray(sz) : QByteArray();
}

} // namespace

class tst_AppPath : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fromArgument_data();
    void fromArgument();
    void workingDirectoryTooLong();
    void suiteFolder_data();
    void suiteFolder();

private:
    QByteArray run(const char *pArg0, bool bSuiteFolder = false);

    QTemporaryDir m_dir;
    QString m_savedCwd;
};

void tst_AppPath::init()
{
    m_savedCwd = QDir::currentPath();
}

void tst_AppPath::cleanup()
{
    QDir::setCurrent(m_savedCwd);
}

QByteArray tst_AppPath::run(const char *pArg0, bool bSuiteFolder)
{
    // The callee is told of 512 bytes, and 16 guard bytes follow. As the whole buffer starts out
    // filled with the non-zero guard, a terminator found in the first 512 bytes must have been
    // written by the call.
    std::vector<char> buffer(512 + 16, kGuard);
    if (bSuiteFolder)
        AppPath::suiteFolder(pArg0, buffer.data(), 512);
    else
        AppPath::fromArgument(pArg0, buffer.data(), 512);
    // QVERIFY returns without a value and so cannot stand in a function that returns one; qFatal
    // ends the program instead.
    for (std::size_t i = 512; i < buffer.size(); ++i) {
        if (buffer[i] != kGuard)
            qFatal("fromArgument wrote past its buffer");
    }
    if (!std::memchr(buffer.data(), 0, 512))
        qFatal("fromArgument left its buffer unterminated");
    return QByteArray(buffer.data());
}

void tst_AppPath::fromArgument_data()
{
    QTest::addColumn<bool>("null");
    QTest::addColumn<QByteArray>("arg");
    QTest::addColumn<int>("cwd");
    QTest::addColumn<int>("want");
    QTest::addColumn<QByteArray>("expected");

    // The enums travel as int, since a test column needs a type known to Qt's meta-type system.
    const int unchanged = int(Cwd::Unchanged), temp = int(Cwd::Temp);
    const int literal = int(Want::Literal), wd = int(Want::WorkingDirectory),
              exe = int(Want::ExecutableDirectory);
    QTest::newRow("absolute") << false << QByteArray("/Applications/Suite/Launcher") << unchanged
                              << literal << QByteArray("/Applications/Suite");
    QTest::newRow("./Launcher") << false << QByteArray("./Launcher") << temp << wd << QByteArray();
    QTest::newRow("../other/Launcher")
        << false << QByteArray("../other/Launcher") << temp << wd << QByteArray();
    QTest::newRow(".hidden/Launcher")
        << false << QByteArray(".hidden/Launcher") << temp << wd << QByteArray();
    QTest::newRow("dot with non-ASCII working directory")
        << false << QByteArray("./Launcher") << int(Cwd::NonAsciiTemp) << wd << QByteArray();
    QTest::newRow("working directory is the root")
        << false << QByteArray("./x") << int(Cwd::Root) << literal << QByteArray("/");
    QTest::newRow("/Launcher") << false << QByteArray("/Launcher") << unchanged << literal
                               << QByteArray("");
    QTest::newRow("relative") << false << QByteArray("sub/Launcher") << unchanged << literal
                              << QByteArray("sub");
    QTest::newRow("non-ASCII kept byte for byte")
        << false << QByteArray("/tmp/Su\xc3\xafte \xe4\xb8\xad/\xce\xa9/Launcher") << unchanged
        << literal << QByteArray("/tmp/Su\xc3\xafte \xe4\xb8\xad/\xce\xa9");
    // 1 + 501 + 9 = 511 bytes, which with the terminator just fill 512.
    QTest::newRow("511 bytes fit") << false << "/" + QByteArray(501, 'd') + "/Launcher" << unchanged
                                   << literal << "/" + QByteArray(501, 'd');
    QTest::newRow("null") << true << QByteArray() << unchanged << exe << QByteArray();
    QTest::newRow("bare name") << false << QByteArray("Launcher") << unchanged << exe
                               << QByteArray();
    QTest::newRow("empty") << false << QByteArray("") << unchanged << exe << QByteArray();
    // One byte more, 1 + 502 + 9 = 512. The argument's full length decides, as the 503-byte folder
    // alone would still fit.
    QTest::newRow("512 bytes") << false << "/" + QByteArray(502, 'd') + "/Launcher" << unchanged
                               << exe << QByteArray();
    QTest::newRow("600 bytes") << false << "/" + QByteArray(590, 'd') + "/Launcher" << unchanged
                               << exe << QByteArray();
}

void tst_AppPath::fromArgument()
{
    QFETCH(bool, null);
    QFETCH(QByteArray, arg);
    QFETCH(int, cwd);
    QFETCH(int, want);
    QFETCH(QByteArray, expected);

    QVERIFY(m_dir.isValid());
    switch (Cwd(cwd)) {
    case Cwd::Unchanged:
        break;
    case Cwd::Temp:
        QVERIFY(QDir::setCurrent(m_dir.path()));
        break;
    case Cwd::NonAsciiTemp: {
        const QString dir = m_dir.filePath(QString::fromUtf8("Su\xc3\xafte \xe4\xb8\xad"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        break;
    }
    case Cwd::Root:
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        break;
    }
    if (Want(want) == Want::WorkingDirectory) {
        // Read only after the switch above has moved the process. The check against the saved
        // directory makes sure that it did move, so the starting directory cannot pass for the
        // right answer.
        expected = workingDirectory();
        QVERIFY(!expected.isEmpty());
        QVERIFY(expected != QFile::encodeName(m_savedCwd));
    } else if (Want(want) == Want::ExecutableDirectory) {
        expected = QFile::encodeName(QCoreApplication::applicationDirPath());
    }
    QCOMPARE(run(null ? nullptr : arg.constData()), expected);
}

void tst_AppPath::workingDirectoryTooLong()
{
    // A working directory that getcwd cannot give within 511 bytes still
    // yields some directory, never a cut or unterminated one.
    QString dir = m_dir.filePath(QStringLiteral("long"));
    // Three levels of 201 bytes each make 603, past the 511-byte limit whatever the temporary
    // folder's path adds.
    for (int i = 0; i < 3; ++i)
        dir += "/" + QString(200, QLatin1Char(char('a' + i)));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(QDir::setCurrent(dir));
    QVERIFY(workingDirectory().size() > 511);

    const QByteArray result = run("./Launcher");
    QVERIFY(result.size() <= 511);
    QVERIFY(result.isEmpty() || QFileInfo(QFile::decodeName(result)).isDir());
}

// This test program stands for the launcher: its own folder is the suite
// folder, whatever its first argument says.
void tst_AppPath::suiteFolder_data()
{
    QTest::addColumn<QString>("cwd"); // relative to the program's folder
    QTest::addColumn<QString>("arg"); // "%1": the program's folder; "%2": the temporary one
    QTest::addColumn<QString>("expected");

    const QString exe = QStringLiteral("%1");
    // The argument names the program's own folder: kept as it is written.
    QTest::newRow("absolute") << "."
                              << "%1/Launcher" << exe;
    QTest::newRow("./Launcher in its own folder") << "."
                                                  << "./Launcher" << exe;
    // %3 is the bare name of the program's folder, so from one level above the argument is
    // relative, and the answer stays relative too.
    QTest::newRow("relative from the folder above") << ".."
                                                    << "%3/Launcher"
                                                    << "%3";
    QTest::newRow("through a link to the folder") << "."
                                                  << "%2/folder link/Launcher"
                                                  << "%2/folder link";
    QTest::newRow("bare name, found on the search path") << "."
                                                         << "Launcher" << exe;
    // The argument names another folder: the program's folder wins.
    QTest::newRow("./Launcher from another folder") << "%2"
                                                    << "./Launcher" << exe;
    QTest::newRow("../suite/Launcher from a neighbour") << "%2"
                                                        << "../suite/Launcher" << exe;
    // Here only the program file is linked: the argument's folder, links, is a different one, so
    // the program's own wins. With "folder link" above, the folder itself is the same.
    QTest::newRow("through a link to the program") << "."
                                                   << "%2/links/Launcher" << exe;
    QTest::newRow("a folder that does not exist") << "."
                                                  << "/nonexistent/dir/Launcher" << exe;
    QTest::newRow("a file, not a folder") << "."
                                          << "%2/links/Launcher/x" << exe;
}

void tst_AppPath::suiteFolder()
{
    QFETCH(QString, cwd);
    QFETCH(QString, arg);
    QFETCH(QString, expected);

    QVERIFY(m_dir.isValid());
    const QString program = QCoreApplication::applicationFilePath();
    const QString folder = QCoreApplication::applicationDirPath();
    const QString temp = QFileInfo(m_dir.path()).canonicalFilePath();
    // m_dir lasts for all rows. From the second row on, the folder and both links are there
    // already, and link() then returns false and leaves them as they are.
    QDir(temp).mkpath(QStringLiteral("links"));
    QFile::link(program, temp + QStringLiteral("/links/Launcher"));
    QFile::link(folder, temp + QStringLiteral("/folder link"));
    const QString name = QFileInfo(folder).fileName();
    const auto fill = [&](const QString &text) {
        // replace() changes the string in place, so it works on a copy.
        QString filled = text;
        return filled.replace(QStringLiteral("%1"), folder)
            .replace(QStringLiteral("%2"), temp)
            .replace(QStringLiteral("%3"), name);
    };
    // Only %2 stands for a full path here; "." and ".." are taken from the program's folder.
    QVERIFY(QDir::setCurrent(cwd == QLatin1String("%2") ? temp : folder + "/" + cwd));
    QCOMPARE(QFile::decodeName(run(QFile::encodeName(fill(arg)).constData(), true)),
             fill(expected));
}

QTEST_GUILESS_MAIN(tst_AppPath)
#include "tst_apppath.moc"
