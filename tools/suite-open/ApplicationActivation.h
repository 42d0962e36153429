#ifndef APPLICATIONACTIVATION_H
#define APPLICATIONACTIVATION_H

#include <string>
#include <vector>

// A product that runs already, asked to come forward through the session bus
// (org.freedesktop.Application.Activate, as GTK and KDE programs serve it
// under their application id): on Wayland no other program may raise its
// window. The name is the bundle's CFBundleIdentifier, and only a running
// copy of the product is asked: a name that another program owns is not.
class ApplicationActivation
{
public:
    // How long the bus and the product are waited for, all steps together.
    static constexpr int kMostWaitMs = 3000;

    // Asks the product of bundlePath, running as one of pids, to come
    // forward, with the activation token of XDG_ACTIVATION_TOKEN and the
    // startup id (startupId, else the one suite-open was given), when there
    // are. True once it has answered; else false with message set to the
    // line that says why (without "suite-open: " and newline).
    static bool activate(const std::string &bundlePath, const std::vector<long> &pids,
                         const std::string &startupId, std::string &message);

    // A well-known bus name (not a connection's unique name).
    static bool isWellKnownName(const std::string &name);
    // The object path of a well-known name's application object:
    // "org.example.Disc-Kit" serves at "/org/example/Disc_Kit".
    static std::string objectPath(const std::string &name);
};

#endif // APPLICATIONACTIVATION_H
