/*
 * Fills a folder from a source tree or from a table of files, then adds the built launcher and
 * library. Both ways end in installLauncher(), so built files replace any of the same name that
 * came with the source. A failed step returns at once and leaves what was already copied.
 */
#include "SuiteFolder.h"

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool failBecause(QString *pWhy, const QString &why)
{
    if (pWhy)
        *pWhy = why;
    return false;
}

} // namespace

// Members are initialised in the order of their declaration: m_path needs m_tmp, and m_valid needs
// both.
SuiteFolder::SuiteFolder(const QString &relative)
    : m_path(m_tmp.filePath(relative)), m_valid(m_tmp.isValid() && QDir().mkpath(m_path))
{
}

QString SuiteFolder::filePath(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

bool SuiteFolder::copySuite(const QString &source, QString *pWhy, const TestFiles::Filter &take)
{
    // The opener stays behind: a test puts the stand-in it records with on
    // the search path or into the folder itself.
    const TestFiles::Filter withoutOpener = [&take](const QString &relative) {
        // Only a suite-open at the top level is left out, as the whole relative path is compared.
        // Calling an empty filter would throw, so it is tested first.
        return relative != QLatin1String("suite-open") && (!take || take(relative));
    };
    if (!TestFiles::copyTree(source, m_path, withoutOpener))
        return failBecause(pWhy, QStringLiteral("cannot copy %1 into %2").arg(source, m_path));
    return installLauncher(m_path, pWhy);
}

bool SuiteFolder::copyDemo(QString *pWhy, const TestFiles::Filter &take)
{
    return copySuite(QStringLiteral(DEMO_SUITE_DIR), pWhy, take);
}

bool SuiteFolder::layOut(const TestFiles::Table &files, QString *pWhy)
{
    return layOut(m_path, files, pWhy);
}

bool SuiteFolder::layOut(const QString &dir, const TestFiles::Table &files, QString *pWhy)
{
    if (!TestFiles::writeFiles(dir, files))
        return failBecause(pWhy, QStringLiteral("cannot write the files of ") + dir);
    return installLauncher(dir, pWhy);
}

bool SuiteFolder::installLauncher(const QString &dir, QString *pWhy)
{
    const QString log = QStringLiteral(LOG_PATH);
    const QString launcherCopy = dir + QStringLiteral("/Launcher");
    const QString logCopy = dir + QLatin1Char('/') + QFileInfo(log).fileName();
    // QFile::copy() does not overwrite, so old copies go first; that there were none is no
    // failure.
    QFile::remove(launcherCopy);
    QFile::remove(logCopy);
    if (!QDir().mkpath(dir) || !QFile::copy(QStringLiteral(LAUNCHER_PATH), launcherCopy) ||
        !QFile::copy(log, logCopy))
        return failBecause(pWhy, QStringLiteral("cannot copy the launcher into ") + dir);
    return true;
}

#ifdef SUITE_OPEN_PATH
bool SuiteFolder::installOpener() const
{
    const QString copy = filePath(QStringLiteral("suite-open"));
    // An existing copy would make QFile::copy() fail.
    QFile::remove(copy);
    return QFile::copy(QStringLiteral(SUITE_OPEN_PATH), copy);
}
#endif
