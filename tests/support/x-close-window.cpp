// x-close-window [--timeout MS] TITLE
// Waits for a mapped top-level window titled TITLE on $DISPLAY and closes it
// as a window manager's close button would. Exit status 0 when the request was
// sent, 1 when no such window appeared, 2 on a usage error.

#include "XClient.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    int timeoutMs = 10000;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--timeout") == 0) {
        timeoutMs = std::atoi(argv[i + 1]);
        i += 2;
    }
    if (argc - i != 1) {
        std::fprintf(stderr, "usage: x-close-window [--timeout MS] TITLE\n");
        return 2;
    }
    XClient closer(QString::fromLocal8Bit(qgetenv("DISPLAY")));
    if (!closer.isConnected()) {
        std::fprintf(stderr, "x-close-window: cannot open display\n");
        return 1;
    }
    const auto window = closer.waitForTitle(QString::fromUtf8(argv[i]), timeoutMs);
    if (!window || !closer.close(window)) {
        std::fprintf(stderr, "x-close-window: no window titled \"%s\"\n", argv[i]);
        return 1;
    }
    return 0;
}
