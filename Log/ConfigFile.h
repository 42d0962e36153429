#ifndef CONFIGFILE_H
#define CONFIGFILE_H

#include <pugixml.hpp>

#include <cstddef>
#include <string>

// One parsed ProductConfig.xml: the root's child elements are the keys.
class ConfigFile
{
public:
    // Larger files are not read at all, so memory stays bounded.
    static constexpr std::size_t kMaxFileSize = 1024 * 1024;

    explicit ConfigFile(const char *pUtf8Path);

    // The first element named pKey under the root, its text decoded; empty
    // when there is none. The pointer lives until the next call.
    const wchar_t *value(const wchar_t *pKey);

private:
    bool readFile(const char *pUtf8Path, std::string &contents) const;

    pugi::xml_document m_doc;
    std::wstring m_strLast;
};

#endif // CONFIGFILE_H
