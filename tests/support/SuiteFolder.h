#ifndef SUITEFOLDER_H
#define SUITEFOLDER_H

#include "TestFiles.h"
#include "TestPaths.h"

#include <QString>
#include <QTemporaryDir>

// A suite folder of its own for one launcher, in a temporary directory that
// nothing else uses and that goes when the object does: nothing an earlier
// test wrote is there.
class SuiteFolder
{
public:
    // relative: the folder's path in the temporary directory, with any
    // folders above it; made at once.
    explicit SuiteFolder(const QString &relative = QStringLiteral("suite"));
    SuiteFolder(const SuiteFolder &) = delete;
    SuiteFolder &operator=(const SuiteFolder &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QString filePath(const QString &relative) const;
    // The temporary directory: room beside the suite for what the test
    // keeps out of it (a stand-in opener, records).
    QString root() const { return m_tmp.path(); }
    QString scratchPath(const QString &relative) const { return m_tmp.filePath(relative); }
    // Keeps the temporary directory, for a look after a failure.
    void keep() { m_tmp.setAutoRemove(false); }

    // What take accepts of a suite folder (all of it without a filter) but its
    // opener, then the built launcher and its library.
    bool copySuite(const QString &source, QString *pWhy,
                   const TestFiles::Filter &take = TestFiles::Filter());
    // The same from the demo suite.
    bool copyDemo(QString *pWhy, const TestFiles::Filter &take = TestFiles::Filter());
    // The files of the table, then the built launcher and its library.
    bool layOut(const TestFiles::Table &files, QString *pWhy);

    // Any folder laid out so: the table's files, the launcher and its library.
    static bool layOut(const QString &dir, const TestFiles::Table &files, QString *pWhy);
    // The built launcher and its library into dir, in place of any there.
    static bool installLauncher(const QString &dir, QString *pWhy);
#ifdef SUITE_OPEN_PATH
    // The built opener into the folder, as the demo suite carries it, so
    // that nothing on the search path stands in for it.
    bool installOpener() const;
#endif

private:
    QTemporaryDir m_tmp;
    QString m_path;
    bool m_valid = false;
};

#endif // SUITEFOLDER_H
