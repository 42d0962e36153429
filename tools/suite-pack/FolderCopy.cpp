/*
 * Copies a tree depth first: copyInto resolves the source and starts copyFolder, which hands each
 * name to copyEntry, which goes back to copyFolder for a folder or on to copyFile for a file. A
 * false result travels straight up and ends the copy, with the cause in m_error. An entry that
 * cannot be kept is noted in m_leftOut instead, and the copy goes on. m_open follows the descent,
 * so that links cannot lead it in circles.
 */
#include "FolderCopy.h"

#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Shared by each FolderCopy and not set back here, so once set it also stops a copy that starts
// later.
volatile int FolderCopy::s_stop = 0;

namespace {

std::string realPath(const std::string &path, int &error)
{
    return RegularFile::realPath(path.c_str(), error);
}

std::string join(const std::string &folder, const std::string &name)
{
    return folder.empty() ? name : folder + '/' + name;
}

} // namespace

FolderCopy::FolderCopy(std::string source, std::set<std::string> leaveOut)
    : m_source(std::move(source)), m_leaveOut(std::move(leaveOut))
{
}

bool FolderCopy::copyInto(const std::string &target)
{
    m_error.clear();
    m_leftOut.clear();
    // A copy that failed returned without popping its folders.
    m_open.clear();
    int error = 0;
    m_realSource = realPath(m_source, error);
    if (m_realSource.empty())
        return fail("cannot read", m_source, error);
    return copyFolder(m_source, target, std::string());
}

bool FolderCopy::fail(const std::string &what, const std::string &path, int error)
{
    m_error = what + ' ' + path + (error ? std::string(": ") + std::strerror(error) : "");
    return false;
}

bool FolderCopy::copyFolder(const std::string &from, const std::string &to,
                            const std::string &relative)
{
    struct stat st;
    if (::stat(from.c_str(), &st) != 0)
        return fail("cannot read", from, errno);
    m_open.emplace_back(st.st_dev, st.st_ino);
    DIR *dir = ::opendir(from.c_str());
    if (!dir)
        return fail("cannot read", from, errno);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
    // zeroed before each call.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError)
        return fail("cannot read", from, readError);
    // The same order on every run: the report and any failure are repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        // relative is empty only for the source itself: with "lib" in m_leaveOut, lib is skipped
        // but docs/lib is copied.
        if (relative.empty() && m_leaveOut.count(name))
            continue;
        if (!copyEntry(from + '/' + name, to + '/' + name, join(relative, name)))
            return false;
    }
    m_open.pop_back();
    return true;
}

bool FolderCopy::copyEntry(const std::string &from, const std::string &to,
                           const std::string &relative)
{
    if (s_stop)
        return fail("interrupted while copying", from, 0);
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return fail("cannot read", from, errno);
    if (S_ISLNK(st.st_mode)) {
        int error = 0;
        const std::string real = realPath(from, error);
        if (real.empty()) {
            m_leftOut.emplace_back(relative, error == ELOOP
                                                 ? "a link that loops"
                                                 : "a link to nothing (" +
                                                       std::string(std::strerror(error)) + ")");
            return true;
        }
        // The slash keeps neighbours out: with the source at /a/kit, /a/kit/x passes and /a/kit2/x
        // does not.
        if (real.compare(0, m_realSource.size() + 1, m_realSource + '/') != 0) {
            m_leftOut.emplace_back(relative, "a link to " + real + ", outside the folder");
            return true;
        }
        // From here st describes what the link names, so the copy gets the type and mode of the
        // target.
        if (::stat(real.c_str(), &st) != 0)
            return fail("cannot read", real, errno);
        if (S_ISDIR(st.st_mode)) {
            const auto key =
                std::make_pair<unsigned long long, unsigned long long>(st.st_dev, st.st_ino);
            // Say a/x links to b and b/y links to a: while a is copied, x leads into b, where y
            // finds a in m_open and is left out.
            if (std::find(m_open.begin(), m_open.end(), key) != m_open.end()) {
                m_leftOut.emplace_back(relative, "a link to a folder that holds it (a loop)");
                return true;
            }
        }
    }
    if (S_ISDIR(st.st_mode)) {
        // Writable for us while it fills; its own mode at the end.
        if (::mkdir(to.c_str(), 0700) != 0)
            return fail("cannot write", to, errno);
        if (!copyFolder(from, to, relative))
            return false;
        // A folder of mode 0555 ends as 0755, so its owner can still remove what it holds.
        if (::chmod(to.c_str(), (st.st_mode & 0777) | 0700) != 0)
            return fail("cannot write", to, errno);
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        m_leftOut.emplace_back(relative, "neither a file nor a folder (a FIFO, socket or device)");
        return true;
    }
    return copyFile(from, to, st.st_mode & 0777);
}

bool FolderCopy::copyFile(const std::string &from, const std::string &to, unsigned mode)
{
    // O_EXCL makes a name that exists already an error (EEXIST) instead of overwriting it. The
    // mode stays 0600 until the content is complete.
    const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (target < 0)
        return fail("cannot write", to, errno);
    int error = 0;
    bool writing = false;
    const RegularFile::Status status = RegularFile::copy(from.c_str(), target, error, writing);
    // A full disk may show only when the file is closed (NFS and the like).
    const bool closed = ::close(target) == 0;
    if (status == RegularFile::Status::Failed)
        return writing ? fail("cannot write", to, error) : fail("cannot read", from, error);
    // For the other statuses the code to report is picked here: ENOENT for Missing, EINVAL for the
    // rest.
    if (status != RegularFile::Status::Read)
        return fail("cannot read", from, status == RegularFile::Status::Missing ? ENOENT : EINVAL);
    if (!closed)
        return fail("cannot write", to, errno);
    if (::chmod(to.c_str(), mode) != 0)
        return fail("cannot write", to, errno);
    return true;
}
