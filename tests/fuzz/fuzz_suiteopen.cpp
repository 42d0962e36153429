// suite-open's target classification and Info.plist reading fed arbitrary
// targets and Info.plist contents, in a tree of bundles, files and oddities.
// The search path holds no xdg-open and no bundle has an executable, so every
// target must fail to open, with one non-empty line of message and nothing
// started.
//
// Input: one byte choosing what the rest is (even: the target; odd: the
// contents of Fuzz.app/Contents/Info.plist, then opened as a bundle).

#include "FuzzSupport.h"
#include "InfoPlist.h"
#include "SuiteOpener.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

std::string g_root;
std::string g_fuzzPlist;

void makeDir(const std::string &path)
{
    FUZZ_CHECK(::mkdir(path.c_str(), 0755) == 0, "cannot make the tree");
}

void makeFile(const std::string &path, const std::string &contents)
{
    fuzz::writeFile(path, contents.data(), contents.size());
}

void makeBundle(const std::string &name, const char *pPlist)
{
    makeDir(g_root + "/" + name);
    makeDir(g_root + "/" + name + "/Contents");
    makeDir(g_root + "/" + name + "/Contents/MacOS");
    if (pPlist)
        makeFile(g_root + "/" + name + "/Contents/Info.plist", pPlist);
}

void checkMessage(const std::string &message)
{
    FUZZ_CHECK(!message.empty(), "a failure without a message");
    for (unsigned char c : message)
        FUZZ_CHECK(c >= 0x20 && c != 0x7F, "the message is not one plain line");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_root = fuzz::makeTempDir("fuzz_suiteopen");
    const std::string emptyPath = g_root + "/empty-path";
    makeDir(emptyPath);
    // Nothing to run: xdg-open is not found, whatever the target.
    ::setenv("PATH", emptyPath.c_str(), 1);

    const char *plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                        "<key>CFBundleExecutable</key><string>Tool</string></dict></plist>";
    makeBundle("Good.app", plist);
    makeBundle("NoPlist.app", nullptr);
    makeBundle("Fuzz.app", plist);
    makeBundle("Escape.app", "<plist><dict><key>CFBundleExecutable</key>"
                             "<string>../../../bin/true</string></dict></plist>");
    makeBundle("-dash.app", nullptr);
    makeBundle("http:odd.app", nullptr);
    makeBundle("with space \xc3\xa9.app", nullptr);
    makeDir(g_root + "/.app");
    makeDir(g_root + "/PlistDir.app");
    makeDir(g_root + "/PlistDir.app/Contents");
    makeDir(g_root + "/PlistDir.app/Contents/Info.plist");
    makeFile(g_root + "/File.app", "not a bundle");
    makeFile(g_root + "/notes.txt", "text");
    FUZZ_CHECK(::mkfifo((g_root + "/Fifo.app").c_str(), 0644) == 0, "cannot make a FIFO");
    FUZZ_CHECK(::mkfifo((g_root + "/Good.app/Contents/MacOS/Tool").c_str(), 0644) == 0,
               "cannot make a FIFO");
    g_fuzzPlist = g_root + "/Fuzz.app/Contents/Info.plist";
    FUZZ_CHECK(::chdir(g_root.c_str()) == 0, "cannot enter the tree");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool plistMode = (data[0] & 1u) != 0;
    const std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);

    std::string target = rest;
    if (plistMode) {
        fuzz::writeFile(g_fuzzPlist, rest.data(), rest.size());
        std::string name;
        std::string reason;
        const InfoPlist::Outcome outcome = InfoPlist::executableName(g_fuzzPlist, name, reason);
        FUZZ_CHECK(outcome != InfoPlist::Outcome::NoFile, "an existing Info.plist was not found");
        if (outcome == InfoPlist::Outcome::Error)
            checkMessage(reason);
        target = (data[0] & 2u) ? g_root + "/Fuzz.app/" : "Fuzz.app";
    }

    std::string message;
    const bool opened = SuiteOpener().open(target, message);
    FUZZ_CHECK(!opened, "a target was opened with nothing there to open it");
    checkMessage(message);
    return 0;
}
