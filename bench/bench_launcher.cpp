// The launcher's own start-up path, ending right after the window's first
// paint. Lives in the suite folder so that the application directory is that
// of a real start.

#include "MainWindow.h"
#include "QuitAfterFirstPaint.h"
#include "Startup.h"

namespace {

void quitAfterFirstPaint(MainWindow *pWindow)
{
    new QuitAfterFirstPaint(pWindow);
}

} // namespace

int main(int argc, char *argv[])
{
    return Startup::run(argc, argv, quitAfterFirstPaint);
}
