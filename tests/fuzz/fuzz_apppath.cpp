// The application directory derived from arbitrary first arguments in
// arbitrary working directories: the result must be terminated within the
// buffer, at most 511 bytes, the directory the argument or working directory
// names (or a cut of the executable's directory), and never end inside a UTF-8
// sequence. It then goes through start-up's conversion and the library.
//
// Input: one byte choosing the working directory (its top bit: no argument at
// all), one byte choosing the buffer size, the argument.

#include "AppPath.h"
#include "FuzzSupport.h"
#include "Log.h"
#include "strconv.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Working directories; an empty path stands for one deleted after entering it.
std::vector<std::string> g_dirs;
std::string g_gone;
std::string g_exeDir;

void makeDir(const std::string &path)
{
    FUZZ_CHECK(::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST, "cannot make the tree");
}

// A directory below base whose path is exactly length bytes.
std::string dirOfLength(const std::string &base, std::size_t length)
{
    std::string path = base;
    while (path.size() + 1 < length) {
        const std::size_t part = std::min<std::size_t>(200, length - path.size() - 1);
        path += "/" + std::string(part, 'd');
        makeDir(path);
    }
    return path;
}

bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The working directory as getcwd() reports it: no symbolic links.
    char real[PATH_MAX];
    FUZZ_CHECK(::realpath(fuzz::makeTempDir("fuzz_apppath").c_str(), real), "no temp dir");
    const std::string root = real;
    const std::string spaced = root + "/with space \xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac";
    makeDir(spaced);
    const std::string invalid = root + "/bad\xff\xfe\xc3";
    makeDir(invalid);
    // Long paths around the 511-byte limit, one ending in multi-byte characters.
    const std::string longBase = root + "/long";
    makeDir(longBase);
    std::string multibyte = dirOfLength(longBase, 500) + "/";
    for (int i = 0; i < 20; ++i)
        multibyte += "\xe2\x82\xac";
    makeDir(multibyte);
    g_dirs = {root,
              "/",
              spaced,
              invalid,
              dirOfLength(longBase, 510),
              dirOfLength(longBase, 511),
              dirOfLength(longBase, 512),
              dirOfLength(longBase, 900),
              multibyte,
              ""};
    g_gone = root + "/gone";

    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    FUZZ_CHECK(n > 0, "cannot read /proc/self/exe");
    g_exeDir.assign(exe, static_cast<std::size_t>(n));
    g_exeDir.erase(g_exeDir.rfind('/'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string &dir = g_dirs[(data[0] & 0x7Fu) % g_dirs.size()];
    const bool noArgument = (data[0] & 0x80u) != 0;
    // Mostly the launcher's own 512 bytes; sometimes a small buffer.
    const std::size_t bufferSize = data[1] < 0xC0 ? strconv::kBufferSize : data[1] - 0xBFu;
    const std::string arg(reinterpret_cast<const char *>(data + 2), size - 2);

    if (dir.empty()) {
        makeDir(g_gone);
        FUZZ_CHECK(::chdir(g_gone.c_str()) == 0, "cannot enter the directory");
        ::rmdir(g_gone.c_str());
    } else {
        FUZZ_CHECK(::chdir(dir.c_str()) == 0, "cannot enter the directory");
    }

    // Exactly the size given, so that ASan sees any write past it.
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    std::memset(buffer.get(), 0x5A, bufferSize);
    const char *pArg0 = noArgument ? nullptr : arg.c_str();
    AppPath::fromArgument(pArg0, buffer.get(), bufferSize);

    FUZZ_CHECK(std::memchr(buffer.get(), 0, bufferSize) != nullptr, "result not terminated");
    const std::string result(buffer.get());
    FUZZ_CHECK(result.size() <= 511, "result longer than 511 bytes");

    // What the argument says, as the program sees it: up to its first NUL.
    const std::string argument(pArg0 ? pArg0 : "");
    const bool cwdFits = !dir.empty() && dir.size() < bufferSize - 1;
    if (pArg0 && argument[0] == '.' && cwdFits) {
        FUZZ_CHECK(result == dir, "not the working directory");
    } else if (pArg0 && argument[0] != '.' && argument.find('/') != std::string::npos &&
               argument.size() < bufferSize) {
        FUZZ_CHECK(result == argument.substr(0, argument.rfind('/')),
                   "not the argument's directory part");
    } else {
        // The executable's directory, cut to the buffer at a character boundary.
        FUZZ_CHECK(startsWith(g_exeDir, result), "not the executable's directory");
        if (g_exeDir.size() <= bufferSize - 1)
            FUZZ_CHECK(result.size() == g_exeDir.size(), "the executable's directory was cut");
        else
            FUZZ_CHECK(result.size() + 3 >= bufferSize - 1, "cut shorter than needed");
        if (fuzz::isValidUtf8(g_exeDir))
            FUZZ_CHECK(fuzz::isValidUtf8(result), "cut inside a UTF-8 sequence");
    }

    // The suite folder: the argument's folder where it is the executable's,
    // else the executable's own.
    std::unique_ptr<char[]> folder(new char[bufferSize]);
    std::memset(folder.get(), 0x5A, bufferSize);
    AppPath::suiteFolder(pArg0, folder.get(), bufferSize);
    FUZZ_CHECK(std::memchr(folder.get(), 0, bufferSize) != nullptr, "folder not terminated");
    const std::string suite(folder.get());
    FUZZ_CHECK(suite == result || startsWith(g_exeDir, suite),
               "neither the argument's folder nor the executable's");

    // The rest of start-up: to wide characters, into the library and back.
    wchar_t wide[strconv::kBufferSize];
    strconv::utf8ToWide(result.c_str(), wide, strconv::kBufferSize);
    SetAppPath(wide);
    wchar_t back[strconv::kBufferSize];
    std::wmemset(back, L'x', strconv::kBufferSize);
    GetAppPath(back, strconv::kBufferSize - 1);
    FUZZ_CHECK(wcsnlen(back, strconv::kBufferSize) < strconv::kBufferSize,
               "GetAppPath gave no terminated text");
    FUZZ_CHECK(std::wcscmp(back, wide) == 0, "GetAppPath gave another directory");
    return 0;
}
