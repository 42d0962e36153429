/*
 * Speaks xdg-activation-v1 on Qt's Wayland connection through functions looked up at run time. The
 * constructor asks for the compositor's globals and a sync; global() binds the activation object,
 * and registryDone() sets m_known and releases the token requests and activations held until then.
 * A token request passes through send() and ends in finish(), whether by an answer, by its time
 * running out or for want of the protocol. Events are dispatched by Qt's event loop, so the code
 * here only sends and flushes, and does not wait.
 */
#include "WaylandActivation.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <dlfcn.h>
#include <wayland-client-core.h>

namespace {

// The few calls of libwayland-client the protocol needs, from the copy that
// Qt's Wayland plugin has loaded.
struct WaylandCalls
{
    // decltype takes the signature from the header without using the function, so nothing here
    // needs linking to the library.
    decltype(&::wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&::wl_proxy_add_listener) addListener = nullptr;
    decltype(&::wl_proxy_get_version) version = nullptr;
    decltype(&::wl_proxy_destroy) destroy = nullptr;
    decltype(&::wl_display_flush) flush = nullptr;
    const wl_interface *registryInterface = nullptr;
    const wl_interface *callbackInterface = nullptr;

    bool load()
    {
        // RTLD_NOLOAD gives a handle only when the library is already in the process; otherwise
        // load() fails instead of bringing it in.
        void *library = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return false;
        marshalFlags =
            reinterpret_cast<decltype(marshalFlags)>(::dlsym(library, "wl_proxy_marshal_flags"));
        addListener =
            reinterpret_cast<decltype(addListener)>(::dlsym(library, "wl_proxy_add_listener"));
        version = reinterpret_cast<decltype(version)>(::dlsym(library, "wl_proxy_get_version"));
        destroy = reinterpret_cast<decltype(destroy)>(::dlsym(library, "wl_proxy_destroy"));
        flush = reinterpret_cast<decltype(flush)>(::dlsym(library, "wl_display_flush"));
        registryInterface =
            static_cast<const wl_interface *>(::dlsym(library, "wl_registry_interface"));
        callbackInterface =
            static_cast<const wl_interface *>(::dlsym(library, "wl_callback_interface"));
        // Still loaded by Qt's plugin: the handle's reference is not needed.
        ::dlclose(library);
        // One missing symbol fails the whole table, so later calls need no null checks of their
        // own. Older libraries lack wl_proxy_marshal_flags.
        return marshalFlags && addListener && version && destroy && flush && registryInterface &&
               callbackInterface;
    }
};

// Global because the protocol's generated functions have no parameter to pass a table in. Its
// pointers may be called only after load() has returned true.
WaylandCalls s_wl;

} // namespace

// The protocol's generated code calls these through the table above; the
// interfaces it names of the core protocol only carry their names there.
#define wl_proxy_marshal_flags (s_wl.marshalFlags)
#define wl_proxy_add_listener (s_wl.addListener)
#define wl_proxy_get_version (s_wl.version)
#define wl_proxy_destroy (s_wl.destroy)
// Renamed before the protocol files are included, so that they refer to the two definitions below
// and not to symbols of the unlinked library.
#define wl_seat_interface launcherWlSeatInterface
#define wl_surface_interface launcherWlSurfaceInterface
#include "xdg-activation-v1-client-protocol.h"
extern "C" {
const struct wl_interface launcherWlSeatInterface = {"wl_seat", 1, 0, nullptr, 0, nullptr};
const struct wl_interface launcherWlSurfaceInterface = {"wl_surface", 1, 0, nullptr, 0, nullptr};
// Declared by the header before it is defined, hidden: GCC notes that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "xdg-activation-v1-protocol.c"
#pragma GCC diagnostic pop
}

namespace {

// The requests of wl_display and wl_registry that are used, by number.
const uint32_t kDisplaySync = 0;
const uint32_t kDisplayGetRegistry = 1;
const uint32_t kRegistryBind = 0;

void *native(const char *name)
{
    QPlatformNativeInterface *interface = QGuiApplication::platformNativeInterface();
    return interface ? interface->nativeResourceForIntegration(name) : nullptr;
}

} // namespace

