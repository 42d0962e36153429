// Which processes run a bundle's program, read from a /proc laid out by the
// test: a process entry is a folder named by its id whose "exe" leads to the
// file it runs, as the kernel shows it.
#include "RunningProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class tst_RunningProcess : public QObject
{
    Q_OBJECT

private slots:
    void findsProcessesOfTheFile_data();
    void findsProcessesOfTheFile();
    void realProcess();
};

void tst_RunningProcess::findsProcessesOfTheFile_data()
{
    // Each entry: "<name> <where exe leads>"; the expected ids.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<long>>("expected");
    QTest::addColumn<bool>("otherOwner");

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
    QTest::newRow("not process entries")
        << QStringList{"self program", "12a program", "0x1 program", "99999999999 program"}
        << QList<long>{} << false;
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
    for (const QString &file : {program, dir.filePath("copy/program"), dir.filePath("other")}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n") > 0);
    }
    QVERIFY(QFile::link(program, dir.filePath("link-to-program")));

    for (const QString &entry : entries) {
        const QStringList parts = entry.split(' ');
        const QString folder = dir.filePath("proc/" + parts[0]);
        QVERIFY(QDir().mkpath(folder));
        if (parts[1] != "-")
            QVERIFY(QFile::link(dir.filePath(parts[1]), folder + "/exe"));
        if (otherOwner)
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }

    const std::vector<long> found =
        RunningProcess::of(QFile::encodeName(program).toStdString(),
                           QFile::encodeName(dir.filePath("proc")).toStdString());
    QCOMPARE(QList<long>(found.begin(), found.end()), expected);
}

// The system's own /proc: this test runs its own program.
void tst_RunningProcess::realProcess()
{
    const std::vector<long> found = RunningProcess::of(
        QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    QVERIFY(std::find(found.begin(), found.end(), long(::getpid())) != found.end());
    QVERIFY(RunningProcess::of("/nonexistent/program").empty());
}

QTEST_GUILESS_MAIN(tst_RunningProcess)
#include "tst_runningprocess.moc"
