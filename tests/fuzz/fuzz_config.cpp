// The configuration library fed arbitrary ProductConfig.xml contents: every
// key must read as a terminated, well-formed wide string, whatever the file
// holds, and nothing may leak.

#include "FuzzSupport.h"
#include "Log.h"
#include "strconv.h"

#include <cstdint>
#include <cwchar>
#include <string>

namespace {

std::string g_file;
std::wstring g_wideFile;

const wchar_t *const kKeys[] = {L"HomePage", L"AID", L"RegnowURL", L"Order", L"DVDName",
                                L"VideoName", L"ProductName", L"copyRight", L"DVDFeatureName",
                                L"DVDDescription", L"VideoFeatureName", L"VideoDescription",
                                L"Title",
                                // Not keys of the launcher, but a caller may ask.
                                L"", L"ProductConfig", L"\u00e9l\u00e9ment"};

void checkValue(const wchar_t *value, std::size_t fileSize)
{
    FUZZ_CHECK(value != nullptr, "ConfigGetStrPtr gave null");
    // Every character of a value comes from at least one byte of the file.
    const std::size_t length = wcsnlen(value, fileSize + 1);
    FUZZ_CHECK(length <= fileSize, "value not terminated within the file's size");
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(value[i]);
        FUZZ_CHECK(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "value holds no character");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_file = fuzz::makeTempDir("fuzz_config") + "/ProductConfig.xml";
    g_wideFile = strconv::utf8ToWide(g_file.data(), g_file.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::writeFile(g_file, data, size);
    void *config = ConfigFileInit(g_wideFile.c_str());
    FUZZ_CHECK(config != nullptr, "ConfigFileInit gave no handle");
    for (const wchar_t *key : kKeys)
        checkValue(ConfigGetStrPtr(config, key), size);
    // Asking again gives the same answer: the first element of a name counts.
    const std::wstring first = ConfigGetStrPtr(config, L"DVDName");
    FUZZ_CHECK(first == ConfigGetStrPtr(config, L"DVDName"), "a value changed between reads");
    ConfigFileDestroy(config);
    return 0;
}
