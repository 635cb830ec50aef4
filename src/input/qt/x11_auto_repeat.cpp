#include "input/qt/key_filter.h"

#include <QGuiApplication>

#include <cstdlib>

// The XKB header uses "explicit" as a field name.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace tarvika {

void useDetectableAutoRepeat()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();

    auto* version = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool supported = version && version->supported;
    std::free(version);
    if (!supported) return;

    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    auto* reply = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
        nullptr);
    std::free(reply);
}

}  // namespace tarvika
