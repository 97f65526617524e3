// Requests sent and not yet answered, oldest first, each with what its reply's box describes: the
// order as it was confirmed, whatever the screen's boxes hold when the reply comes. A reply is
// matched by the request it answers (CVXScreenDlg::Answering(), accepted, refused by the server or
// unreadable alike), never by counting: requests sent before it that are still waiting will never
// be answered and are forgotten. Nothing bounds how many wait: each was confirmed by the user in a
// box of its own.
//
//   vxskel::SentRequests<SentOrder> m_sent;
//   if (SendEncrypted(...)) m_sent.Push(LastSentSerial(), order);
//   LRESULT OnPacket(WPARAM w, LPARAM l) {
//       return m_sent.Answer(Answering(), [&] { return OnVxPacket(w, l); });
//   }
//   const SentOrder* o = m_sent.Current();   // inside the reply's handling; null: none sent
//   int OnNewConnection() override { return m_sent.Drop(); }   // a new connection answers none of them
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "vxbase/asked_requests.h"

namespace vxskel {

template <typename T>
class SentRequests {
 public:
  int Count() const { return static_cast<int>(waiting_.size()); }
  // Adds a request that went out as request `serial` (0: it was not recorded, and no reply will
  // be matched with it).
  void Push(uint32_t serial, const T& sent) {
    if (serial) waiting_.emplace_back(serial, sent);
  }
  // Handles a packet: when it answers one of these requests (`answering`, null for none), that
  // request is Current() while `handle` runs.
  template <typename F>
  auto Answer(const AskedRequest* answering, F&& handle) {
    if (answering) {
      while (!waiting_.empty() && waiting_.front().first < answering->serial) waiting_.pop_front();
      if (!waiting_.empty() && waiting_.front().first == answering->serial) {
        current_ = std::move(waiting_.front().second);
        waiting_.pop_front();
      }
    }
    auto result = handle();
    current_.reset();
    return result;
  }
  const T* Current() const { return current_ ? &*current_ : nullptr; }
  // Forgets every request still waiting (their connection is gone and no reply will come for
  // them); returns how many there were.
  int Drop() {
    int dropped = Count();
    waiting_.clear();
    return dropped;
  }

 private:
  std::deque<std::pair<uint32_t, T>> waiting_;
  std::optional<T> current_;
};

}  // namespace vxskel
