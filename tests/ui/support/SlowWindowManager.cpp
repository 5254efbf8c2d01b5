/*
 * Plays a window manager that answers map requests late. The constructor claims the root window
 * and starts a thread, which grants configure requests at once, queues map requests with the time
 * they fall due, and maps the due ones on each turn of its loop. Once it runs, only that thread
 * touches m_Pending, so the queue has no lock; the stop flag is atomic because the destructor sets
 * it from another thread.
 */
#include "support/SlowWindowManager.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace uitest {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPollMs = 5;

// The values of a configure request in the order its mask bits give them.
std::vector<uint32_t> ConfigureValues(const xcb_configure_request_event_t& request) {
  std::vector<uint32_t> values;
  const uint16_t mask = request.value_mask;
  // The protocol takes one 32-bit slot per set bit, lowest bit first, and no slot for a clear bit.
  // A negative coordinate is sign-extended: x = -5 goes out as 0xFFFFFFFB.
  if (mask & XCB_CONFIG_WINDOW_X) values.push_back(static_cast<uint32_t>(request.x));
  if (mask & XCB_CONFIG_WINDOW_Y) values.push_back(static_cast<uint32_t>(request.y));
  if (mask & XCB_CONFIG_WINDOW_WIDTH) values.push_back(request.width);
  if (mask & XCB_CONFIG_WINDOW_HEIGHT) values.push_back(request.height);
  if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values.push_back(request.border_width);
  if (mask & XCB_CONFIG_WINDOW_SIBLING) values.push_back(request.sibling);
  if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values.push_back(request.stack_mode);
  return values;
}

// A map request waits until due; a configure request is granted as asked.
void Handle(xcb_connection_t* connection, const xcb_generic_event_t* event, Clock::time_point due,
            std::vector<std::pair<uint32_t, Clock::time_point>>* pending) {
  // The top bit only tells that an event came through SendEvent. Errors arrive with type 0 and
  // fall to default, as when a queued window is destroyed before its map is due.
  switch (event->response_type & 0x7F) {
    case XCB_MAP_REQUEST:
      pending->emplace_back(reinterpret_cast<const xcb_map_request_event_t*>(event)->window, due);
      break;
    case XCB_CONFIGURE_REQUEST: {
      const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
      const std::vector<uint32_t> values = ConfigureValues(*request);
      xcb_configure_window(connection, request->window, request->value_mask, values.data());
      break;
    }
    default: break;
  }
}

}  // namespace

SlowWindowManager::SlowWindowManager(std::chrono::milliseconds mapDelay) : m_Delay(mapDelay) {
  m_pConnection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_pConnection)) return;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data;
  // Only one client may redirect the root's children: the window manager.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
  const xcb_void_cookie_t cookie =
      xcb_change_window_attributes_checked(m_pConnection, screen->root, XCB_CW_EVENT_MASK, &mask);
  // The check waits for the server's answer, so IsRunning() is settled when the constructor
  // returns.
  if (xcb_generic_error_t* error = xcb_request_check(m_pConnection, cookie)) {
    std::free(error);
    return;
  }
  m_Thread = std::thread([this] { Run(); });
}

SlowWindowManager::~SlowWindowManager() {
  // The thread uses the connection until it is joined, so disconnecting must come last.
  m_bStop = true;
  if (m_Thread.joinable()) m_Thread.join();
  xcb_disconnect(m_pConnection);
}

void SlowWindowManager::Run() {
  pollfd connection{xcb_get_file_descriptor(m_pConnection), POLLIN, 0};
  while (!m_bStop && !xcb_connection_has_error(m_pConnection)) {
    ::poll(&connection, 1, kPollMs);
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_pConnection)) {
      Handle(m_pConnection, event, Clock::now() + m_Delay, &m_Pending);
      std::free(event);
    }
    MapDue();
    // Requests sit in xcb's buffer until flushed; without this the server might not see them while
    // the loop waits in poll.
    xcb_flush(m_pConnection);
  }
}

void SlowWindowManager::MapDue() {
  const Clock::time_point now = Clock::now();
  for (auto it = m_Pending.begin(); it != m_Pending.end();) {
    if (it->second > now) {
      ++it;
      continue;
    }
    xcb_map_window(m_pConnection, it->first);
    it = m_Pending.erase(it);
  }
}

}  // namespace uitest
