// The launcher's own start-up path, run from a suite folder, which writes its
// window's first frame and the window once settled into the folder given as
// the first argument, waiting the milliseconds of the second argument between
// them, and ends with status 0 (3 when a screenshot fails).

#include "FirstFrameGrab.h"
#include "MainWindow.h"
#include "Startup.h"

#include <QString>

#include <cstdlib>

namespace {

QString g_outDir;
int g_settleMs = 1000;

void grabFirstFrame(MainWindow *pWindow)
{
    new FirstFrameGrab(pWindow, g_outDir, g_settleMs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    g_outDir = QString::fromLocal8Bit(argv[1]);
    g_settleMs = std::atoi(argv[2]);
    return Startup::run(argc, argv, grabFirstFrame);
}
