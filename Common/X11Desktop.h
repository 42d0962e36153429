#ifndef X11DESKTOP_H
#define X11DESKTOP_H

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct xcb_connection_t;

// What the launcher and suite-open ask of an X11 desktop, on a connection of
// their own: a server timestamp, the windows of a process, bringing a window
// forward as a pager would, and the startup-notification messages on the
// root window (sent, and read back).
class X11Desktop
{
public:
    using Window = std::uint32_t;

    // Connects to display (DISPLAY when null); see isConnected().
    explicit X11Desktop(const char *display = nullptr);
    ~X11Desktop();
    X11Desktop(const X11Desktop &) = delete;
    X11Desktop &operator=(const X11Desktop &) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    // The connection was made, then lost: the server closed it, or another
    // client had it killed. Nothing more comes from it.
    bool isLost() const;
    // The connection's file descriptor, to wait on; -1 when not connected.
    int fileDescriptor() const;
    int screenNumber() const { return m_screenNumber; }
    // This machine's name, as windows give it in WM_CLIENT_MACHINE.
    static std::string hostName();

    // The server's time now, as a window manager compares user actions.
    std::uint32_t serverTime();

    // Whether an EWMH window manager runs (_NET_SUPPORTING_WM_CHECK).
    bool hasWindowManager();
    // The client windows of process pid on this host, minimised ones
    // included: among the first windows of the window manager's client list,
    // or without one, the topmost mapped top-levels. Whose a window is, the
    // server says (X-Resource); a server that cannot is taken at the windows'
    // word (_NET_WM_PID, and WM_CLIENT_MACHINE where the window says).
    std::vector<Window> windowsOf(long pid);
    // Restores the window if minimised and asks the window manager to
    // activate it (_NET_ACTIVE_WINDOW, as a pager asks on a user's click, at
    // time); without a window manager, maps, raises and focuses it itself.
    void activate(Window window, std::uint32_t time);

    // A new startup-notification id for a start by program (this process),
    // the sequence-th of this process, at the server's time now.
    std::string newStartupId(const char *program, unsigned sequence);
    // Activates window for the start of startupId: at the time of that start
    // (the user's action), else now; then ends the start's notification, as
    // no new window will end it.
    void activateForStart(Window window, const std::string &startupId);
    // Ends the notification of the start of id; nothing for an empty id.
    void endStartup(const std::string &id);
    // Reads what the server has sent without waiting: true when it holds the
    // end of the start of id. Needs watchStartupMessages().
    bool sawStartupEnd(const std::string &id);

    // Sends message to every client watching the root window, and waits
    // until the server has handled it.
    void sendStartupMessage(const std::string &message);
    // From now on, startup messages sent to the root window are received.
    void watchStartupMessages();
    // Reads what the server has sent without waiting; returns the complete
    // startup messages among it. What it keeps of unfinished ones is bounded
    // (senders, bytes, age), as any client may send them.
    std::vector<std::string> takeStartupMessages();
    // The last read stopped before all that had come was read: read again
    // soon, as the connection's descriptor may not say so.
    bool hasMoreToRead() const { return m_moreToRead; }

    // Waits until the server has handled every request sent so far.
    void sync();

private:
    std::uint32_t atom(const char *name);
    std::vector<std::uint32_t> cardinals(Window window, std::uint32_t property, std::uint32_t type,
                                         std::uint32_t most);
    // Whether the server tells each client's process (X-Resource 1.2).
    bool knowsClientProcesses();
    // The process of each window's client, 0 where none is known.
    std::vector<long> processesOf(const std::vector<Window> &windows);
    // One event from the server, an xcb_generic_event_t.
    void handle(const void *event);
    Window ownWindow();

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    Window m_root = 0;
    Window m_own = 0;
    std::string m_host;
    std::map<std::string, std::uint32_t> m_atoms;
    // Messages arrive in pieces of 20 bytes, grouped by the sender's window.
    struct Partial
    {
        std::string text;
        std::chrono::steady_clock::time_point began;
    };
    std::map<Window, Partial> m_partial;
    // Unfinished messages too old to be finished, and the oldest sender's
    // where there are too many.
    void dropPartials(std::chrono::steady_clock::time_point now, bool makeRoom);
    std::vector<std::string> m_complete;
    std::uint32_t m_lastPropertyTime = 0;
    bool m_sawOwnProperty = false;
    bool m_moreToRead = false;
    enum class ClientIds
    {
        Unknown,
        Known,
        Unavailable
    };
    ClientIds m_clientIds = ClientIds::Unknown;
};

#endif // X11DESKTOP_H
