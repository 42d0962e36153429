#include "ApplicationActivation.h"

#include "AppBundle.h"
#include "DesktopStartup.h"
#include "InfoPlist.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTokenVariable[] = "XDG_ACTIVATION_TOKEN";
const char kInterface[] = "org.freedesktop.Application";

using Clock = std::chrono::steady_clock;

struct ConnectionClose
{
    void operator()(DBusConnection *c) const
    {
        ::dbus_connection_close(c);
        ::dbus_connection_unref(c);
    }
};
struct MessageUnref
{
    void operator()(DBusMessage *m) const { ::dbus_message_unref(m); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

struct Error
{
    Error() { ::dbus_error_init(&e); }
    ~Error() { ::dbus_error_free(&e); }
    Error(const Error &) = delete;
    Error &operator=(const Error &) = delete;
    // What the bus or the product said, for a message line.
    std::string text() const
    {
        return AppBundle::escaped(std::string(e.name ? e.name : "") +
                                  (e.message && *e.message ? std::string(": ") + e.message : ""));
    }
    bool isNoReply() const { return ::dbus_error_has_name(&e, DBUS_ERROR_NO_REPLY); }
    DBusError e;
};

// The session bus's address, as libdbus finds it, except that no bus is ever
// started for the purpose ("autolaunch"): without one there is no product
// on it to ask. Empty when there is none.
std::string sessionBusAddress()
{
    const char *given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (given && *given)
        return given;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return std::string();
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st;
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return std::string();
    char *escaped = ::dbus_address_escape_value(socket.c_str());
    if (!escaped)
        return std::string();
    const std::string address = std::string("unix:path=") + escaped;
    ::dbus_free(escaped);
    return address;
}

// One conversation with the bus, every call within one deadline.
class Bus
{
public:
    explicit Bus(Clock::time_point deadline) : m_deadline(deadline) {}

    // False with why set when there is no bus, or it does not let us on.
    bool connect(std::string &why)
    {
        const std::string address = sessionBusAddress();
        if (address.empty()) {
            why = "there is no session bus";
            return false;
        }
        Error error;
        m_connection.reset(::dbus_connection_open_private(address.c_str(), &error.e));
        if (!m_connection) {
            why = "the session bus cannot be reached: " + error.text();
            return false;
        }
        // As dbus_bus_register() does, within our deadline rather than libdbus's 25 s.
        Message hello(::dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                     DBUS_INTERFACE_DBUS, "Hello"));
        if (!hello || !call(hello.get(), error)) {
            why = "the session bus cannot be reached: " + error.text();
            return false;
        }
        return true;
    }

    // The bus's answer to method on name: a string (the owner's unique name)
    // or a number (its process id). False with error set.
    Message askBus(const char *method, const std::string &name, Error &error)
    {
        Message message(::dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                       DBUS_INTERFACE_DBUS, method));
        const char *arg = name.c_str();
        if (!message ||
            !::dbus_message_append_args(message.get(), DBUS_TYPE_STRING, &arg, DBUS_TYPE_INVALID))
            return nullptr;
        return call(message.get(), error);
    }

    // Sends message and waits for its answer until the deadline.
    Message call(DBusMessage *message, Error &error)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now())
                .count();
        if (left <= 0) {
            ::dbus_set_error_const(&error.e, DBUS_ERROR_NO_REPLY, "no time left");
            return nullptr;
        }
        return Message(::dbus_connection_send_with_reply_and_block(
            m_connection.get(), message, static_cast<int>(left), &error.e));
    }

private:
    Clock::time_point m_deadline;
    Connection m_connection;
};

bool appendEntry(DBusMessageIter *dict, const char *key, const std::string &value)
{
    DBusMessageIter entry, variant;
    const char *text = value.c_str();
    return ::dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
           ::dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
           ::dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING,
                                              &variant) &&
           ::dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text) &&
           ::dbus_message_iter_close_container(&entry, &variant) &&
           ::dbus_message_iter_close_container(dict, &entry);
}