WaylandActivation::WaylandActivation()
{
    m_display = static_cast<wl_display *>(native("wl_display"));
    if (!m_display || !s_wl.load()) {
        m_display = nullptr;
        // Nothing will be announced, so the answer counts as known: requests go straight to
        // send(), which gives an empty token, instead of waiting for registryDone().
        m_known = true;
        return;
    }
    auto *display = reinterpret_cast<wl_proxy *>(m_display);
    m_registry = reinterpret_cast<wl_registry *>(s_wl.marshalFlags(
        display, kDisplayGetRegistry, s_wl.registryInterface, s_wl.version(display), 0, nullptr));
    // Static, because the library keeps the pointer and not a copy. The members stand in the order
    // of the protocol's events.
    static const struct
    {
        void (*global)(void *, wl_registry *, uint32_t, const char *, uint32_t);
        void (*globalRemove)(void *, wl_registry *, uint32_t);
    } registryListener = {&WaylandActivation::global, &WaylandActivation::globalRemove};
    s_wl.addListener(reinterpret_cast<wl_proxy *>(m_registry),
                     reinterpret_cast<void (**)(void)>(
                         const_cast<void *>(static_cast<const void *>(&registryListener))),
                     this);
    // Every global has been named once the compositor answers this.
    m_sync = reinterpret_cast<wl_callback *>(s_wl.marshalFlags(
        display, kDisplaySync, s_wl.callbackInterface, s_wl.version(display), 0, nullptr));
    static const struct
    {
        void (*done)(void *, wl_callback *, uint32_t);
    } syncListener = {&WaylandActivation::registryDone};
    s_wl.addListener(reinterpret_cast<wl_proxy *>(m_sync),
                     reinterpret_cast<void (**)(void)>(
                         const_cast<void *>(static_cast<const void *>(&syncListener))),
                     this);
    // Requests only gather in a buffer until they are flushed.
    s_wl.flush(m_display);
}

WaylandActivation::~WaylandActivation()
{
    // Requests still open are dropped without calling ready. Destroying their proxies keeps a late
    // answer from reaching a freed Request.
    for (Request &request : m_requests) {
        if (request.token)
            xdg_activation_token_v1_destroy(request.token);
    }
    if (m_activation)
        xdg_activation_v1_destroy(m_activation);
    if (m_sync)
        s_wl.destroy(reinterpret_cast<wl_proxy *>(m_sync));
    if (m_registry)
        s_wl.destroy(reinterpret_cast<wl_proxy *>(m_registry));
    // The connection belongs to Qt, so it is flushed but not closed. When load() failed, m_display
    // is null and the table is not used.
    if (m_display)
        s_wl.flush(m_display);
}

void WaylandActivation::global(void *data, wl_registry *registry, uint32_t name,
                               const char *interface, uint32_t)
{
    // Version 1 is all the launcher uses.
    auto *self = static_cast<WaylandActivation *>(data);
    // The first match is bound and a further one is ignored.
    if (self->m_activation || qstrcmp(interface, xdg_activation_v1_interface.name) != 0)
        return;
    auto *proxy = reinterpret_cast<wl_proxy *>(registry);
    self->m_activation = reinterpret_cast<xdg_activation_v1 *>(
        s_wl.marshalFlags(proxy, kRegistryBind, &xdg_activation_v1_interface, 1, 0, name,
                          xdg_activation_v1_interface.name, 1u, nullptr));
}

void WaylandActivation::globalRemove(void *, wl_registry *, uint32_t)
{
}

void WaylandActivation::registryDone(void *data, wl_callback *callback, uint32_t)
{
    auto *self = static_cast<WaylandActivation *>(data);
    s_wl.destroy(reinterpret_cast<wl_proxy *>(callback));
    self->m_sync = nullptr;
    // Set before the loops, since activate() reads it and would otherwise put each activation back
    // in the queue. If no xdg-activation was named, m_activation is still null here and send()
    // answers with empty tokens.
    self->m_known = true;
    // Asked for before the compositor had named its globals.
    for (auto it = self->m_requests.begin(); it != self->m_requests.end();) {
        Request &request = *it++;
        if (!request.sent)
            self->send(request);
    }
    const auto activations = std::move(self->m_activations);
    self->m_activations.clear();
    for (const auto &activation : activations)
        self->activate(activation.first, activation.second);
}

