// ELF files of any bytes: reading must neither crash nor read outside the
// file, read a file as its bytes, and claim nothing of a file it refuses.
// The file is also resolved as a suite folder's program (its run path may
// lead anywhere, or to itself), which must end and name only its needs.
//
// Input: the file's bytes.

#include "ElfFile.h"
#include "FolderLibraries.h"
#include "FuzzSupport.h"

#include <QFile>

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const ElfFile elf = ElfFile::fromData(bytes);
    FUZZ_CHECK(elf.isValid() == elf.errorString().isEmpty(), "an error without a reason");
    if (!elf.isValid())
        FUZZ_CHECK(elf.needed().isEmpty() && elf.searchPaths().isEmpty() &&
                       elf.soname().isEmpty() && elf.neededVersion(QString()).isNull(),
                   "a refused file claims needs");
    (void)elf.neededVersion(QStringLiteral("GLIBC_"));

    fuzz::writeFile(g_program, data, size);
    const ElfFile file = ElfFile::read(QFile::decodeName(g_program.c_str()));
    FUZZ_CHECK(file.errorString() == elf.errorString() && file.rawNeeded() == elf.rawNeeded() &&
                   file.rawSearchPaths() == elf.rawSearchPaths() &&
                   file.hasRunPath() == elf.hasRunPath(),
               "the file reads otherwise than its bytes");

    const FolderLibraries libraries =
        FolderLibraries::resolve(QByteArray(g_folder.c_str()), QByteArray(g_program.c_str()));
    FUZZ_CHECK(libraries.isValid() == elf.isValid(), "resolving reads the program otherwise");
    for (const QString &name : libraries.notCarried())
        FUZZ_CHECK(elf.needed().contains(name), "a library reported that nothing needs");
    for (const QString &carried : libraries.carried())
        FUZZ_CHECK(carried == QLatin1String("program"), "a file carried that is not there");
    return 0;
}
