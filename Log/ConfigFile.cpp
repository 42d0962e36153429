#include "ConfigFile.h"

#include "strconv.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ConfigFile::ConfigFile(const char *pUtf8Path)
{
    std::string contents;
    if (!readFile(pUtf8Path, contents))
        return;
    m_bRead = true;
    // Keep white space exactly as written, also in a value that is nothing else.
    const unsigned int options = pugi::parse_default | pugi::parse_ws_pcdata;
    m_result = m_doc.load_buffer(contents.data(), contents.size(), options, pugi::encoding_auto);
    if (!m_result)
        m_doc.reset();
}

bool ConfigFile::readFile(const char *pUtf8Path, std::string &contents) const
{
    // Non-blocking, so that a FIFO in place of the file cannot stall start-up.
    const int fd = ::open(pUtf8Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<std::size_t>(st.st_size) <= kMaxFileSize;
    if (ok) {
        // Sized from the file, with one byte more to notice a file that grew
        // meanwhile; a growing file grows the buffer, to one byte past the limit.
        contents.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t total = 0;
        for (;;) {
            if (total == contents.size()) {
                if (contents.size() > kMaxFileSize)
                    break;
                contents.resize(std::min(2 * contents.size(), kMaxFileSize + 1));
            }
            const ssize_t n = ::read(fd, &contents[total], contents.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            total += static_cast<std::size_t>(n);
        }
        ok = ok && total <= kMaxFileSize;
        contents.resize(ok ? total : 0);
    }
    ::close(fd);
    return ok;
}

const wchar_t *ConfigFile::value(const wchar_t *pKey)
{
    m_strLast.clear();
    const std::string key = strconv::wideToUtf8(pKey);
    if (key.empty())
        return m_strLast.c_str();
    const pugi::xml_node element = m_doc.document_element().child(key.c_str());
    std::string text;
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
    }
    m_strLast = strconv::utf8ToWide(text.data(), text.size());
    return m_strLast.c_str();
}
