/*
 * Reads from an ELF file what the dynamic loader goes by: the needed libraries, the soname, the
 * search paths and the version names required of other libraries. readNative loads the whole file
 * into memory; parse then checks the magic, opens the buffer with libelf, looks through the
 * program headers and the sections, and copies the results into an ElfFile. A failure at any step
 * yields an object that carries an error text instead. neededVersion and sameTarget work from the
 * stored fields, without the file.
 */
#include "ElfFile.h"

#include "RegularFile.h"

#include <QStringList>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <memory>
#include <unistd.h>

namespace {

// Programs and libraries are megabytes; this is far beyond any of them.
constexpr std::size_t kMaxSize = 256u << 20;

struct ElfCloser
{
    void operator()(Elf *elf) const { elf_end(elf); }
};

bool libelfReady()
{
    // libelf requires elf_version before its other calls; the static makes that happen once, on
    // the first parse that gets this far.
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    return ready;
}

// Dynamic section entries after the last DT_RPATH and DT_RUNPATH win, as in the loader.
struct Dynamic
{
    QByteArrayList needed;
    QByteArray soname;
    QByteArray rpath;
    QByteArray runpath;
    bool hasRpath = false;
    bool hasRunpath = false;
};

QByteArray string(Elf *elf, GElf_Word table, GElf_Xword offset)
{
    // elf_strptr checks that the string ends inside its table.
    const char *s = elf_strptr(elf, table, offset);
    // The copy matters: s points into memory tied to the libelf handle, while the names outlive it
    // in ElfFile.
    return s ? QByteArray(s) : QByteArray();
}

// False when the section's contents cannot be read.
bool readDynamic(Elf *elf, Elf_Scn *scn, const GElf_Shdr &header, Dynamic &out)
{
    Elf_Data *data = elf_getdata(scn, nullptr);
    // An entry takes 8 bytes in a 32-bit file and 16 in a 64-bit one, so 480 bytes hold 30 entries
    // in the latter.
    const std::size_t entrySize = gelf_fsize(elf, ELF_T_DYN, 1, EV_CURRENT);
    if (!data || entrySize == 0)
        return false;
    if (!data->d_buf)
        return true; // empty
    const std::size_t count = data->d_size / entrySize;
    for (std::size_t i = 0; i < count && i <= INT_MAX; ++i) {
        GElf_Dyn dyn;
        if (!gelf_getdyn(data, int(i), &dyn) || dyn.d_tag == DT_NULL)
            break;
        switch (dyn.d_tag) {
        case DT_NEEDED: {
            const QByteArray name = string(elf, header.sh_link, dyn.d_un.d_val);
            if (!name.isEmpty())
                out.needed << name;
            break;
        }
        case DT_SONAME:
            out.soname = string(elf, header.sh_link, dyn.d_un.d_val);
            break;
        case DT_RPATH:
            out.rpath = string(elf, header.sh_link, dyn.d_un.d_val);
            out.hasRpath = true;
            break;
        case DT_RUNPATH:
            out.runpath = string(elf, header.sh_link, dyn.d_un.d_val);
            out.hasRunpath = true;
            break;
        default:
            break;
        }
    }
    return true;
}

// The version names of .gnu.version_r: a chain of entries, one per library,
// each with a chain of versions. The offsets come from the file, so the walk
// is bounded by what the section can hold.
bool readVersionNeeds(Elf *elf, Elf_Scn *scn, const GElf_Shdr &header, QByteArrayList &out)
{
    Elf_Data *data = elf_getdata(scn, nullptr);
    if (!data || data->d_size > INT_MAX)
        return false;
    const std::size_t size = data->d_size;
    if (!data->d_buf || size == 0)
        return true;
    // Each entry and each version costs one unit, and both take 16 bytes in the file: a section of
    // 64 bytes has room for 4 records and gets a budget of 64 / 16 + 2 = 6. Offsets that make
    // records overlap thus cannot stretch the walk far beyond the section's size.
    std::size_t budget = size / sizeof(GElf_Vernaux) + 2;
    std::size_t offset = 0;
    while (budget > 0) {
        --budget;
        GElf_Verneed need;
        if (offset >= size || !gelf_getverneed(data, int(offset), &need))
            return false;
        // vn_aux counts from the start of its own entry, and vna_next and vn_next from the record
        // they stand in, so the steps are added to the offset instead of replacing it.
        std::size_t aux = offset + need.vn_aux;
        for (unsigned i = 0; i < need.vn_cnt && budget > 0; ++i) {
            --budget;
            GElf_Vernaux version;
            if (aux >= size || !gelf_getvernaux(data, int(aux), &version))
                return false;
            const QByteArray name = string(elf, header.sh_link, version.vna_name);
            if (!name.isEmpty())
                out << name;
            if (version.vna_next == 0)
                break;
            aux += version.vna_next;
        }
        if (need.vn_next == 0)
            return true;
        offset += need.vn_next;
    }
    return true;
}

// False when the section or program header table cannot be read whole. linked:
// whether the loader reads a dynamic segment.
bool readSegments(Elf *elf, const GElf_Ehdr &header, bool &linked)
{
    // libelf reads tables that lie past the end of the file as empty.
    std::size_t sections = 0;
    std::size_t segments = 0;
    // A file with too many sections for e_shnum holds 0 there and the count in its first section
    // header, so a non-zero e_shoff also promises a table. A promised table that libelf counts as
    // 0 means a truncated file.
    if (elf_getshdrnum(elf, &sections) != 0 || elf_getphdrnum(elf, &segments) != 0 ||
        ((header.e_shnum > 0 || header.e_shoff != 0) && sections == 0) ||
        (header.e_phnum > 0 && segments == 0))
        return false;
    for (std::size_t i = 0; i < segments && i <= INT_MAX; ++i) {
        GElf_Phdr segment;
        if (!gelf_getphdr(elf, int(i), &segment))
            return false;
        linked = linked || segment.p_type == PT_DYNAMIC;
    }
    return true;
}

// The first dynamic section and the first version needs section; false when
// a section cannot be read. dynamicRead: whether there is a dynamic section.
bool readSections(Elf *elf, Dynamic &dynamic, bool &dynamicRead, QByteArrayList &versions)
{
    bool versionsRead = false;
    Elf_Scn *scn = nullptr;
    while ((scn = elf_nextscn(elf, scn)) != nullptr) {
        GElf_Shdr section;
        if (!gelf_getshdr(scn, &section))
            return false;
        // The flag goes up even for an empty section, so a second SHT_DYNAMIC is passed over and
        // parse knows that one was there.
        if (section.sh_type == SHT_DYNAMIC && !dynamicRead) {
            dynamicRead = true;
            if (!readDynamic(elf, scn, section, dynamic))
                return false;
        } else if (section.sh_type == SHT_GNU_verneed && !versionsRead) {
            versionsRead = true;
            if (!readVersionNeeds(elf, scn, section, versions))
                return false;
        }
    }
    return true;
}

QByteArrayList entries(const QByteArray &path)
{
    // split would turn an empty path into one empty entry; a:b gives two, and empty parts inside a
    // longer path are kept.
    return path.isEmpty() ? QByteArrayList() : path.split(':');
}

// "2.2.5": one to nine digits between dots; anything else is not a version.
QVersionNumber parseVersion(const QString &text)
{
    QVector<int> segments;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        // Nine digits reach 999999999, below the int limit of 2147483647, so toInt below cannot
        // overflow.
        if (part.isEmpty() || part.size() > 9)
            return QVersionNumber();
        // toInt alone would accept a sign, as in +5.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QVersionNumber();
        segments << part.toInt();
    }
    return QVersionNumber(segments);
}

} // namespace

