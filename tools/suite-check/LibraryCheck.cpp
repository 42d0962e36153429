#include "LibraryCheck.h"

#include "ElfFile.h"
#include "Findings.h"
#include "FolderLibraries.h"

namespace {

// Up to this many names are listed; more are cut to the first few.
const int kListedAtMost = 6;
const int kListedWhenCut = 5;

} // namespace

void LibraryCheck::run(const QByteArray &folder, Findings &findings)
{
    check(folder, "Launcher", findings);
    check(folder, "suite-open", findings);
}

void LibraryCheck::check(const QByteArray &folder, const char *program, Findings &findings)
{
    // A program that is missing or no ELF file (a script, a macOS build) is
    // not this check's business.
    const QByteArray path = folder + '/' + QByteArray(program);
    if (!ElfFile::startsAsElf(path))
        return;
    const FolderLibraries libraries = FolderLibraries::resolve(folder, path);
    // Otherwise a damaged program would pass as one that finds everything.
    if (!libraries.isValid()) {
        findings.add(Findings::Warning, QString::fromLatin1(program),
                     libraries.errorString() +
                         QStringLiteral("; the libraries it needs cannot be checked"));
        return;
    }
    const QStringList lacking = libraries.notCarried();
    if (lacking.isEmpty())
        return;
    findings.add(
        Findings::Warning, QString::fromLatin1(program),
        QStringLiteral("needs %1 %2 that this folder does not carry and a customer's "
                       "machine may lack (%3): pack the folder with suite-pack")
            .arg(QString::number(lacking.size()),
                 lacking.size() == 1 ? QStringLiteral("library") : QStringLiteral("libraries"),
                 listed(lacking)));
}

QString LibraryCheck::listed(const QStringList &names)
{
    if (names.size() <= kListedAtMost)
        return names.join(QStringLiteral(", "));
    return names.mid(0, kListedWhenCut).join(QStringLiteral(", ")) +
           QStringLiteral(", ... and %1 more").arg(names.size() - kListedWhenCut);
}
