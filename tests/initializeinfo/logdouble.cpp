/*
 * Answers the configuration library's calls from memory, so that a test can script the values and
 * check the calls. A test fills appPath and values; the library functions below read them, and
 * each first scribbles over the shared value buffer and adds a line to calls. The state is global,
 * so reset has to run between tests.
 */
#include "logdouble.h"

#include "Log.h"

#include <cwchar>

namespace logdouble {

QStringList calls;
std::wstring appPath;
std::map<std::wstring, std::vector<std::wstring>> values;

namespace {

int g_handleObject;
std::map<std::wstring, std::size_t> g_reads;
// Returned values live here until the next call, which scribbles over them:
// a caller that keeps the pointer instead of copying at once sees garbage.
wchar_t g_value[4096];

QString text(const wchar_t *s)
{
    return s ? QString::fromWCharArray(s) : QStringLiteral("<null>");
}

QString pointerText(const void *p)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(p), 0, 16);
}

void scribble()
{
    wmemset(g_value, L'#', sizeof g_value / sizeof g_value[0] - 1);
    g_value[sizeof g_value / sizeof g_value[0] - 1] = 0;
}

} // namespace

QString handleText()
{
    return pointerText(&g_handleObject);
}

void reset()
{
    calls.clear();
    appPath.clear();
    values.clear();
    g_reads.clear();
}

} // namespace logdouble

using namespace logdouble;

int SetAppPath(const wchar_t *pAppPath)
{
    scribble();
    calls << QStringLiteral("SetAppPath %1").arg(text(pAppPath));
    return 0;
}

int GetAppPath(wchar_t *pBuffer, int nMaxChars)
{
    scribble();
    calls << QStringLiteral("GetAppPath %1").arg(nMaxChars);
    // Copies at most nMaxChars characters and puts the terminator after them, so the buffer needs
    // room for nMaxChars + 1: a limit of 511 takes 512.
    const std::size_t n =
        std::min<std::size_t>(appPath.size(), static_cast<std::size_t>(nMaxChars));
    wmemcpy(pBuffer, appPath.data(), n);
    pBuffer[n] = 0;
    return static_cast<int>(n);
}

void *ConfigFileInit(const wchar_t *pConfigFile)
{
    scribble();
    calls << QStringLiteral("ConfigFileInit %1").arg(text(pConfigFile));
    return &g_handleObject;
}

const wchar_t *ConfigGetStrPtr(void *pConfig, const wchar_t *pKey)
{
    scribble();
    calls << QStringLiteral("ConfigGetStrPtr %1 %2").arg(pointerText(pConfig), text(pKey));
    // The answer for a null key, an unlisted key or an empty list.
    g_value[0] = 0;
    if (!pKey)
        return g_value;
    const auto it = values.find(pKey);
    // The count goes up for unlisted keys too. With two values, reads 0, 1 and 2 give the first,
    // the second and the second again.
    const std::size_t read = g_reads[pKey]++;
    if (it != values.end() && !it->second.empty()) {
        const std::wstring &v = it->second[std::min(read, it->second.size() - 1)];
        const std::size_t n = std::min(v.size(), sizeof g_value / sizeof g_value[0] - 1);
        wmemcpy(g_value, v.data(), n);
        g_value[n] = 0;
    }
    return g_value;
}

void ConfigFileDestroy(void *pConfig)
{
    scribble();
    calls << QStringLiteral("ConfigFileDestroy %1").arg(pointerText(pConfig));
}