void WaylandActivation::requestToken(QWindow *window, int mostMs,
                                     std::function<void(const QByteArray &)> ready)
{
    m_requests.push_back({this, nullptr, window, std::move(ready), false, ++m_numbered});
    Request &request = m_requests.back();
    const unsigned long long number = request.number;
    // The time runs from the request, including any wait for the globals. The timer holds the
    // number and not the address, which a later request may reuse: if request 3 is answered early,
    // its timer finds no 3 and does nothing. With this as context, it does not fire after
    // destruction.
    QTimer::singleShot(mostMs, this, [this, number] {
        for (Request &waiting : m_requests) {
            if (waiting.number == number) {
                finish(&waiting, QByteArray());
                return;
            }
        }
    });
    if (m_known)
        send(request);
}

void WaylandActivation::send(Request &request)
{
    request.sent = true;
    // The empty answer comes from the event loop, so that ready does not run before requestToken()
    // returns, nor while registryDone() is walking the list that finish() erases from.
    if (!m_activation) {
        // No xdg-activation here: the program starts without a token.
        QTimer::singleShot(0, this, [this, number = request.number] {
            for (Request &waiting : m_requests) {
                if (waiting.number == number) {
                    finish(&waiting, QByteArray());
                    return;
                }
            }
        });
        return;
    }
    request.token = xdg_activation_v1_get_activation_token(m_activation);
    static const xdg_activation_token_v1_listener listener = {&WaylandActivation::tokenDone};
    // The address of the request is handed to the library. It stays valid until finish() erases
    // the entry, because a std::list does not move its elements.
    xdg_activation_token_v1_add_listener(request.token, &listener, &request);
    // The input event the user just gave, on the seat it came from; Qt 5
    // names no serial, and the compositor then judges without one.
    auto *seat = static_cast<wl_seat *>(native("wl_seat"));
    // The serial comes in the pointer's own value, not in memory it points to; null gives 0, which
    // is taken as none.
    const auto serial = static_cast<uint32_t>(reinterpret_cast<quintptr>(native("serial")));
    if (seat && serial)
        xdg_activation_token_v1_set_serial(request.token, serial, seat);
    QPlatformNativeInterface *interface = QGuiApplication::platformNativeInterface();
    // handle() is null until the platform window has been created; the token is then asked for
    // without a surface.
    if (request.window && request.window->handle()) {
        if (auto *surface = static_cast<wl_surface *>(
                interface->nativeResourceForWindow("surface", request.window)))
            xdg_activation_token_v1_set_surface(request.token, surface);
    }
    // Serial and surface have to be set before the commit, which is what makes the compositor
    // answer.
    xdg_activation_token_v1_commit(request.token);
    s_wl.flush(m_display);
}

void WaylandActivation::tokenDone(void *data, xdg_activation_token_v1 *, const char *value)
{
    auto *request = static_cast<Request *>(data);
    // The request and its token object are gone when this returns, so neither may be touched
    // afterwards.
    request->owner->finish(request, QByteArray(value));
}

void WaylandActivation::finish(Request *request, const QByteArray &token)
{
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if (&*it != request)
            continue;
        // Moved out so that the entry can be erased before ready runs; ready may then ask for
        // another token. An answer and a timeout both end here, and the first one removes the
        // request, so ready is called at most once.
        const std::function<void(const QByteArray &)> ready = std::move(it->ready);
        if (it->token)
            xdg_activation_token_v1_destroy(it->token);
        m_requests.erase(it);
        if (ready)
            ready(token);
        return;
    }
}

void WaylandActivation::activate(QWindow *window, const QByteArray &token)
{
    if (!m_known) {
        // Held as a QPointer, so a window destroyed during the wait reads as null and is passed
        // over later.
        m_activations.emplace_back(window, token);
        return;
    }
    // The caller is not told that nothing was sent; WaylandSeam checks with a timer of its own
    // whether the window became active.
    if (!m_activation || token.isEmpty() || !window || !window->handle())
        return;
    auto *surface = static_cast<wl_surface *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
    if (!surface)
        return;
    xdg_activation_v1_activate(m_activation, token.constData(), surface);
    s_wl.flush(m_display);
}
