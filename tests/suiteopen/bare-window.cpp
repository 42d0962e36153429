// A product for the opener's tests that is no Qt program: it maps one window
// at the screen's top-left corner, titled after its own file, and runs until
// killed. With BARE_WINDOW_NO_PID set, the window does not say which process
// it belongs to (no _NET_WM_PID), as some old programs do not. Without a
// display it runs all the same.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int, char *argv[])
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        for (;;)
            ::pause();
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100,
                                              0, 0, WhitePixel(display, DefaultScreen(display)));
    const char *name = std::strrchr(argv[0], '/');
    name = name ? name + 1 : argv[0];
    XStoreName(display, window, name);
    char host[256] = {0};
    ::gethostname(host, sizeof host - 1);
    XTextProperty machine;
    char *hostList[] = {host};
    if (XStringListToTextProperty(hostList, 1, &machine)) {
        XSetWMClientMachine(display, window, &machine);
        XFree(machine.value);
    }
    if (!std::getenv("BARE_WINDOW_NO_PID")) {
        const unsigned long pid = static_cast<unsigned long>(::getpid());
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    }
    XMapWindow(display, window);
    XFlush(display);
    XEvent event;
    for (;;)
        XNextEvent(display, &event);
}
