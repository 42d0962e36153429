#ifndef FONTCONFIGWARMUP_H
#define FONTCONFIGWARMUP_H

#include <thread>

// Initialises fontconfig on a thread of its own as the launcher starts, while
// Qt connects to the display: reading its configuration and font caches is
// most of what Qt's font database otherwise waits for at the window's first
// text. Does nothing where Qt does not use fontconfig (macOS).
class FontconfigWarmup
{
public:
    FontconfigWarmup();
    // Waits for the thread, if it still runs.
    ~FontconfigWarmup();

    FontconfigWarmup(const FontconfigWarmup &) = delete;
    FontconfigWarmup &operator=(const FontconfigWarmup &) = delete;

    // Waits until fontconfig is ready: before the first font is asked for,
    // so that Qt does not load the same configuration again meanwhile.
    void wait();

private:
    std::thread m_thread;
};

#endif // FONTCONFIGWARMUP_H
