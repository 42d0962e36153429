#ifndef STARTUPNOTICE_H
#define STARTUPNOTICE_H

#include <cstdint>
#include <string>

// The texts of the freedesktop startup-notification protocol: the messages
// that tell a desktop a program is starting ("new:") and has shown itself
// ("remove:"), and the id that ties them to the program (DESKTOP_STARTUP_ID).
// No X here: X11Desktop carries them.
class StartupNotice
{
public:
    // A new id: "<who>-<pid>-<host>-<sequence>_TIME<time>", in characters
    // that need no quoting anywhere; time is the X server time of the user's
    // action, which window managers use to decide whether to give the focus.
    static std::string makeId(const std::string &who, long pid, const std::string &host,
                              unsigned sequence, std::uint32_t time);
    // Whether id is one we take over from elsewhere (the environment, another
    // launcher): printable ASCII without spaces, quotes or backslashes, at
    // most kMaxIdBytes, as the ids we make are.
    static bool isUsableId(const std::string &id);
    static const int kMaxIdBytes = 200;
    // The time an id carries after "_TIME"; 0 if none.
    static std::uint32_t timeOf(const std::string &id);

    static std::string newMessage(const std::string &id, const std::string &name, int screen);
    static std::string removeMessage(const std::string &id);

    // The message's type ("new", "change", "remove") and its ID value;
    // false for a text that is not a well-formed message with an id.
    static bool parse(const std::string &message, std::string &type, std::string &id);
    // Whether message is "remove:" of id.
    static bool isRemoveOf(const std::string &message, const std::string &id);

    // A value as the protocol writes it: quoted when it holds a space, a
    // quote or a backslash.
    static std::string quoted(const std::string &value);
};

#endif // STARTUPNOTICE_H
