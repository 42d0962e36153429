// suite-pack: a suite folder that starts on a desktop without Qt.

#include "AppPath.h"
#include "ChildProcess.h"
#include "FolderCopy.h"
#include "SuitePacker.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>

namespace {

const char kUsage[] = "usage: suite-pack FOLDER OUT\n"
                      "  Writes OUT: the suite in FOLDER with the launcher, its library, the\n"
                      "  opener and the run-time they need, then checks it as suite-check does.\n";

// Returns 2 so that main can return the call directly. The later failures in main exit with 2 as
// well.
int usage(const char *problem)
{
    std::fprintf(stderr, "suite-pack: %s\n%s", problem, kUsage);
    return 2;
}

// Only sets a flag, because very little else may be done inside a signal handler.
void stop(int)
{
    FolderCopy::s_stop = 1;
}

// Divides by 1024 twice and keeps one decimal: 1572864 bytes gives "1.5 MiB".
std::string mebibytes(unsigned long long bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

void report(const SuitePacker &packer, const std::string &out)
{
    std::printf("suite-pack: wrote %s\n", out.c_str());
    int files = 0;
    unsigned long long bytes = 0;
    for (const SuitePacker::Kind &kind : packer.contents()) {
        std::printf("  %-16s %5d files %10s\n", kind.name.c_str(), kind.files,
                    mebibytes(kind.bytes).c_str());
        files += kind.files;
        bytes += kind.bytes;
    }
    std::printf("  %-16s %5d files %10s\n", "in all", files, mebibytes(bytes).c_str());
    // A null version prints no line at all, so the C++ library is named only along with glibc.
    if (!packer.glibcNeeded().isNull()) {
        std::string needs = "glibc " + packer.glibcNeeded().toString().toStdString();
        if (!packer.cxxLibraryNeeded().isNull())
            needs += " and a C++ library with GLIBCXX_" +
                     packer.cxxLibraryNeeded().toString().toStdString();
        std::printf("  the customer's machine needs %s or newer\n", needs.c_str());
    }
    for (const std::string &name : packer.replaced())
        std::printf("  %s: the folder's own was replaced by the packer's\n", name.c_str());
    for (const auto &entry : packer.leftOut())
        std::printf("  left out %s: %s\n", entry.first.c_str(), entry.second.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder;
    std::string out;
    int given = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A lone "-" has size 1 and is taken as a path. A folder whose name starts with a dash has
        // to be given as "./-name".
        if (arg.size() > 1 && arg[0] == '-')
            return usage(("unknown option " + arg).c_str());
        if (arg.empty())
            return usage("an empty path");
        (given == 0 ? folder : out) = arg;
        // A third path has already overwritten out by now, but the run ends here before out is
        // used.
        if (++given > 2)
            return usage("give FOLDER and OUT, nothing more");
    }
    if (given < 2)
        return usage("give FOLDER and OUT");

    char here[PATH_MAX];
    AppPath::executableDirectory(here, sizeof here);
    // An empty string means the directory was not found. Without it neither the run-time nor
    // suite-check could be located, as both are looked up beside this program.
    if (!*here) {
        std::fprintf(stderr, "suite-pack: cannot find where it is installed\n");
        return 2;
    }
    const std::string tools(here);

    // Interrupted, it removes what it wrote: OUT is complete or absent.
    struct sigaction action = {};
    // The rest of action stays zero, so SA_RESTART is not set and a blocking call can return early
    // with EINTR.
    action.sa_handler = stop;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);

    SuitePacker packer(tools + "/suite-runtime");
    if (!packer.pack(folder, out)) {
        std::fprintf(stderr, "suite-pack: %s\n", packer.error().c_str());
        return 2;
    }
    report(packer, out);
    // Output to a pipe or file is held in a buffer. Flushing it here puts the report ahead of
    // anything suite-check prints there.
    std::fflush(stdout);

    // The packed folder, checked as the vendor would check it.
    bool ended = false;
    int status = 0;
    const int error =
        ChildProcess::start((tools + "/suite-check").c_str(), out, INT_MAX, ended, status);
    // WEXITSTATUS means something only after a normal exit, so a check killed by a signal counts
    // as not finished. OUT stays in place either way.
    if (error != 0 || !ended || !WIFEXITED(status)) {
        std::fprintf(stderr, "suite-pack: cannot run suite-check on %s: %s\n", out.c_str(),
                     error ? std::strerror(error) : "it did not finish");
        return 2;
    }
    // The check's verdict becomes this program's own, so a non-zero status can follow a folder
    // that was written completely.
    return WEXITSTATUS(status);
}
