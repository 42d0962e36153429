#ifndef FOLDERCOPY_H
#define FOLDERCOPY_H

#include <set>
#include <string>
#include <utility>
#include <vector>

// Copies a folder tree as regular files and folders only: what FAT sticks,
// plain ISO images and zip archives keep. A link is copied as the file or
// folder it names when that lies inside the source; any other link, and
// anything that is neither a file nor a folder, is left out and reported.
// Paths are bytes, as on disk: names need not be UTF-8.
class FolderCopy
{
public:
    // leaveOut: names at the top of the source that are not copied.
    FolderCopy(std::string source, std::set<std::string> leaveOut = {});

    // Copies into target, an existing folder. False when a file cannot be
    // read or written (error() says which and why); what was copied so far
    // is left for the caller to remove.
    bool copyInto(const std::string &target);

    const std::string &error() const { return m_error; }
    // Relative path and what was wrong, for each entry left out.
    const std::vector<std::pair<std::string, std::string>> &leftOut() const { return m_leftOut; }

    // Set from a signal handler: the copy stops at the next file.
    static volatile int s_stop;

private:
    bool copyFolder(const std::string &from, const std::string &to, const std::string &relative);
    bool copyEntry(const std::string &from, const std::string &to, const std::string &relative);
    bool copyFile(const std::string &from, const std::string &to, unsigned mode);
    bool fail(const std::string &what, const std::string &path, int error);

    std::string m_source;
    std::string m_realSource;
    std::set<std::string> m_leaveOut;
    std::string m_error;
    std::vector<std::pair<std::string, std::string>> m_leftOut;
    // The folders being copied, by device and inode: a link back to one of
    // them would copy forever.
    std::vector<std::pair<unsigned long long, unsigned long long>> m_open;
};

#endif // FOLDERCOPY_H