// Activate(a{sv} platform_data) for the application object of name, sent to
// the connection that owns it. libdbus aborts on a string that is not UTF-8,
// so a token that is not is left out, as one that is not there.
Message activateCall(const std::string &owner, const std::string &name, const std::string &token,
                     const std::string &startupId)
{
    const std::string path = ApplicationActivation::objectPath(name);
    Message message(
        ::dbus_message_new_method_call(owner.c_str(), path.c_str(), kInterface, "Activate"));
    if (!message)
        return nullptr;
    DBusMessageIter args, dict;
    ::dbus_message_iter_init_append(message.get(), &args);
    if (!::dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict))
        return nullptr;
    if (!token.empty() && ::dbus_validate_utf8(token.c_str(), nullptr) &&
        !appendEntry(&dict, "activation-token", token))
        return nullptr;
    if (!startupId.empty() && ::dbus_validate_utf8(startupId.c_str(), nullptr) &&
        !appendEntry(&dict, "desktop-startup-id", startupId))
        return nullptr;
    if (!::dbus_message_iter_close_container(&args, &dict))
        return nullptr;
    return message;
}

std::string stringReply(DBusMessage *reply)
{
    const char *text = nullptr;
    if (!reply ||
        !::dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        return std::string();
    return text;
}

// Why the product did not come forward, or empty when it did.
std::string askProduct(const std::string &name, const std::vector<long> &pids,
                       const std::string &startupId)
{
    Bus bus(Clock::now() + std::chrono::milliseconds(ApplicationActivation::kMostWaitMs));
    std::string why;
    if (!bus.connect(why))
        return why;

    // The name's owner now, by its unique name, which no other connection
    // can take over before the call reaches it.
    const std::string quotedName = AppBundle::quoted(name);
    Error error;
    const std::string owner = stringReply(bus.askBus("GetNameOwner", name, error).get());
    if (owner.empty()) {
        if (::dbus_error_has_name(&error.e, DBUS_ERROR_NAME_HAS_NO_OWNER))
            return "no program has the name " + quotedName + " on the session bus";
        return "the session bus does not say who has the name " + quotedName + ": " + error.text();
    }
    Error pidError;
    const Message pidReply = bus.askBus("GetConnectionUnixProcessID", owner, pidError);
    dbus_uint32_t pid = 0;
    if (!pidReply || !::dbus_message_get_args(pidReply.get(), nullptr, DBUS_TYPE_UINT32, &pid,
                                              DBUS_TYPE_INVALID))
        return "the session bus does not say which process has the name " + quotedName + ": " +
               pidError.text();
    if (std::find(pids.begin(), pids.end(), static_cast<long>(pid)) == pids.end())
        return "the name " + quotedName + " on the session bus is another program's (process " +
               std::to_string(pid) + "), not the product's";

    const char *token = std::getenv(kTokenVariable);
    const Message call = activateCall(owner, name, token ? token : "",
                                      startupId.empty() ? DesktopStartup::givenId() : startupId);
    if (!call)
        return "out of memory";
    Error callError;
    if (bus.call(call.get(), callError))
        return std::string();
    if (callError.isNoReply())
        return "it did not answer Activate on the session bus within " +
               std::to_string(ApplicationActivation::kMostWaitMs / 1000) + " s";
    return "it answered Activate on the session bus with " + callError.text();
}

} // namespace

bool ApplicationActivation::isWellKnownName(const std::string &name)
{
    // Checked before libdbus sees it, which aborts on a malformed name.
    return !name.empty() && name[0] != ':' && name.find('\0') == std::string::npos &&
           ::dbus_validate_bus_name(name.c_str(), nullptr);
}

std::string ApplicationActivation::objectPath(const std::string &name)
{
    std::string path = "/" + name;
    std::replace(path.begin(), path.end(), '.', '/');
    std::replace(path.begin(), path.end(), '-', '_');
    return path;
}

bool ApplicationActivation::activate(const std::string &bundlePath, const std::vector<long> &pids,
                                     const std::string &startupId, std::string &message)
{
    const std::string lead =
        AppBundle::quoted(bundlePath) + " runs already but was not brought forward: ";
    std::string name;
    std::string reason;
    switch (InfoPlist::identifier(bundlePath + "/Contents/Info.plist", name, reason)) {
    case InfoPlist::Outcome::NoFile:
    case InfoPlist::Outcome::NoKey:
        message = lead + "Contents/Info.plist gives no CFBundleIdentifier to ask it by";
        return false;
    case InfoPlist::Outcome::Error:
        message = lead + reason;
        return false;
    case InfoPlist::Outcome::Found:
        break;
    }
    if (!isWellKnownName(name)) {
        message = lead + "its CFBundleIdentifier " + AppBundle::quoted(name) +
                  " is no name on the session bus";
        return false;
    }
    reason = askProduct(name, pids, startupId);
    if (reason.empty())
        return true;
    message = lead + reason;
    return false;
}
