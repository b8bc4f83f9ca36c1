/*
 * Sends X client messages to another program's window over a connection of its own and waits for
 * the replies a window manager would get: pings whose echo arrives at the root window, and close
 * requests. The constructor interns the atoms and listens on the root window for structure
 * notifications. Only when all of that succeeds is m_root set, and connected() gates every other
 * call. Each ping carries a fresh number from m_asked, so a late reply to an earlier question is
 * never taken for the current one.
 */
#include "WindowPing.h"

#include <xcb/xcb.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace testing_support {

namespace {

// Returns 0 when the server gives no reply, and later calls treat 0 as not available.
std::uint32_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return 0;
    const std::uint32_t found = reply->atom;
    std::free(reply);
    return found;
}

} // namespace

WindowPing::WindowPing(const QByteArray& display)
{
    int screenNumber = 0;
    m_connection = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps the iterator to the screen the display name chose. A number past the last screen
    // leaves rem at 0, and the object stays unconnected.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    m_protocols = atom(m_connection, "WM_PROTOCOLS");
    m_ping = atom(m_connection, "_NET_WM_PING");
    m_deleteWindow = atom(m_connection, "WM_DELETE_WINDOW");
    // The answers go to the root window, to whoever listens there for its own changes (as Qt
    // sends them).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_void_cookie_t listen = xcb_change_window_attributes_checked(m_connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, listen)) {
        std::free(error);
        return;
    }
    // m_root stays 0 unless both atoms the ping needs were found. WM_DELETE_WINDOW is needed only
    // by askToClose, which checks it itself.
    if (m_protocols && m_ping)
        m_root = screens.data->root;
}

WindowPing::~WindowPing()
{
    xcb_disconnect(m_connection);
}

bool WindowPing::taken(std::uint32_t window, int milliseconds)
{
    // Stops at the first unanswered question. Each question may wait up to `milliseconds`, so the
    // whole call can take up to three times that.
    for (int i = 0; i < 3; ++i) {
        if (!answered(window, milliseconds))
            return false;
    }
    return true;
}

bool WindowPing::askToClose(std::uint32_t window)
{
    if (!connected() || !window || !m_deleteWindow)
        return false;
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = m_protocols;
    close.data.data32[0] = m_deleteWindow;
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_void_cookie_t sent = xcb_send_event_checked(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    // The server's answer to the check comes after it queued the event for the program.
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, sent)) {
        std::free(error);
        return false;
    }
    return true;
}

bool WindowPing::answered(std::uint32_t window, int milliseconds)
{
    if (!connected() || !window)
        return false;
    const std::uint32_t question = ++m_asked;
    xcb_client_message_event_t ping{};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = window;
    ping.type = m_protocols;
    ping.data.data32[0] = m_ping;
    ping.data.data32[1] = question; // the time field, which the answer carries back
    ping.data.data32[2] = window;
    // The send is unchecked and then flushed. An error for a window that is gone comes back as an
    // error event, which the loop below handles.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
    xcb_flush(m_connection);

    const QDeadlineTimer deadline(milliseconds);
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if (event->response_type == 0) { // the window is gone (BadWindow): no answer will come
                std::free(event);
                return false;
            }
            bool answer = false;
            // The mask drops the high bit the server sets on events that another client sent, and
            // the program's reply is such an event.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                // The reply is the same message sent back to the root window, so the window, type,
                // atom, question number and asked window must all match.
                answer = message->window == m_root && message->type == m_protocols && message->data.data32[0] == m_ping
                         && message->data.data32[1] == question && message->data.data32[2] == window;
            }
            std::free(event);
            if (answer)
                return true;
        }
        if (xcb_connection_has_error(m_connection) || deadline.hasExpired())
            return false;
        // Sleeps on the connection's socket for at most 100 ms at a time, so the deadline and
        // connection errors are checked again at least that often.
        pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&wait, 1, int(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

} // namespace testing_support
