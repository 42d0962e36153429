#include "FontconfigWarmup.h"

#ifdef LAUNCHER_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontconfigWarmup::FontconfigWarmup()
{
#ifdef LAUNCHER_FONTCONFIG
    // fontconfig's initialisation is thread-safe, and touches nothing of Qt.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (...) {
        // No thread to be had: Qt initialises fontconfig itself, as ever.
    }
#endif
}

FontconfigWarmup::~FontconfigWarmup()
{
    wait();
}

void FontconfigWarmup::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
