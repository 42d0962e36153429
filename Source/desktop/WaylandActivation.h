#ifndef WAYLANDACTIVATION_H
#define WAYLANDACTIVATION_H

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <list>

class QWindow;
struct wl_display;
struct wl_registry;
struct xdg_activation_v1;
struct xdg_activation_token_v1;

// The compositor's xdg-activation-v1 on Qt's own Wayland connection: tokens
// that let a program we start (or this window) come forward, asked for with
// the user's last input event. Qt's Wayland library is already loaded on
// Wayland; it is only looked up here, never linked, so that the launcher
// loads nothing more at start-up on any desktop.
class WaylandActivation : public QObject
{
    Q_OBJECT

public:
    WaylandActivation();
    ~WaylandActivation() override;

    // A token for window's surface and the last input event; ready gets it,
    // or an empty one when the compositor has not answered within mostMs or
    // has no xdg-activation. Never called once this object is gone.
    void requestToken(QWindow *window, int mostMs,
                      std::function<void(const QByteArray &token)> ready);
    // Asks the compositor to activate window with token.
    void activate(QWindow *window, const QByteArray &token);

private:
    struct Request
    {
        WaylandActivation *owner;
        xdg_activation_token_v1 *token;
        QWindow *window;
        std::function<void(const QByteArray &)> ready;
        bool sent;
        unsigned long long number;
    };

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface,
                       uint32_t version);
    static void globalRemove(void *data, wl_registry *registry, uint32_t name);
    static void tokenDone(void *data, xdg_activation_token_v1 *token, const char *value);
    static void registryDone(void *data, struct wl_callback *callback, uint32_t serial);

    void send(Request &request);
    void finish(Request *request, const QByteArray &token);

    wl_display *m_display = nullptr;
    wl_registry *m_registry = nullptr;
    struct wl_callback *m_sync = nullptr;
    xdg_activation_v1 *m_activation = nullptr;
    // Whether the compositor has named all its globals.
    bool m_known = false;
    std::list<Request> m_requests;
    // Activations asked for before the compositor had named its globals.
    std::list<std::pair<QPointer<QWindow>, QByteArray>> m_activations;
    unsigned long long m_numbered = 0;
};

#endif // WAYLANDACTIVATION_H
