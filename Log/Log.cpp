/*
 * A C interface over one process-wide path buffer and heap-allocated ConfigFile handles, each of
 * which the caller passes to ConfigFileDestroy once, after its last lookup.
 */
#include "Log.h"

#include "ConfigFile.h"
#include "strconv.h"

namespace {

wchar_t g_szAppPath[strconv::kBufferSize];

} // namespace

int SetAppPath(const wchar_t *pAppPath)
{
    return static_cast<int>(strconv::copyWide(g_szAppPath, strconv::kBufferSize, pAppPath));
}

int GetAppPath(wchar_t *pBuffer, int nMaxChars)
{
    if (!pBuffer || nMaxChars < 0)
        return 0;
    // nMaxChars leaves out the terminator while copyWide counts it, so 511 is passed on as 512.
    return static_cast<int>(
        strconv::copyWide(pBuffer, static_cast<std::size_t>(nMaxChars) + 1, g_szAppPath));
}

void *ConfigFileInit(const wchar_t *pConfigFile)
{
    // Nothing may escape through the C interface; without memory there is no handle.
    try {
        return new ConfigFile(strconv::wideToUtf8(pConfigFile).c_str());
    } catch (...) {
        return nullptr;
    }
}

const wchar_t *ConfigGetStrPtr(void *pConfig, const wchar_t *pKey)
{
    // ConfigFileInit gives null when it runs out of memory; such a handle reads as empty values.
    if (!pConfig)
        return L"";
    try {
        return static_cast<ConfigFile *>(pConfig)->value(pKey);
    } catch (...) {
        return L"";
    }
}

void ConfigFileDestroy(void *pConfig)
{
    delete static_cast<ConfigFile *>(pConfig);
}