ElfFile ElfFile::readNative(const QByteArray &path)
{
    QByteArray buffer;
    int error = 0;
    switch (RegularFile::read(path.constData(), kMaxSize, buffer, error)) {
    case RegularFile::Status::Read:
        return parse(buffer);
    case RegularFile::Status::Missing:
        return failed(QStringLiteral("missing"));
    case RegularFile::Status::NotRegular:
        return failed(QStringLiteral("not a regular file"));
    case RegularFile::Status::TooLarge:
        return failed(QStringLiteral("larger than %1 MiB").arg(kMaxSize >> 20));
    case RegularFile::Status::Failed:
        break;
    }
    return failed(QStringLiteral("cannot be read: ") +
                  QString::fromLocal8Bit(std::strerror(error)));
}

bool ElfFile::startsAsElf(const QByteArray &path)
{
    // O_NONBLOCK keeps open from waiting for a writer when path is a FIFO.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    char magic[SELFMAG] = {};
    // A file shorter than the four magic bytes gives a short read and counts as no ELF file.
    const bool elf =
        ::read(fd, magic, SELFMAG) == ssize_t(SELFMAG) && std::memcmp(magic, ELFMAG, SELFMAG) == 0;
    ::close(fd);
    return elf;
}

ElfFile ElfFile::failed(const QString &why)
{
    ElfFile file;
    file.m_error = why;
    return file;
}

