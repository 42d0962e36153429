/*
 * Talks to an X server over its own xcb connection to find a process's windows, bring one forward
 * and exchange startup messages. Events go through handle(), fed by serverTime(), which blocks,
 * and by takeStartupMessages(), which only polls. handle() either notes the time of a change to
 * the object's own window or joins message pieces per sender until a whole one lands in
 * m_complete. Startup messages arrive only after watchStartupMessages(). A failed connection
 * leaves m_connection null, which the public methods that use it test first; the private helpers
 * rely on that test.
 */
#include "X11Desktop.h"

#include "StartupNotice.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The WM_STATE value of a minimised window. activate() maps a window in this state before it asks
// for activation.
const std::uint32_t kIconicState = 3;
// _NET_ACTIVE_WINDOW's source indication: a pager, which acts on a user's
// click and so is not held back by focus-stealing prevention.
const std::uint32_t kSourcePager = 2;
// A startup message's pieces, and the most a message may grow to: anything
// longer is not one of ours, and is dropped.
const std::size_t kPieceBytes = 20;
const std::size_t kMostMessageBytes = 4096;
// Unfinished messages kept at a time, and for how long: a sender sends its
// pieces one after another, at once.
const std::size_t kMostSenders = 64;
const std::chrono::seconds kMostMessageAge(5);
// Complete messages kept between two reads, and events read in one go, so
// that a flood neither grows the process nor holds up the event loop.
const std::size_t kMostComplete = 256;
const int kMostEventsAtOnce = 4096;
// The most windows looked at for a process's: a desktop has far fewer, and
// a list that any client can write costs no more than this.
const std::uint32_t kMostWindows = 256;

} // namespace

std::string X11Desktop::hostName()
{
    char name[256] = {0};
    // One byte less than the buffer is offered, so the last zero stays and the name is terminated
    // even if it was cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

X11Desktop::X11Desktop(const char *display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display, &screenNumber);
    // xcb_connect() reports failure through a connection in an error state, not through null, and
    // that object must still be released with xcb_disconnect().
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    // Steps to the screen that the display name selects: for ":0.1" screenNumber is 1 and one step
    // reaches it. If the list runs out first, rem is 0 and the connection is given up. The members
    // are set only after this, so a non-null m_connection implies a valid m_root.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_screenNumber = screenNumber;
    m_root = it.data->root;
    m_host = hostName();
}

X11Desktop::~X11Desktop()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11Desktop::isLost() const
{
    return m_connection && xcb_connection_has_error(m_connection);
}

int X11Desktop::fileDescriptor() const
{
    return m_connection ? xcb_get_file_descriptor(m_connection) : -1;
}

// Looks the name up on the server once and caches the answer, so later calls cost no round trip.
// The 0 passed for only_if_exists makes the server create a name it does not know yet. A failed
// request returns 0 and is not cached, so the next call asks again.
std::uint32_t X11Desktop::atom(const char *name)
{
    const auto known = m_atoms.find(name);
    if (known != m_atoms.end())
        return known->second;
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const std::uint32_t value = reply ? reply->atom : 0;
    std::free(reply);
    if (value)
        m_atoms[name] = value;
    return value;
}

// Reads up to `most` 32-bit items of a property. The result is empty when the property is missing,
// has another type or format, or the request fails, so callers need only check the size. The
// reply's length is in bytes, hence the division: 12 bytes are 3 values.
std::vector<std::uint32_t> X11Desktop::cardinals(Window window, std::uint32_t property,
                                                 std::uint32_t type, std::uint32_t most)
{
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, most), nullptr);
    if (reply && reply->type == type && reply->format == 32) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        values.assign(data, data + count);
    }
    std::free(reply);
    return values;
}

// Created on first use and kept as long as the connection. It is a one-pixel, input-only window
// that is not mapped here. It selects property changes because serverTime() waits for one, and its
// id is what tells this sender's startup messages from those of others.
X11Desktop::Window X11Desktop::ownWindow()
{
    if (m_own)
        return m_own;
    m_own = xcb_generate_id(m_connection);
    const std::uint32_t mask = XCB_CW_EVENT_MASK;
    const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_own, m_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, mask, values);
    return m_own;
}

