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

    // For tools that check the file: whether it was read (it exists, is a
    // regular file within the limit), how parsing went, and what it holds.
    bool wasRead() const { return m_bRead; }
    const pugi::xml_parse_result &parseResult() const { return m_result; }
    const pugi::xml_document &document() const { return m_doc; }

private:
    bool readFile(const char *pUtf8Path, std::string &contents) const;

    pugi::xml_document m_doc;
    pugi::xml_parse_result m_result;
    bool m_bRead = false;
    std::wstring m_strLast;
};

#endif // CONFIGFILE_H