ElfFile ElfFile::parse(QByteArray &buffer)
{
    const QString notElf = QStringLiteral("not an ELF file");
    if (buffer.size() < EI_NIDENT || std::memcmp(buffer.constData(), ELFMAG, SELFMAG) != 0)
        return failed(notElf);
    if (!libelfReady())
        return failed(QStringLiteral("libelf cannot read this version of ELF"));
    // elf_memory works on the buffer in place, without a copy, so the buffer must outlive elf; the
    // caller owns it and keeps it until parse returns.
    const std::unique_ptr<Elf, ElfCloser> elf(
        elf_memory(buffer.data(), static_cast<std::size_t>(buffer.size())));
    GElf_Ehdr header;
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF || !gelf_getehdr(elf.get(), &header))
        return failed(notElf);

    const QString damaged = QStringLiteral("a truncated or damaged ELF file");
    bool linked = false;
    if (!readSegments(elf.get(), header, linked))
        return failed(damaged);
    Dynamic dynamic;
    QByteArrayList versions;
    bool dynamicRead = false;
    if (!readSections(elf.get(), dynamic, dynamicRead, versions))
        return failed(damaged);
    // Without its section, what the loader reads cannot be told.
    if (linked && !dynamicRead)
        return failed(QStringLiteral("an ELF file without a dynamic section header"));

    ElfFile file;
    file.m_error.clear();
    file.m_class = header.e_ident[EI_CLASS];
    file.m_byteOrder = header.e_ident[EI_DATA];
    file.m_machine = header.e_machine;
    file.m_needed = dynamic.needed;
    file.m_soname = dynamic.soname;
    file.m_versions = versions;
    // With DT_RUNPATH the loader ignores DT_RPATH.
    file.m_hasRunPath = dynamic.hasRunpath;
    // An empty DT_RUNPATH still wins over a filled DT_RPATH, because the choice rests on the flag
    // and not on the text.
    file.m_searchPaths = entries(dynamic.hasRunpath ? dynamic.runpath : dynamic.rpath);
    return file;
}

// Compares by number, not by text: with the prefix GLIBC_, the names GLIBC_2.4, GLIBC_2.17 and
// GLIBC_PRIVATE give 2.17, as 17 exceeds 4 and PRIVATE does not parse. The result is null when no
// name fits.
QVersionNumber ElfFile::neededVersion(const QString &prefix) const
{
    QVersionNumber highest;
    for (const QByteArray &name : m_versions) {
        const QString text = QString::fromUtf8(name);
        if (!text.startsWith(prefix))
            continue;
        const QVersionNumber version = parseVersion(text.mid(prefix.size()));
        if (!version.isNull() && (highest.isNull() || version > highest))
            highest = version;
    }
    return highest;
}

// A file that failed to load matches nothing, not even itself.
bool ElfFile::sameTarget(const ElfFile &other) const
{
    return isValid() && other.isValid() && m_class == other.m_class &&
           m_byteOrder == other.m_byteOrder && m_machine == other.m_machine;
}
