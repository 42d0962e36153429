#include "InfoPlist.h"

#include "RegularFile.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char kFileName[] = "Contents/Info.plist";

std::string cannotRead(int err)
{
    const char *what = std::strerror(err);
    return std::string(kFileName) + " cannot be read: " + what;
}

// libplist copies a value each time it is referred to and follows nested
// values recursively: a small binary file that refers to one array twice at
// each of a few dozen levels expands to billions of values, and a deep chain
// of arrays overflows the stack. Real Info.plist files are a few levels deep
// and hold some hundreds of values.
constexpr std::uint32_t kMaxDepth = 256;
constexpr std::uint64_t kMaxValues = 100000;

std::uint64_t bigEndian(const unsigned char *p, unsigned bytes)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// A binary property list's framing ("bplist00", objects, offset table,
// 32-byte trailer), as its trailer gives it.
struct BinaryFraming
{
    const unsigned char *d = nullptr;
    std::uint64_t size = 0;
    unsigned offsetSize = 0;
    unsigned refSize = 0;
    std::uint64_t count = 0;
    std::uint64_t top = 0;
    std::uint64_t table = 0;

    // The references an object holds: [first, first + n * refSize).
    bool children(std::uint64_t object, std::uint64_t &first, std::uint64_t &n) const;
    // The object that reference index of those at first refers to.
    std::uint64_t reference(std::uint64_t first, std::uint64_t index) const
    {
        return bigEndian(d + first + index * refSize, refSize);
    }
};

// False when the trailer's sizes and offsets do not fit the data.
bool readTrailer(const std::string &data, BinaryFraming &f)
{
    f.d = reinterpret_cast<const unsigned char *>(data.data());
    f.size = data.size();
    if (f.size < 8 + 1 + 32)
        return false;
    const unsigned char *trailer = f.d + f.size - 32;
    f.offsetSize = trailer[6];
    f.refSize = trailer[7];
    f.count = bigEndian(trailer + 8, 8);
    f.top = bigEndian(trailer + 16, 8);
    f.table = bigEndian(trailer + 24, 8);
    const std::uint64_t end = f.size - 32;
    return !(f.offsetSize < 1 || f.offsetSize > 8 || f.refSize < 1 || f.refSize > 8 ||
             f.count < 1 || f.count > f.size || f.top >= f.count || f.table < 8 || f.table > end ||
             f.count * f.offsetSize > end - f.table);
}

bool BinaryFraming::children(std::uint64_t object, std::uint64_t &first, std::uint64_t &n) const
{
    const std::uint64_t at = bigEndian(d + table + object * offsetSize, offsetSize);
    if (at < 8 || at >= table)
        return false;
    const unsigned type = d[at] >> 4;
    n = 0;
    first = at + 1;
    if (type != 0xA && type != 0xC && type != 0xD)
        return true;
    n = d[at] & 0xF;
    if (n == 0xF) {
        // The count follows as an integer object: 0x1m, then 2^m bytes.
        if (first >= table || (d[first] >> 4) != 0x1 || (d[first] & 0xF) > 3)
            return false;
        const unsigned bytes = 1u << (d[first] & 0xF);
        if (table - first - 1 < bytes)
            return false;
        n = bigEndian(d + first + 1, bytes);
        first += 1 + bytes;
    }
    if (type == 0xD) {
        if (n > size)
            return false;
        n *= 2; // keys, then values
    }
    return n <= size && first <= table && n * refSize <= table - first;
}

// The objects walked depth first from the top one, each counted as libplist
// would expand it, without recursion.
class ExpansionWalk
{
public:
    explicit ExpansionWalk(const BinaryFraming &framing)
        : f(framing), state(f.count, 0), depth(f.count, 0), values(f.count, 0)
    {
    }

    // True when every reference is in range, nothing refers back to itself
    // and the expansion stays within the limits above.
    bool staysWithinLimits();

private:
    struct Frame
    {
        std::uint64_t object, first, n, next;
    };

    bool enter(std::uint64_t object);
    bool leave();
    bool addWalked(std::uint64_t parent, std::uint64_t child);

