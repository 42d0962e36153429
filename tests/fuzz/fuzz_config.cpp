// The configuration library fed arbitrary ProductConfig.xml contents: every
// key must read as a terminated, well-formed wide string, whatever the file
// holds, and nothing may leak.

#include "FuzzSupport.h"
#include "Log.h"
#include "SuiteLayout.h"
#include "strconv.h"

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string g_file;
std::wstring g_wideFile;

// The launcher's keys, and names that are not keys but a caller may ask for.
std::vector<std::wstring> g_keys = {L"", L"ProductConfig", L"\u00e9l\u00e9ment"};
std::wstring g_dvdName;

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
    g_file = fuzz::makeTempDir("fuzz_config") + "/" + SuiteLayout::kConfigFile;
    g_wideFile = strconv::utf8ToWide(g_file.data(), g_file.size());
    for (const SuiteLayout::Key key : SuiteLayout::keys()) {
        const std::string name = SuiteLayout::keyName(key);
        g_keys.push_back(strconv::utf8ToWide(name.data(), name.size()));
        if (key == SuiteLayout::Key::DvdName)
            g_dvdName = g_keys.back();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::writeFile(g_file, data, size);
    void *config = ConfigFileInit(g_wideFile.c_str());
    FUZZ_CHECK(config != nullptr, "ConfigFileInit gave no handle");
    for (const std::wstring &key : g_keys)
        checkValue(ConfigGetStrPtr(config, key.c_str()), size);
    // Asking again gives the same answer: the first element of a name counts.
    const std::wstring first = ConfigGetStrPtr(config, g_dvdName.c_str());
    FUZZ_CHECK(first == ConfigGetStrPtr(config, g_dvdName.c_str()),
               "a value changed between reads");
    ConfigFileDestroy(config);
    return 0;
}