std::uint32_t X11Desktop::serverTime()
{
    if (!m_connection)
        return 0;
    // Appending nothing to a property of our own window changes nothing, yet
    // the server answers with the time it did so.
    const Window window = ownWindow();
    const std::uint32_t property = atom("_SUITE_TIMESTAMP");
    // Cleared before the request, so that only the notification for this change ends the loop. The
    // flush is needed because waiting for an event does not send buffered requests. Other events
    // read meanwhile also go through handle(), so startup pieces are kept for
    // takeStartupMessages(). A null event means the connection broke, and the result is then 0.
    m_sawOwnProperty = false;
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(m_connection);
    while (!m_sawOwnProperty) {
        xcb_generic_event_t *event = xcb_wait_for_event(m_connection);
        if (!event)
            return 0;
        handle(event);
        std::free(event);
    }
    return m_lastPropertyTime;
}

void X11Desktop::handle(const void *data)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(data);
    // The top bit marks an event that a client sent with SendEvent, as startup messages are.
    // Without the mask a client message would arrive as 161 (128 + 33) and not match
    // XCB_CLIENT_MESSAGE, 33.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // Watching the root window brings its property changes here too. Their times must not be
        // taken for the answer serverTime() waits for.
        if (m_own && notify->window == m_own) {
            m_lastPropertyTime = notify->time;
            m_sawOwnProperty = true;
        }
        return;
    }
    if (type != XCB_CLIENT_MESSAGE)
        return;
    const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (message->format != 8)
        return;
    const bool begins = message->type == atom("_NET_STARTUP_INFO_BEGIN");
    if (!begins && message->type != atom("_NET_STARTUP_INFO"))
        return;
    const auto now = std::chrono::steady_clock::now();
    const bool known = m_partial.find(message->window) != m_partial.end();
    // Room is made only for a sender not yet in the map, as a known one reuses its entry. The
    // entry is looked up again afterwards because it may just have been dropped for its age. A
    // continuation with no beginning on record is ignored.
    dropPartials(now, begins && !known);
    if (!begins && m_partial.find(message->window) == m_partial.end())
        return;
    Partial &entry = m_partial[message->window];
    std::string &partial = entry.text;
    if (begins) {
        // A second beginning from the same window discards its unfinished text and restarts its
        // age.
        partial.clear();
        entry.began = now;
    }
    const char *bytes = reinterpret_cast<const char *>(message->data.data8);
    // The NUL marks the last piece. With none among the 20 bytes, all of them are text and more
    // pieces are expected.
    const void *end = std::memchr(bytes, '\0', kPieceBytes);
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const char *>(end) - bytes) : kPieceBytes;
    partial.append(bytes, length);
    // Checked after appending: 204 full pieces make 4080 bytes and pass, and the 205th makes 4100
    // and drops the message. Its remaining pieces are then ignored until the sender begins anew.
    // `partial` refers into the erased entry, so nothing may use it after the erase.
    if (partial.size() > kMostMessageBytes) {
        m_partial.erase(message->window);
        return;
    }
    if (end) {
        // When the list is full the oldest message gives way, so the newest 256 are kept.
        if (m_complete.size() >= kMostComplete)
            m_complete.erase(m_complete.begin());
        m_complete.push_back(partial);
        m_partial.erase(message->window);
    }
}

void X11Desktop::dropPartials(std::chrono::steady_clock::time_point now, bool makeRoom)
{
    // One pass removes the entries that are too old and remembers the oldest of those that stay.
    // `oldest` is set only after the age test, and erasing from a map leaves other iterators
    // valid, so it can be erased below. With 64 senders left, removing one makes room for the
    // entry that handle() then adds.
    auto oldest = m_partial.end();
    for (auto it = m_partial.begin(); it != m_partial.end();) {
        if (now - it->second.began > kMostMessageAge) {
            it = m_partial.erase(it);
            continue;
        }
        if (oldest == m_partial.end() || it->second.began < oldest->second.began)
            oldest = it;
        ++it;
    }
    if (makeRoom && m_partial.size() >= kMostSenders && oldest != m_partial.end())
        m_partial.erase(oldest);
}

void X11Desktop::sendStartupMessage(const std::string &message)
{
    if (!m_connection)
        return;
    const Window sender = ownWindow();
    // The message goes with its terminating NUL, in pieces of 20 bytes.
    const std::string bytes = message + '\0';
    // A message of 45 characters is 46 bytes with its NUL and goes as pieces of 20, 20 and 6. One
    // of 40 characters needs a third piece for the NUL alone. The memset leaves the unused tail of
    // the last piece zero.
    for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = atom(at == 0 ? "_NET_STARTUP_INFO_BEGIN" : "_NET_STARTUP_INFO");
        const std::size_t length = std::min(kPieceBytes, bytes.size() - at);
        std::memcpy(event.data.data8, bytes.data() + at, length);
        // The mask picks the receivers: clients that selected property changes on the root window,
        // as watchStartupMessages() does.
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
    // Handled before whatever comes next, a disconnect included.
    sync();
}

