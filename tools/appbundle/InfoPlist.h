#ifndef INFOPLIST_H
#define INFOPLIST_H

#include <cstddef>
#include <string>

// Reads a bundle's Contents/Info.plist (an XML or a binary property list, as
// Apple's tools write them) for what suite-open needs: CFBundleExecutable,
// and CFBundleIdentifier, the name a running product answers to on the
// session bus.
class InfoPlist
{
public:
    // Real Info.plist files are a few kilobytes; anything past this is not one.
    static constexpr std::size_t kMaxSize = 1024 * 1024;

    enum class Outcome
    {
        NoFile, // there is no Info.plist
        NoKey,  // the file is fine but has no such key
        Found,  // name holds the value
        Error   // reason says what is wrong with the file
    };

    static Outcome executableName(const std::string &path, std::string &name, std::string &reason);
    static Outcome identifier(const std::string &path, std::string &id, std::string &reason);

private:
    static Outcome stringValue(const std::string &path, const char *key, std::string &value,
                               std::string &reason);
    static Outcome readFile(const std::string &path, std::string &data, std::string &reason);
};

#endif // INFOPLIST_H
