// ELF files of any bytes: reading must neither crash nor read outside the
// file, and claim nothing of a file it refuses.
// The file is also resolved as a suite folder's program (its run path may
// lead anywhere, or to itself), which must end and name as not carried each
// of its needs but itself and the system's, and nothing else.
//
// Input: the file's bytes.

#include "ElfFile.h"
#include "FolderLibraries.h"
#include "FuzzSupport.h"
#include "SystemLibraries.h"

#include <QFile>
#include <QSet>

#include <cstdint>
#include <string>

namespace {

std::string g_folder;
std::string g_program;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_folder = fuzz::makeTempDir("fuzz_elffile");
    g_program = g_folder + "/program";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::writeFile(g_program, data, size);
    const ElfFile elf = ElfFile::readNative(QByteArray(g_program.c_str()));
    FUZZ_CHECK(elf.isValid() == elf.errorString().isEmpty(), "an error without a reason");
    if (!elf.isValid())
        FUZZ_CHECK(elf.rawNeeded().isEmpty() && elf.rawSearchPaths().isEmpty() &&
                       elf.rawSoname().isEmpty() && !elf.hasRunPath() &&
                       elf.neededVersion(QString()).isNull(),
                   "a refused file claims needs");
    (void)elf.neededVersion(QStringLiteral("GLIBC_"));

    const FolderLibraries libraries =
        FolderLibraries::resolve(QByteArray(g_folder.c_str()), QByteArray(g_program.c_str()));
    FUZZ_CHECK(libraries.isValid() == elf.isValid(), "resolving reads the program otherwise");
    // The folder holds the program alone: of the needs that name no file in
    // it, and that are not the system's, each is reported; nothing else is.
    QSet<QString> needed;
    for (const QByteArray &name : elf.rawNeeded()) {
        const QString shown = QFile::decodeName(name);
        needed.insert(shown);
        if (name != "program" && name != elf.rawSoname() && !SystemLibraries::contains(shown))
            FUZZ_CHECK(libraries.notCarried().contains(shown), "a need found that is not there");
    }
    for (const QString &name : libraries.notCarried())
        FUZZ_CHECK(needed.contains(name), "a library reported that nothing needs");
    return 0;
}