void X11Desktop::watchStartupMessages()
{
    if (!m_connection)
        return;
    const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // This replaces only this connection's own event mask on the root window; other clients'
    // selections stand. After the sync, the selection is in force when the method returns.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, values);
    sync();
}

std::vector<std::string> X11Desktop::takeStartupMessages()
{
    if (m_connection) {
        m_moreToRead = false;
        for (int i = 0; i < kMostEventsAtOnce && !m_moreToRead; ++i) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event)
                break;
            handle(event);
            std::free(event);
            // True only once the 4096th event has been handled; running out earlier leaves it
            // false. If that event happened to be the last one, the caller's next read simply
            // finds nothing.
            m_moreToRead = i + 1 == kMostEventsAtOnce;
        }
    }
    std::vector<std::string> messages;
    // The swap empties m_complete, so each message is returned once. That includes messages
    // gathered while serverTime() was waiting.
    messages.swap(m_complete);
    return messages;
}

void X11Desktop::sync()
{
    // The server handles one client's requests in order, so the answer to this small query shows
    // that all earlier ones are done. The answer itself is not used.
    if (m_connection)
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool X11Desktop::hasWindowManager()
{
    if (!m_connection)
        return false;
    // The check window names itself too, so that a stale property left by a
    // window manager that has gone counts for nothing.
    const std::uint32_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> onRoot = cardinals(m_root, check, XCB_ATOM_WINDOW, 1);
    if (onRoot.size() != 1)
        return false;
    const std::vector<std::uint32_t> onChild = cardinals(onRoot[0], check, XCB_ATOM_WINDOW, 1);
    return onChild.size() == 1 && onChild[0] == onRoot[0];
}

bool X11Desktop::knowsClientProcesses()
{
    if (m_clientIds != ClientIds::Unknown)
        return m_clientIds == ClientIds::Known;
    // Set before asking, so that each early return below leaves a remembered no and the server is
    // asked only once. Version 1.2 or 2.0 turns it into Known; 1.1 does not.
    m_clientIds = ClientIds::Unavailable;
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(m_connection, &xcb_res_id);
    if (!extension || !extension->present)
        return false;
    // Client ids came with version 1.2.
    xcb_res_query_version_reply_t *version = xcb_res_query_version_reply(
        m_connection, xcb_res_query_version(m_connection, 1, 2), nullptr);
    if (version &&
        (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2)))
        m_clientIds = ClientIds::Known;
    std::free(version);
    return m_clientIds == ClientIds::Known;
}

std::vector<long> X11Desktop::processesOf(const std::vector<Window> &windows)
{
    // Parallel to `windows`: owners[i] belongs to windows[i]. A window that vanished since it was
    // listed gives an error instead of a reply and keeps 0, which windowsOf() cannot match, as it
    // refuses pids of 0 or less.
    std::vector<long> owners(windows.size(), 0);
    if (knowsClientProcesses()) {
        // The server says which process holds the connection that made each
        // window; what a window says of itself is anybody's to write. All
        // questions go out before the first answer is read.
        std::vector<xcb_res_query_client_ids_cookie_t> asked;
        asked.reserve(windows.size());
        for (Window window : windows) {
            xcb_res_client_id_spec_t spec;
            spec.client = window;
            spec.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
            asked.push_back(xcb_res_query_client_ids(m_connection, 1, &spec));
        }
        for (std::size_t i = 0; i < asked.size(); ++i) {
            xcb_generic_error_t *error = nullptr;
            xcb_res_query_client_ids_reply_t *reply =
                xcb_res_query_client_ids_reply(m_connection, asked[i], &error);
            std::free(error);
            if (!reply)
                continue;
            for (xcb_res_client_id_value_iterator_t it =
                     xcb_res_query_client_ids_ids_iterator(reply);
                 it.rem; xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(it.data) == 1)
                    owners[i] = static_cast<long>(*xcb_res_client_id_value_value(it.data));
            }
            std::free(reply);
        }
        return owners;
    }
    // A server without X-Resource: the windows' own word, on this host.
    const std::uint32_t netWmPid = atom("_NET_WM_PID");
    std::vector<xcb_get_property_cookie_t> pids;
    std::vector<xcb_get_property_cookie_t> machines;
    for (Window window : windows) {
        pids.push_back(
            xcb_get_property(m_connection, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1));
        machines.push_back(xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE,
                                            XCB_GET_PROPERTY_TYPE_ANY, 0, 64));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_generic_error_t *error = nullptr;
        xcb_get_property_reply_t *pid = xcb_get_property_reply(m_connection, pids[i], &error);
        std::free(error);
        error = nullptr;
        xcb_get_property_reply_t *machine =
            xcb_get_property_reply(m_connection, machines[i], &error);
        std::free(error);
        std::string host;
        if (machine && machine->format == 8) {
            host.assign(static_cast<const char *>(xcb_get_property_value(machine)),
                        static_cast<std::size_t>(xcb_get_property_value_length(machine)));
            // Some clients end the name with a NUL.
            while (!host.empty() && host.back() == '\0')
                host.pop_back();
        }
        // A process number means something only on its own host, so a window that names another
        // machine is skipped even if its number matches. A window that names none is taken as
        // local.
        if (pid && pid->type == XCB_ATOM_CARDINAL && pid->format == 32 &&
            xcb_get_property_value_length(pid) == 4 && (host.empty() || host == m_host))
            owners[i] =
                static_cast<long>(*static_cast<const std::uint32_t *>(xcb_get_property_value(pid)));
        std::free(pid);
        std::free(machine);
    }
    return owners;
}

