/*
 * Builds and reads the texts of startup messages; each function works on its arguments alone and
 * keeps no state. makeId puts the time at the end of an id, where timeOf finds it again.
 * newMessage and removeMessage pass the id through quoted, and parse undoes that quoting, so a
 * non-empty id comes back unchanged and isRemoveOf can compare it directly.
 */
#include "StartupNotice.h"

#include <cstdlib>

namespace {

// Host names and program names may hold anything; an id keeps to these.
bool isPlainIdChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

std::string plain(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += isPlainIdChar(c) ? c : '_';
    // An empty text becomes "_", so no part of an id is ever empty.
    return out.empty() ? std::string("_") : out;
}

} // namespace

std::string StartupNotice::makeId(const std::string &who, long pid, const std::string &host,
                                  unsigned sequence, std::uint32_t time)
{
    // For "my app", 12, "pc", 0 and 5 this gives "my_app-12-pc-0_TIME5". The time has to stay
    // last: timeOf takes everything after the marker as digits.
    return plain(who) + '-' + std::to_string(pid) + '-' + plain(host) + '-' +
           std::to_string(sequence) + "_TIME" + std::to_string(time);
}

bool StartupNotice::isUsableId(const std::string &id)
{
    if (id.empty() || id.size() > static_cast<std::size_t>(kMaxIdBytes))
        return false;
    for (const char c : id) {
        // Bytes above 0x7F are refused whether char is signed (negative, so below the space) or
        // unsigned (above '~').
        if (c <= ' ' || c > '~' || c == '"' || c == '\\')
            return false;
    }
    return true;
}

std::uint32_t StartupNotice::timeOf(const std::string &id)
{
    // The last marker counts, as the program or host part may itself contain "_TIME".
    const std::string::size_type at = id.rfind("_TIME");
    if (at == std::string::npos)
        return 0;
    const std::string digits = id.substr(at + 5);
    // Ten digits hold the largest 32-bit value, 4294967295, and cannot overflow strtoull. The
    // digit test comes first because strtoull would also take a sign or leading spaces.
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    return value > 0xffffffffULL ? 0 : static_cast<std::uint32_t>(value);
}

std::string StartupNotice::quoted(const std::string &value)
{
    if (!value.empty() && value.find_first_of(" \"\\") == std::string::npos)
        return value;
    std::string out = "\"";
    for (char c : value) {
        // The value a"b is written as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string StartupNotice::newMessage(const std::string &id, const std::string &name, int screen)
{
    return "new: ID=" + quoted(id) + " NAME=" + quoted(name) + " SCREEN=" + std::to_string(screen);
}

std::string StartupNotice::removeMessage(const std::string &id)
{
    return "remove: ID=" + quoted(id);
}

bool StartupNotice::parse(const std::string &message, std::string &type, std::string &id)
{
    const std::string::size_type colon = message.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    // The type is stored before the rest is checked, so type and id mean something only when the
    // result is true.
    type = message.substr(0, colon);
    id.clear();
    bool haveId = false;
    std::string::size_type i = colon + 1;
    const std::string::size_type n = message.size();
    while (i < n) {
        while (i < n && message[i] == ' ')
            ++i;
        if (i >= n)
            break;
        std::string key;
        while (i < n && message[i] != '=' && message[i] != ' ')
            key += message[i++];
        // A word without "=" makes the whole message malformed.
        if (i >= n || message[i] != '=')
            return false;
        ++i;
        std::string value;
        bool inQuotes = false;
        // Quotes may open and close anywhere in a value; a space ends it only outside them.
        while (i < n && (inQuotes || message[i] != ' ')) {
            const char c = message[i++];
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == '\\') {
                // A backslash takes the next character literally, in or out of quotes, so one at
                // the very end has nothing to escape.
                if (i >= n)
                    return false;
                value += message[i++];
            } else {
                value += c;
            }
        }
        if (inQuotes)
            return false;
        if (key == "ID") {
            // When ID is repeated, the last one wins.
            id = value;
            haveId = true;
        }
    }
    return haveId && !id.empty();
}

bool StartupNotice::isRemoveOf(const std::string &message, const std::string &id)
{
    std::string type;
    std::string found;
    return parse(message, type, found) && type == "remove" && found == id;
}
