#include "vxbase/asked_requests.h"

#include <algorithm>
#include <cstring>

bool AskedRequest::KeyIs(const void* bytes, int n) const {
  return n >= 0 && n <= keyLen && std::memcmp(key, bytes, static_cast<size_t>(n)) == 0;
}

CAskedRequests& CAskedRequests::Shared() {
  static CAskedRequests record;
  return record;
}

uint32_t CAskedRequests::NewAsker() { return ++m_lastAsker; }

void CAskedRequests::DropOldest() {
  const uint16_t code = At(0).code;
  m_first = (m_first + 1) % kMax;
  --m_count;
  for (int i = 0; i < m_overflowCodes; ++i)
    if (m_overflow[i].code == code) {
      ++m_overflow[i].count;
      return;
    }
  if (m_overflowCodes < kOverflowCodes) {
    m_overflow[m_overflowCodes++] = Overflow{code, 1};
    return;
  }
  m_unsure = true;
}

uint32_t CAskedRequests::Note(uint32_t asker, uint16_t code, const unsigned char* key, int keyLen, uint32_t tag) {
  if (m_count == kMax) DropOldest();
  AskedRequest& r = At(m_count++);
  r = AskedRequest{};
  r.serial = ++m_lastSerial;
  r.asker = asker;
  r.code = code;
  r.tag = tag;
  if (key && keyLen > 0) {
    r.keyLen = static_cast<uint8_t>(std::min(keyLen, kKeyBytes));
    std::memcpy(r.key, key, r.keyLen);
  }
  return r.serial;
}

void CAskedRequests::Unnote(uint32_t serial) {
  for (int i = m_count - 1; i >= 0; --i) {
    if (At(i).serial != serial) continue;
    for (int j = i; j + 1 < m_count; ++j) At(j) = At(j + 1);
    --m_count;
    return;
  }
}

CAskedRequests::Whose CAskedRequests::Take(uint16_t code, uint32_t asker, AskedRequest* answered, GivenUpFn givenUp,
                                           void* context) {
  if (answered) *answered = AskedRequest{};
  // A request that was neither kept nor counted may be the one answered: nobody's, for sure.
  if (m_unsure) return Whose::Another;
  // Requests only counted are older than every one kept: one of them is answered first.
  for (int i = 0; i < m_overflowCodes; ++i)
    if (m_overflow[i].code == code && m_overflow[i].count > 0) {
      --m_overflow[i].count;
      return Whose::Another;
    }
  int at = -1;
  for (int i = 0; i < m_count && at < 0; ++i)
    if (At(i).code == code) at = i;
  if (at < 0) return Whose::Nobody;
  const AskedRequest r = At(at);
  // Every request sent before it is of another transaction and will never be answered.
  if (givenUp)
    for (int i = 0; i < at; ++i) givenUp(At(i), context);
  m_first = (m_first + at + 1) % kMax;
  m_count -= at + 1;
  m_overflowCodes = 0;
  if (answered) *answered = r;
  return r.asker == asker ? Whose::Mine : Whose::Another;
}

void CAskedRequests::Clear() {
  m_first = 0;
  m_count = 0;
  m_overflowCodes = 0;
  m_unsure = false;
}

int CAskedRequests::Waiting() const {
  int n = m_count;
  for (int i = 0; i < m_overflowCodes; ++i) n += static_cast<int>(m_overflow[i].count);
  return n;
}

int CAskedRequests::WaitingFor(uint32_t asker) const {
  int n = 0;
  for (int i = 0; i < m_count; ++i) n += At(i).asker == asker ? 1 : 0;
  return n;
}

int CAskedRequests::WaitingOf(uint16_t code) const {
  int n = 0;
  for (int i = 0; i < m_count; ++i) n += At(i).code == code ? 1 : 0;
  for (int i = 0; i < m_overflowCodes; ++i)
    if (m_overflow[i].code == code) n += static_cast<int>(m_overflow[i].count);
  return n;
}