std::vector<X11Desktop::Window> X11Desktop::windowsOf(long pid)
{
    std::vector<Window> found;
    if (!m_connection || pid <= 0)
        return found;
    std::vector<Window> candidates;
    const bool managed = hasWindowManager();
    if (managed) {
        candidates = cardinals(m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, kMostWindows);
    } else {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree) {
            // Bottom first: the topmost are the ones a program has just shown.
            const Window *children = xcb_query_tree_children(tree);
            const int count = xcb_query_tree_children_length(tree);
            // With 300 children, first is 44 and the last 256, the topmost, are kept.
            const int first = count > static_cast<int>(kMostWindows) ? count - kMostWindows : 0;
            candidates.assign(children + first, children + count);
            std::free(tree);
        }
    }
    const std::vector<long> owners = processesOf(candidates);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (owners[i] != pid)
            continue;
        // The tree also holds top-level windows that are not shown, so these are filtered out
        // here, with a round trip only for windows whose process matched. A window manager's list
        // is not filtered, which keeps minimised windows in the result.
        if (!managed) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, candidates[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
        }
        found.push_back(candidates[i]);
    }
    return found;
}

void X11Desktop::activate(Window window, std::uint32_t time)
{
    if (!m_connection || !window)
        return;
    if (!hasWindowManager()) {
        // Nobody manages the windows: do what a window manager would.
        xcb_map_window(m_connection, window);
        const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        // Focus comes after mapping because the server refuses it to a window that is not
        // viewable. A time of 0 means the server's current time.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window,
                            time ? time : XCB_CURRENT_TIME);
        sync();
        return;
    }
    // A minimised window is asked back as a client asks: by mapping it.
    const std::uint32_t wmState = atom("WM_STATE");
    // WM_STATE is both the property's name and its type, hence the atom twice. Its first item is
    // the state.
    const std::vector<std::uint32_t> state = cardinals(window, wmState, wmState, 1);
    if (!state.empty() && state[0] == kIconicState)
        xcb_map_window(m_connection, window);

    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = kSourcePager;
    event.data.data32[1] = time ? time : XCB_CURRENT_TIME;
    // The event goes to the root window, with the masks a window manager listens for there;
    // event.window only names the window to activate.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    sync();
}

std::string X11Desktop::newStartupId(const char *program, unsigned sequence)
{
    return StartupNotice::makeId(program, static_cast<long>(::getpid()), hostName(), sequence,
                                 serverTime());
}

void X11Desktop::activateForStart(Window window, const std::string &startupId)
{
    const std::uint32_t time = StartupNotice::timeOf(startupId);
    // A 0 from timeOf() counts as no usable time, and a fresh server time is fetched instead.
    activate(window, time ? time : serverTime());
    endStartup(startupId);
}

void X11Desktop::endStartup(const std::string &id)
{
    if (!id.empty())
        sendStartupMessage(StartupNotice::removeMessage(id));
}

bool X11Desktop::sawStartupEnd(const std::string &id)
{
    // Reading takes every complete message off the list, whichever start it belongs to. An end
    // read while asking about one id is therefore not seen by a later call for another id.
    bool ended = false;
    for (const std::string &message : takeStartupMessages())
        ended = ended || (!id.empty() && StartupNotice::isRemoveOf(message, id));
    return ended;
}
