// The requests that the screens sent on the trading connection and whose replies have not come
// yet, in the order they were sent.
//
// The receive thread hands every reply to whichever screen is current, and a reply names neither
// the request it answers nor the screen that asked: a reply to the screen before (a late quote, an
// order result after a quick move) reaches the screen after it. The server answers the requests of
// one connection one after the other, so a reply of a transaction answers the oldest request of
// that transaction still waiting, and every request of another transaction sent before that one
// will never be answered (its reply would have come first). The record tells a screen whether a
// reply answers a request of its own, which one, and so what the reply is about (its key: the
// first bytes of the request's plain body, an item code or an account).
//
// One record serves the whole process (every screen borrows the one connection); it is used on
// the user-interface thread only. A new connection empties it: nothing asked on the old one is
// answered on the new one.
#pragma once

#include <cstdint>

struct AskedRequest {
  uint32_t serial = 0;  // 1, 2, ... in the order sent; 0: none
  uint32_t asker = 0;   // the screen that sent it (CAskedRequests::NewAsker)
  uint16_t code = 0;    // its transaction
  uint8_t keyLen = 0;
  unsigned char key[16] = {};  // the first bytes of its plain body (none for an enciphered body)
  uint32_t tag = 0;            // what the asker noted with it

  // True when the key begins with the `n` bytes at `bytes`.
  bool KeyIs(const void* bytes, int n) const;
};

class CAskedRequests {
 public:
  static constexpr int kMax = 256;  // requests kept; beyond, the oldest is only counted
  static constexpr int kKeyBytes = 16;
  static constexpr int kOverflowCodes = 64;

  enum class Whose {
    Nobody,   // no request of the transaction is waiting: nothing asked for this reply
    Mine,     // it answers a request of the asker's
    Another,  // it answers a request of another screen (or one of the asker's that was counted only)
  };

  // The process's record.
  static CAskedRequests& Shared();

  // A number for a new screen, never given before.
  uint32_t NewAsker();
  // The number given last (0: none yet).
  uint32_t LastAsker() const { return m_lastAsker; }
  // Records a request that is about to go out and returns its serial. `key`: the first bytes of
  // the plain body (at most kKeyBytes are kept; null for none).
  uint32_t Note(uint32_t asker, uint16_t code, const unsigned char* key, int keyLen, uint32_t tag = 0);
  // Takes back the request just noted when it could not be sent.
  void Unnote(uint32_t serial);
  // A reply of `code` has come: takes the request it answers off the record (into `answered`, when
  // it is known) and gives up every request of another transaction sent before it, each handed to
  // `givenUp` (when given) with `context`.
  using GivenUpFn = void (*)(const AskedRequest& request, void* context);
  Whose Take(uint16_t code, uint32_t asker, AskedRequest* answered, GivenUpFn givenUp = nullptr,
             void* context = nullptr);
  // The connection was replaced: no request sent so far will be answered.
  void Clear();
  // How many requests wait (those only counted included).
  int Waiting() const;
  // How many requests of `asker` wait.
  int WaitingFor(uint32_t asker) const;
  // The `i`th request kept, oldest first; null beyond the last.
  const AskedRequest* Kept(int i) const { return i >= 0 && i < m_count ? &At(i) : nullptr; }
  // How many requests of transaction `code` wait (those only counted included). None left after a
  // reply of `code` was taken: the reply answers the very request it was paired with (were that
  // one lost, the request answered would still wait).
  int WaitingOf(uint16_t code) const;

 private:
  void DropOldest();
  AskedRequest& At(int i) { return m_ring[(m_first + i) % kMax]; }
  const AskedRequest& At(int i) const { return m_ring[(m_first + i) % kMax]; }

  AskedRequest m_ring[kMax];
  int m_first = 0;
  int m_count = 0;
  // Requests beyond kMax: only their transaction is kept, as a count. They are older than every
  // request in the ring, so a reply of their transaction answers one of them first.
  struct Overflow {
    uint16_t code;
    uint32_t count;
  };
  Overflow m_overflow[kOverflowCodes] = {};
  int m_overflowCodes = 0;
  // Set when a request could be neither kept nor counted: until everything waiting has been
  // answered no reply can be paired for sure, and none is anybody's.
  bool m_unsure = false;
  uint32_t m_lastSerial = 0;
  uint32_t m_lastAsker = 0;
};
