// LcOmInputWatch: a connection of its own to the X server, selecting the
// input extension's raw device events on the root window.
#include "window/LcOmInputWatch.h"

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>

// Last: Xlib's macros would rename what the headers above declare.
#include <X11/Xlib.h>

namespace
{

// The input extension as the connection library knows it; its requests are
// written here from the protocol, as no binding of it is installed.
xcb_extension_t g_input_extension = {"XInputExtension", 0};

// Requests of the extension's version 2 (minor opcodes).
constexpr std::uint8_t kSelectEventsRequest = 46;
constexpr std::uint8_t kQueryVersionRequest = 47;
// Events of other extensions arrive as generic events of this type.
constexpr std::uint8_t kGenericEvent = 35;
// The raw device events.
constexpr std::uint16_t kRawKeyPress = 13;
constexpr std::uint16_t kRawKeyRelease = 14;
constexpr std::uint16_t kRawButtonPress = 15;
constexpr std::uint16_t kRawButtonRelease = 16;
constexpr std::uint16_t kRawMotion = 17;
// Selecting for all devices, masters and slaves.
constexpr std::uint16_t kAllDevices = 0;
// Buttons 4 to 7 are the wheel's steps: pressed and released at once.
constexpr unsigned kFirstWheelButton = 4;
constexpr unsigned kLastWheelButton = 7;
constexpr unsigned kMaxButton = 32;

struct QueryVersion
{
    std::uint8_t m_major_opcode;
    std::uint8_t m_minor_opcode;
    std::uint16_t m_length;
    std::uint16_t m_major_version;
    std::uint16_t m_minor_version;
};

struct QueryVersionReply
{
    std::uint8_t m_response_type;
    std::uint8_t m_pad0;
    std::uint16_t m_sequence;
    std::uint32_t m_length;
    std::uint16_t m_major_version;
    std::uint16_t m_minor_version;
};

struct SelectEvents
{
    std::uint8_t m_major_opcode;
    std::uint8_t m_minor_opcode;
    std::uint16_t m_length;
    std::uint32_t m_window;
    std::uint16_t m_num_masks;
    std::uint16_t m_pad;
    // One event mask: the device, its length in 4-byte units, the bits.
    std::uint16_t m_deviceid;
    std::uint16_t m_mask_len;
    std::uint32_t m_mask;
};
static_assert(sizeof(SelectEvents) == 20, "the request is five 4-byte units");

// The fields of a raw event the watch reads; the rest of the event follows.
struct RawEventHead
{
    std::uint8_t m_response_type;
    std::uint8_t m_extension;
    std::uint16_t m_sequence;
    std::uint32_t m_length;
    std::uint16_t m_evtype;
    std::uint16_t m_deviceid;
    std::uint32_t m_time;
    std::uint32_t m_detail;
};

// Sends one request of the extension (its bytes after the 4 the library
// fills in); the sequence number.
unsigned SendRequest(xcb_connection_t *c, std::uint8_t opcode, void *request, std::size_t size, int isVoid)
{
    const xcb_protocol_request_t info = {1, &g_input_extension, opcode, std::uint8_t(isVoid)};
    // The library writes the request's header into the two vectors before
    // the first it is given.
    iovec parts[3];
    parts[2].iov_base = request;
    parts[2].iov_len = size;
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &info);
}

struct Watch
{
    xcb_connection_t *m_connection = nullptr;
    std::uint8_t m_opcode = 0;
    std::uint32_t m_buttons_held = 0;
    QPointer<QSocketNotifier> m_drain;
};

Watch g_watch;
int g_tried = 0;

