#include "InfoPlist.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kFileName[] = "Contents/Info.plist";

pugi::xml_node nextElement(pugi::xml_node node)
{
    do {
        node = node.next_sibling();
    } while (node && node.type() != pugi::node_element);
    return node;
}

pugi::xml_node firstElement(pugi::xml_node parent)
{
    pugi::xml_node node = parent.first_child();
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

std::string cannotRead(int err)
{
    const char *what = std::strerror(err);
    return std::string(kFileName) + " cannot be read: " + what;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

InfoPlist::Outcome InfoPlist::readFile(const std::string &path, std::string &data,
                                       std::string &reason)
{
    // Non-blocking, so that a FIFO in the file's place cannot stall us; it is
    // then turned away as not a regular file.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return Outcome::NoFile;
        reason = cannotRead(err);
        return Outcome::Error;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        reason = cannotRead(errno);
        return Outcome::Error;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = std::string(kFileName) + " is not a regular file";
        return Outcome::Error;
    }

    // Read one byte past the limit, so a file that grows meanwhile is caught too.
    data.resize(kMaxSize + 1);
    std::size_t used = 0;
    while (used < data.size()) {
        ssize_t got = ::read(fd.get(), &data[used], data.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = cannotRead(errno);
            return Outcome::Error;
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > kMaxSize) {
        reason = std::string(kFileName) + " is larger than 1 MiB";
        return Outcome::Error;
    }
    data.resize(used);
    return Outcome::Found;
}

InfoPlist::Outcome InfoPlist::executableName(const std::string &path, std::string &name,
                                             std::string &reason)
{
    std::string data;
    Outcome read = readFile(path, data, reason);
    if (read != Outcome::Found)
        return read;

    if (data.compare(0, 6, "bplist") == 0) {
        reason = std::string(kFileName) + " is a binary property list; only XML ones are read";
        return Outcome::Error;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) {
        reason = std::string(kFileName) + " is not well-formed XML (" + parsed.description() +
                 " at byte " + std::to_string(parsed.offset) + ")";
        return Outcome::Error;
    }
    pugi::xml_node plist = doc.document_element();
    pugi::xml_node dict = firstElement(plist);
    if (std::strcmp(plist.name(), "plist") != 0 || std::strcmp(dict.name(), "dict") != 0) {
        reason = std::string(kFileName) + " is not a property list with a dictionary";
        return Outcome::Error;
    }

    // A dictionary is a run of <key> elements, each followed by its value.
    for (pugi::xml_node key = firstElement(dict); key; key = nextElement(key)) {
        if (std::strcmp(key.name(), "key") != 0 ||
            std::strcmp(key.text().get(), "CFBundleExecutable") != 0)
            continue;
        pugi::xml_node value = nextElement(key);
        if (std::strcmp(value.name(), "string") != 0) {
            reason = std::string(kFileName) + " gives CFBundleExecutable no string value";
            return Outcome::Error;
        }
        name = value.text().get();
        return Outcome::Found;
    }
    return Outcome::NoKey;
}