    const BinaryFraming &f;
    // Per object: 0 not seen, 1 being walked, 2 done.
    std::vector<unsigned char> state;
    std::vector<std::uint32_t> depth;
    std::vector<std::uint64_t> values;
    std::vector<Frame> path;
};

bool ExpansionWalk::staysWithinLimits()
{
    if (!enter(f.top))
        return false;
    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.next == frame.n) {
            if (!leave())
                return false;
            continue;
        }
        const std::uint64_t child = f.reference(frame.first, frame.next);
        ++frame.next;
        if (child >= f.count || state[child] == 1)
            return false;
        if (state[child] == 2) {
            if (!addWalked(frame.object, child))
                return false;
            continue;
        }
        if (!enter(child))
            return false;
    }
    return true;
}

bool ExpansionWalk::enter(std::uint64_t object)
{
    Frame frame{object, 0, 0, 0};
    if (!f.children(object, frame.first, frame.n))
        return false;
    state[object] = 1;
    path.push_back(frame);
    return true;
}

// The object on top of the path is done: it counts itself, and its parent
// counts it.
bool ExpansionWalk::leave()
{
    const std::uint64_t object = path.back().object;
    path.pop_back();
    state[object] = 2;
    depth[object] += 1;
    values[object] += 1;
    if (depth[object] > kMaxDepth || values[object] > kMaxValues)
        return false;
    if (!path.empty()) {
        const std::uint64_t parent = path.back().object;
        depth[parent] = std::max(depth[parent], depth[object]);
        values[parent] += values[object];
    }
    return true;
}

// A child already walked: libplist copies it once more.
bool ExpansionWalk::addWalked(std::uint64_t parent, std::uint64_t child)
{
    depth[parent] = std::max(depth[parent], depth[child]);
    values[parent] += values[child];
    return values[parent] <= kMaxValues;
}

// The framing walked without decoding any value: true when every reference
// is in range, nothing refers back to itself and the values, as libplist
// would expand them, stay within the limits above.
bool binaryFramingIsSound(const std::string &data)
{
    BinaryFraming framing;
    if (!readTrailer(data, framing))
        return false;
    return ExpansionWalk(framing).staysWithinLimits();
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
    return stringValue(path, "CFBundleExecutable", name, reason);
}

InfoPlist::Outcome InfoPlist::identifier(const std::string &path, std::string &id,
                                         std::string &reason)
{
    return stringValue(path, "CFBundleIdentifier", id, reason);
}

InfoPlist::Outcome InfoPlist::stringValue(const std::string &path, const char *key,
                                          std::string &value, std::string &reason)
{
    std::string data;
    Outcome read = readFile(path, data, reason);
    if (read != Outcome::Found)
        return read;

    const auto length = static_cast<std::uint32_t>(data.size());
    const bool binary = ::plist_is_binary(data.data(), length) != 0;
    plist_t root = nullptr;
    if (binary && !binaryFramingIsSound(data)) {
        reason = std::string(kFileName) +
                 " is a damaged binary property list, or one nested or repeated far more than "
                 "an Info.plist is";
        return Outcome::Error;
    }
    if (!data.empty())
        ::plist_from_memory(data.data(), length, &root);
    const std::unique_ptr<void, void (*)(plist_t)> owner(root, ::plist_free);
    if (!root) {
        // The library does not say where; the format is what we can tell.
        reason = std::string(kFileName) + (binary ? " is a damaged binary property list"
                                                  : " is not a well-formed property list");
        return Outcome::Error;
    }
    if (::plist_get_node_type(root) != PLIST_DICT) {
        reason = std::string(kFileName) + " is not a property list with a dictionary";
        return Outcome::Error;
    }
    plist_t node = ::plist_dict_get_item(root, key);
    if (!node)
        return Outcome::NoKey;
    if (::plist_get_node_type(node) != PLIST_STRING) {
        reason = std::string(kFileName) + " gives " + key + " no string value";
        return Outcome::Error;
    }
    std::uint64_t size = 0;
    const char *text = ::plist_get_string_ptr(node, &size);
    value.assign(text ? text : "", text ? static_cast<std::size_t>(size) : 0);
    return Outcome::Found;
}
