/*
 * Loads the whole file and parses it once in the constructor; each lookup then searches the parsed
 * tree, taking the key to UTF-8 and the value back to wide text.
 */
#include "ConfigFile.h"

#include "RegularFile.h"
#include "strconv.h"

ConfigFile::ConfigFile(const char *pUtf8Path)
{
    std::string contents;
    if (!readFile(pUtf8Path, contents))
        return;
    m_bRead = true;
    // Keep white space exactly as written, also in a value that is nothing else.
    const unsigned int options = pugi::parse_default | pugi::parse_ws_pcdata;
    m_result = m_doc.load_buffer(contents.data(), contents.size(), options, pugi::encoding_auto);
    // A failed parse can leave a partial tree; dropping it makes every lookup come back empty.
    if (!m_result)
        m_doc.reset();
}

bool ConfigFile::readFile(const char *pUtf8Path, std::string &contents) const
{
    return RegularFile::read(pUtf8Path, kMaxFileSize, contents) == RegularFile::Status::Read;
}

const wchar_t *ConfigFile::value(const wchar_t *pKey)
{
    m_strLast.clear();
    const std::string key = strconv::wideToUtf8(pKey);
    if (key.empty())
        return m_strLast.c_str();
    const pugi::xml_node element = m_doc.document_element().child(key.c_str());
    std::string text;
    // Joins the element's direct text pieces, so a comment in the middle of a value does not cut
    // it short; text inside child elements is left out.
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
    }
    m_strLast = strconv::utf8ToWide(text.data(), text.size());
    return m_strLast.c_str();
}
