#ifndef STARTUP_H
#define STARTUP_H

class MainWindow;

// The launcher's start-up and shut-down, shared by main() and the start-up
// benchmark so that both run the same code.
class Startup
{
public:
    // Records the application directory, makes the application object and the
    // window, runs the event loop and takes everything down again. pShown, if
    // given, runs once the window has been shown. Returns the exit status.
    static int run(int &argc, char **argv, void (*pShown)(MainWindow *) = nullptr);
};

#endif // STARTUP_H
