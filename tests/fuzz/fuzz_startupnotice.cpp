// Startup messages as any client on the display may send them to the root
// window, parsed by the launcher and suite-open: parsing must end, never read
// out of bounds, and an id it finds must come back unchanged from the
// messages we write with it.
//
// Input: the message text.

#include "FuzzSupport.h"
#include "StartupNotice.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string message(reinterpret_cast<const char *>(data), size);
    std::string type;
    std::string id;
    if (!StartupNotice::parse(message, type, id))
        return 0;
    FUZZ_CHECK(!id.empty() && !type.empty(), "a message parsed without an id or a type");
    FUZZ_CHECK(StartupNotice::isRemoveOf(StartupNotice::removeMessage(id), id),
               "an id does not survive its own remove: message");
    std::string again;
    FUZZ_CHECK(StartupNotice::parse(StartupNotice::newMessage(id, message, 0), type, again) &&
                   type == "new" && again == id,
               "an id does not survive a new: message named after the input");
    StartupNotice::timeOf(id);
    return 0;
}