// Connects to the display Qt's windows are on and selects the raw events;
// null when either fails.
xcb_connection_t *Connect(std::uint8_t *opcode)
{
    // The display Qt's windows are on, which a -display argument may have
    // chosen over $DISPLAY.
    QByteArray name;
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        if (Display *display = x11->display())
            name = XDisplayString(display);
    int screen = 0;
    xcb_connection_t *c = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &g_input_extension);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && roots.rem; ++i)
        xcb_screen_next(&roots);
    if (!ext || !ext->present || !roots.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    // Raw events come with version 2.0; a client must say which version
    // it speaks before it selects them.
    QueryVersion query = {0, 0, 0, 2, 2};
    xcb_generic_error_t *error = nullptr;
    void *reply =
        xcb_wait_for_reply(c, SendRequest(c, kQueryVersionRequest, &query, sizeof query, 0), &error);
    const int versionOk = reply && static_cast<const QueryVersionReply *>(reply)->m_major_version >= 2;
    std::free(reply);
    std::free(error);
    if (!versionOk) {
        xcb_disconnect(c);
        return nullptr;
    }
    SelectEvents select = {};
    select.m_window = roots.data->root;
    select.m_num_masks = 1;
    select.m_deviceid = kAllDevices;
    select.m_mask_len = 1;
    select.m_mask = (1u << kRawKeyPress) | (1u << kRawKeyRelease) | (1u << kRawButtonPress) |
                    (1u << kRawButtonRelease) | (1u << kRawMotion);
    xcb_void_cookie_t cookie = {SendRequest(c, kSelectEventsRequest, &select, sizeof select, 1)};
    error = xcb_request_check(c, cookie);
    if (error) {
        std::free(error);
        xcb_disconnect(c);
        return nullptr;
    }
    *opcode = ext->major_opcode;
    return c;
}

// A window of the program has the keyboard, or the pointer is over one.
int IsInputForUs()
{
    if (!QGuiApplication::instance())
        return 0;
    if (QGuiApplication::focusWindow())
        return 1;
    return QGuiApplication::topLevelAt(QCursor::pos()) != nullptr;
}

} // namespace

int LcOmInputWatch::Start()
{
    if (!g_tried) {
        g_tried = 1;
        if (QGuiApplication::instance() && QGuiApplication::platformName() == QLatin1String("xcb"))
            g_watch.m_connection = Connect(&g_watch.m_opcode);
    }
    if (!g_watch.m_connection)
        return 0;
    if (!g_watch.m_drain && QCoreApplication::instance()) {
        auto *drain = new QSocketNotifier(xcb_get_file_descriptor(g_watch.m_connection),
                                          QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(drain, &QSocketNotifier::activated, drain, [] { Discard(); });
        g_watch.m_drain = drain;
    }
    return 1;
}

int LcOmInputWatch::IsRunning()
{
    return g_watch.m_connection != nullptr;
}

std::uint32_t LcOmInputWatch::GetButtonsHeld()
{
    return g_watch.m_buttons_held;
}

int LcOmInputWatch::Poll()
{
    if (!g_watch.m_connection)
        return 0;
    return ReadArrived() && IsInputForUs();
}

void LcOmInputWatch::Discard()
{
    if (g_watch.m_connection)
        ReadArrived();
}

int LcOmInputWatch::ReadArrived()
{
    xcb_connection_t *c = g_watch.m_connection;
    if (xcb_connection_has_error(c))
        return 0;
    int counts = 0;
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        RawEventHead head;
        std::memcpy(&head, event, sizeof head);
        std::free(event);
        if ((head.m_response_type & 0x7f) != kGenericEvent || head.m_extension != g_watch.m_opcode)
            continue;
        const unsigned button = head.m_detail;
        const std::uint32_t bit = button >= 1 && button <= kMaxButton ? 1u << (button - 1) : 0u;
        const int wheel = button >= kFirstWheelButton && button <= kLastWheelButton;
        switch (head.m_evtype) {
        case kRawKeyPress:
        case kRawKeyRelease:
            counts = 1;
            break;
        case kRawButtonPress:
            if (!wheel)
                g_watch.m_buttons_held |= bit;
            counts = 1;
            break;
        case kRawButtonRelease:
            g_watch.m_buttons_held &= ~bit;
            counts = 1;
            break;
        case kRawMotion:
            if (g_watch.m_buttons_held)
                counts = 1;
            break;
        default:
            break;
        }
    }
    return counts;
}
