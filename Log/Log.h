#ifndef LOG_H
#define LOG_H

// The path and configuration library: keeps the application directory and
// reads named values from ProductConfig.xml.

#include <wchar.h>

#if defined(_WIN32)
#define LOG_API __declspec(dllexport)
#else
#define LOG_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Records the application directory (at most 511 characters are kept).
LOG_API int SetAppPath(const wchar_t *pAppPath);

// Copies the recorded directory into pBuffer: at most nMaxChars characters
// plus terminator. Returns the characters copied.
LOG_API int GetAppPath(wchar_t *pBuffer, int nMaxChars);

// Opens a configuration file. Always gives a usable handle: a missing,
// unreadable, malformed or oversized file reads as if every key were empty.
LOG_API void *ConfigFileInit(const wchar_t *pConfigFile);

// The value of pKey, never null. Valid until the next call into the library.
LOG_API const wchar_t *ConfigGetStrPtr(void *pConfig, const wchar_t *pKey);

// Releases a handle from ConfigFileInit; null is ignored.
LOG_API void ConfigFileDestroy(void *pConfig);

#ifdef __cplusplus
}
#endif

#endif // LOG_H
