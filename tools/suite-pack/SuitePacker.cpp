/*
 * Builds a folder that holds a vendor's folder together with the packer's run-time. pack checks
 * both paths, fills a staging folder next to the destination and renames it into place, so that a
 * half-filled result never stands under the final name. On the way it gathers a report: entries
 * left out or replaced, files and bytes by kind, and the newest glibc and libstdc++ versions the
 * ELF files ask for. The steps share these results and m_error and depend on their order: tally
 * lists the files that readVersionNeeds then reads.
 */
#include "SuitePacker.h"

#ifdef __linux__
#include "ElfFile.h"
#endif
#include "FolderCopy.h"
#include "RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string why(int error)
{
    return std::strerror(error);
}

// resolveNewOut and makeStaging take the name after the last slash, which "kits/out/" would leave
// empty. A lone "/" is kept.
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string realPath(const std::string &path)
{
    return RegularFile::realPath(path.c_str());
}

bool isEmptyFolder(const std::string &path)
{
    DIR *dir = ::opendir(path.c_str());
    // A folder that cannot be opened counts as not empty, so check refuses it.
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Best effort: a step that fails is not reported, so m_error keeps the reason the pack failed.
// Links are removed, not followed, because lstat looks at the link itself.
void removeTree(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        if (DIR *dir = ::opendir(path.c_str())) {
            std::vector<std::string> names;
            while (const dirent *entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            ::closedir(dir);
            for (const std::string &name : names)
                removeTree(path + '/' + name);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

} // namespace

SuitePacker::SuitePacker(std::string runtime) : m_runtime(std::move(runtime))
{
}

// The top-level names of the run-time, sorted. When it cannot be opened the list is empty, and the
// pack fails later, as fill copies the run-time.
std::vector<std::string> SuitePacker::ownNames() const
{
    // The run-time's staging lays it out; what it holds is the packer's own.
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(m_runtime.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool SuitePacker::check(const std::string &folder, const std::string &out, std::string &parent)
{
    std::string realFolder;
    if (!checkFolder(folder, realFolder))
        return false;

    // Where the result goes, resolved as far as it exists.
    std::string realOut;
    struct stat outSt;
    // lstat sees a link as a link: one that stands at out is refused below even when it leads to
    // an empty folder.
    const bool outExists = ::lstat(out.c_str(), &outSt) == 0;
    if (outExists)
        realOut = realPath(out);
    else if (!resolveNewOut(out, realOut))
        return false;
    if (!checkOutElsewhere(folder, realFolder, out, realOut))
        return false;
    if (outExists && (!S_ISDIR(outSt.st_mode) || !isEmptyFolder(out))) {
        m_error = out + ": exists and is not an empty folder; refused (remove it or name "
                        "another)";
        return false;
    }
    const std::string::size_type slash = realOut.rfind('/');
    // For realOut /data/kits/out this is /data/kits; for /out the slash is at 0 and the parent is
    // the root.
    parent = slash == 0 ? "/" : realOut.substr(0, slash);
    return true;
}

bool SuitePacker::checkFolder(const std::string &folder, std::string &realFolder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) {
        m_error =
            folder + (errno == ENOENT ? ": no such folder" : ": cannot read it: " + why(errno));
        return false;
    }
    if (S_ISFIFO(st.st_mode)) {
        m_error = folder + ": a FIFO, not a folder";
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        m_error = folder + ": not a folder";
        return false;
    }
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) {
        m_error = folder + ": cannot read it: " + why(errno);
        return false;
    }
    ::closedir(dir);
    realFolder = realPath(folder);
    if (realFolder.empty()) {
        m_error = folder + ": cannot read it: " + why(errno);
        return false;
    }
    return true;
}

// Only the parent can be resolved, as out does not exist yet: "kits/out" gives the real path of
// "kits/" plus "out", a bare "out" that of the current folder. A missing parent is an error; it is
// not created.
bool SuitePacker::resolveNewOut(const std::string &out, std::string &realOut)
{
    const std::string::size_type slash = out.rfind('/');
    const std::string dirName = slash == std::string::npos ? "." : out.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
    const std::string realParent = realPath(dirName);
    if (realParent.empty()) {
        m_error = out + ": cannot write there: " + dirName + ": " + why(errno);
        return false;
    }
    realOut = realParent == "/" ? "/" + name : realParent + '/' + name;
    return true;
}

// Compares real paths, since links could hide that one holds the other. An out inside folder would
// put the staging there too, and the copy would meet its own result.
bool SuitePacker::checkOutElsewhere(const std::string &folder, const std::string &realFolder,
                                    const std::string &out, const std::string &realOut)
{
    if (realOut == realFolder) {
        m_error = out + ": is the folder to pack itself; name another";
        return false;
    }
    // With realFolder /data/app, /data/app/out is refused and /data/app-out passes. The root needs
    // its own test, because no resolved path starts with its "//".
    if (realOut.compare(0, realFolder.size() + 1, realFolder + '/') == 0 || realFolder == "/") {
        m_error = out + ": lies inside " + folder + "; name a place outside it";
        return false;
    }
    return true;
}

bool SuitePacker::pack(const std::string &folderArgument, const std::string &outArgument)
{
    clearResults();
    const std::string folder = withoutTrailingSlashes(folderArgument);
    const std::string out = withoutTrailingSlashes(outArgument);
    std::string parent;
    if (!check(folder, out, parent))
        return false;
    std::string staging;
    if (!makeStaging(parent, out, staging))
        return false;
    // The first step to fail ends the work, also when s_stop interrupted a copy, and the staging
    // is then removed.
    const bool done = fill(staging, folder) && moveInPlace(staging, out);
    if (!done)
        removeTree(staging);
    return done;
}

void SuitePacker::clearResults()
{
    m_error.clear();
    m_leftOut.clear();
    m_replaced.clear();
    m_contents.clear();
    m_files.clear();
    // The null version sorts below the real ones, so std::max in readVersionNeeds can start from
    // it.
    m_glibc = QVersionNumber();
    m_cxx = QVersionNumber();
}

bool SuitePacker::makeStaging(const std::string &parent, const std::string &out,
                              std::string &staging)
{
    // A hidden sibling: on the same file system, so that the rename at the
    // end is atomic, and out of the way if the run is killed.
    const std::string::size_type slash = out.rfind('/');
    const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
    // An out of "kits/Disc" with parent /data/kits gives /data/kits/.Disc.packing- and six
    // characters that mkdtemp writes over the X's, hence the writable buffer.
    std::string pattern = parent + (parent == "/" ? "." : "/.") + name + ".packing-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        m_error = out + ": cannot write in " + parent + ": " + why(errno);
        return false;
    }
    staging = buffer.data();
    return true;
}

bool SuitePacker::fill(const std::string &staging, const std::string &folder)
{
    const std::vector<std::string> ownList = ownNames();
    const std::set<std::string> own(ownList.begin(), ownList.end());
    // What the vendor has under a name of the run-time is not copied, only listed in m_replaced.
    // This also keeps the second copy from running into existing names, which FolderCopy treats as
    // an error.
    for (const std::string &ownName : ownList) {
        struct stat st;
        if (::lstat((folder + '/' + ownName).c_str(), &st) == 0)
            m_replaced.push_back(ownName);
    }
    FolderCopy vendor(folder, own);
    FolderCopy runtime(m_runtime);
    const bool copied = vendor.copyInto(staging);
    m_leftOut = vendor.leftOut();
    if (!copied) {
        m_error = vendor.error();
        return false;
    }
    if (!runtime.copyInto(staging)) {
        m_error = runtime.error() + " (the packer's run-time)";
        return false;
    }
    // tally picks these by index, so their order is fixed.
    m_contents = {{"Qt", 0, 0}, {"other libraries", 0, 0}, {"plugins", 0, 0}, {"the suite", 0, 0}};
    if (!tally(staging, std::string()))
        return false;
    readVersionNeeds(staging);
    return true;
}

bool SuitePacker::moveInPlace(const std::string &staging, const std::string &out)
{
    // mkdtemp made the folder with mode 0700, for its owner alone.
    if (::chmod(staging.c_str(), 0755) != 0) {
        m_error = "cannot write " + staging + ": " + why(errno);
        return false;
    }
    // rename replaces an empty folder at out, but fails if it has been filled since check looked.
    if (::rename(staging.c_str(), out.c_str()) != 0) {
        m_error = "cannot write " + out + ": " + why(errno);
        return false;
    }
    return true;
}

// root stays the same through the recursion while relative grows, so m_files gets paths such as
// lib/libz.so.1, which still hold once the staging is renamed.
bool SuitePacker::tally(const std::string &root, const std::string &relative)
{
    const std::string path = relative.empty() ? root : root + '/' + relative;
    DIR *dir = ::opendir(path.c_str());
    if (!dir) {
        m_error = "cannot read " + path + ": " + why(errno);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string &entry : names) {
        const std::string child = relative.empty() ? entry : relative + '/' + entry;
        struct stat st;
        if (::lstat((root + '/' + child).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (!tally(root, child))
                return false;
            continue;
        }
        Kind *kind = &m_contents[3];
        // The longer prefix comes first, as "lib/" matches the Qt libraries too:
        // lib/libQt6Core.so.6 counts as Qt, lib/libz.so.1 as other libraries. What no prefix
        // matches stays with the suite.
        if (child.compare(0, 9, "lib/libQt") == 0)
            kind = &m_contents[0];
        else if (child.compare(0, 4, "lib/") == 0)
            kind = &m_contents[1];
        else if (child.compare(0, 8, "plugins/") == 0)
            kind = &m_contents[2];
        ++kind->files;
        kind->bytes += static_cast<unsigned long long>(st.st_size);
        m_files.push_back(child);
    }
    return true;
}

// Keeps the highest version over the whole tree, since the most demanding file decides where the
// result runs. Versions compare by number: 2.17 is above 2.9.
void SuitePacker::readVersionNeeds(const std::string &root)
{
#ifdef __linux__
    for (const std::string &file : m_files) {
        const std::string path = root + '/' + file;
        // Only ELF files are read whole: a vendor's videos are not.
        const QByteArray nativePath = QByteArray::fromStdString(path);
        if (!ElfFile::startsAsElf(nativePath))
            continue;
        const ElfFile elfFile = ElfFile::readNative(nativePath);
        m_glibc = std::max(m_glibc, elfFile.neededVersion(QStringLiteral("GLIBC_")));
        m_cxx = std::max(m_cxx, elfFile.neededVersion(QStringLiteral("GLIBCXX_")));
    }
#else
    // Mach-O has no symbol versions: the oldest macOS is the build's deployment target.
    (void)root;
#endif
}
