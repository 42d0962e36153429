// Compiled translations (.qm) of any bytes: the launcher's check before Qt
// reads a vendor's file, and, for what it lets through, Qt's own lookups of
// the launcher's captions and other texts, which must never read outside the
// file.
//
// Input: the file's bytes.

#include "FuzzSupport.h"
#include "TranslationFile.h"

#include <QByteArray>
#include <QString>
#include <QTranslator>

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input placed to end where an unreadable page begins (and after another),
// so that a read past it faults also inside Qt, which the sanitizers do not see into.
class GuardedBytes
{
public:
    GuardedBytes(const std::uint8_t *data, std::size_t size)
    {
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t pages = (size + page - 1) / page * page;
        m_length = pages + 2 * page;
        void *map =
            ::mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        FUZZ_CHECK(map != MAP_FAILED, "cannot map the input");
        m_base = static_cast<char *>(map);
        FUZZ_CHECK(::mprotect(m_base, page, PROT_NONE) == 0 &&
                       ::mprotect(m_base + page + pages, page, PROT_NONE) == 0,
                   "cannot guard the input");
        m_data = m_base + page + pages - size;
        if (size)
            std::memcpy(m_data, data, size);
    }
    ~GuardedBytes() { ::munmap(m_base, m_length); }
    GuardedBytes(const GuardedBytes &) = delete;
    GuardedBytes &operator=(const GuardedBytes &) = delete;

    const char *data() const { return m_data; }

private:
    char *m_base = nullptr;
    std::size_t m_length = 0;
    char *m_data = nullptr;
};

struct Lookup
{
    const char *context;
    const char *source;
    const char *disambiguation;
};

// The launcher's own texts (Source/suite/translations), and others that a
// file may hold in the same contexts or in none.
const Lookup kLookups[] = {
    {"MainWindow", "Homepage", nullptr},
    {"MainWindow", "Purchase", nullptr},
    {"MainWindow", "About", nullptr},
    {"MainWindow", "opens %1 in the browser", nullptr},
    {"MainWindow", "Homepage", "button"},
    {"MainWindow", "", nullptr},
    {"QImageButton", "Homepage", nullptr},
    {"", "Homepage", nullptr},
    {"", "", ""},
    {"QDialogButtonBox", "OK", nullptr},
};

const int kCounts[] = {-1, 0, 1, 2, 5, 11, 22, 101, 1001};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const GuardedBytes bytes(data, size);
    const QByteArray file = QByteArray::fromRawData(bytes.data(), int(size));
    QString why;
    const bool passed = TranslationFile::check(file, &why);
    FUZZ_CHECK(passed == why.isEmpty(), "a refusal without a reason, or a reason for a pass");
    if (!passed)
        return 0;
    QTranslator translator;
    if (!translator.load(reinterpret_cast<const uchar *>(bytes.data()), int(size)))
        return 0;
    for (const Lookup &lookup : kLookups) {
        for (int n : kCounts)
            translator.translate(lookup.context, lookup.source, lookup.disambiguation, n);
    }
    return 0;
}
