/*
 * Finds the name of a bundle's program in its Info.plist. executableName has readFile load the
 * bytes, parses them with pugixml and walks the top-level dictionary for CFBundleExecutable. The
 * outcome keeps an absent file and an absent key apart from real errors, and only an Error comes
 * with a reason.
 */
#include "InfoPlist.h"

#include "RegularFile.h"

#include <cstring>
#include <pugixml.hpp>

namespace {

const char kFileName[] = "Contents/Info.plist";

// Steps over text between elements, which pugixml keeps as nodes of its own. After the last
// element it returns the null node, whose name() is empty, so callers can compare names without a
// check first.
pugi::xml_node nextElement(pugi::xml_node node)
{
    do {
        node = node.next_sibling();
    } while (node && node.type() != pugi::node_element);
    return node;
}

pugi::xml_node firstElement(pugi::xml_node parent)
{
    pugi::xml_node node = parent.first_child();
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

std::string cannotRead(int err)
{
    const char *what = std::strerror(err);
    return std::string(kFileName) + " cannot be read: " + what;
}

} // namespace

InfoPlist::Outcome InfoPlist::readFile(const std::string &path, std::string &data,
                                       std::string &reason)
{
    int err = 0;
    switch (RegularFile::read(path.c_str(), kMaxSize, data, err)) {
    case RegularFile::Status::Read:
        return Outcome::Found;
    case RegularFile::Status::Missing:
        return Outcome::NoFile;
    case RegularFile::Status::NotRegular:
        reason = std::string(kFileName) + " is not a regular file";
        return Outcome::Error;
    case RegularFile::Status::TooLarge:
        // The figure is fixed text: a change of kMaxSize needs one here too.
        reason = std::string(kFileName) + " is larger than 1 MiB";
        return Outcome::Error;
    case RegularFile::Status::Failed:
        break;
    }
    reason = cannotRead(err);
    return Outcome::Error;
}

InfoPlist::Outcome InfoPlist::executableName(const std::string &path, std::string &name,
                                             std::string &reason)
{
    std::string data;
    Outcome read = readFile(path, data, reason);
    if (read != Outcome::Found)
        return read;

    if (data.compare(0, 6, "bplist") == 0) {
        reason = std::string(kFileName) + " is a binary property list; only XML ones are read";
        return Outcome::Error;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data.data(), data.size());
    if (!parsed) {
        reason = std::string(kFileName) + " is not well-formed XML (" + parsed.description() +
                 " at byte " + std::to_string(parsed.offset) + ")";
        return Outcome::Error;
    }
    pugi::xml_node plist = doc.document_element();
    pugi::xml_node dict = firstElement(plist);
    // A plist element without content gives a null dict, whose empty name is refused here as well.
    if (std::strcmp(plist.name(), "plist") != 0 || std::strcmp(dict.name(), "dict") != 0) {
        reason = std::string(kFileName) + " is not a property list with a dictionary";
        return Outcome::Error;
    }

    // A dictionary is a run of <key> elements, each followed by its value.
    for (pugi::xml_node key = firstElement(dict); key; key = nextElement(key)) {
        // Only siblings are visited, so the same key inside a nested dictionary is not found.
        // Values pass through this loop too and are skipped by their element name.
        if (std::strcmp(key.name(), "key") != 0 ||
            std::strcmp(key.text().get(), "CFBundleExecutable") != 0)
            continue;
        pugi::xml_node value = nextElement(key);
        if (std::strcmp(value.name(), "string") != 0) {
            reason = std::string(kFileName) + " gives CFBundleExecutable no string value";
            return Outcome::Error;
        }
        // The first match decides. An empty string element still gives Found, with name empty.
        name = value.text().get();
        return Outcome::Found;
    }
    return Outcome::NoKey;
}
