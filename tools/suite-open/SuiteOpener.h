#ifndef SUITEOPENER_H
#define SUITEOPENER_H

#include <string>

// suite-open TARGET: a web address goes to xdg-open, an application bundle
// (a directory named *.app) is started directly, any other existing path goes
// to xdg-open. Every argument is a target; suite-open has no options.
class SuiteOpener
{
public:
    // The whole program: checks the arguments, opens the target, reports a
    // failure in one line on stderr. Returns the exit status.
    int run(int argc, char **argv);

    // Opens target; on failure returns false with message set to the line to
    // print (without "suite-open: " and newline).
    bool open(const std::string &target, std::string &message);

    // An RFC 3986 scheme followed by ":" starts the text.
    static bool hasUriScheme(const std::string &text);

    // Text for a message: control characters, quotes and backslashes escaped,
    // so that the message stays on one line whatever the name holds.
    static std::string escaped(const std::string &text);
    // The same in double quotes, as targets are shown.
    static std::string quoted(const std::string &text);

private:
    bool openWithXdg(const std::string &target, const std::string &argument, std::string &message);
    bool startBundle(const std::string &target, std::string &message);
};

#endif // SUITEOPENER_H
