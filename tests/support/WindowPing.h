#pragma once

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

namespace testing_support {

// Asks a program on an X display whether it has taken everything sent to it so far, as window
// managers ask (_NET_WM_PING): the program answers in the order of its events, after what came
// before. Qt reads a batch of events before it hands them to the windows, so an answer means the
// events before the previous question were handled: `taken` asks three times in a row, and once
// it holds the keys pressed before it are through, and what they did at once is done.
class WindowPing
{
public:
    explicit WindowPing(const QByteArray& display);
    ~WindowPing();
    WindowPing(const WindowPing&) = delete;
    WindowPing& operator=(const WindowPing&) = delete;

    bool connected() const { return m_root != 0; }
    // True once the program of the top-level window `window` has answered three questions in a
    // row; false where it did not answer one within `milliseconds` or the window is gone.
    bool taken(std::uint32_t window, int milliseconds = 30000);

    // Asks the top-level window `window` to close as a window manager does when the user clicks
    // the close button of its frame (WM_DELETE_WINDOW); once this returns the request waits in
    // the program's queue, also while the program does not read it yet.
    bool askToClose(std::uint32_t window);

private:
    bool answered(std::uint32_t window, int milliseconds);

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_protocols = 0;
    std::uint32_t m_ping = 0;
    std::uint32_t m_deleteWindow = 0;
    std::uint32_t m_asked = 0;
};

} // namespace testing_support
