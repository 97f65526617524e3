// What the tests of the market list screens (rankings, investors, brokers, foreign ownership)
// check alike: whole requests as they went on the wire, and where the focus is after a packet.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "quote_fixture.h"
#include "wire_helpers.h"

namespace listtest {

using screentest::Bytes;

// A plain request as the list screens write it.
inline Bytes Plain(uint16_t code, const Bytes& body) { return screentest::PlainRequestPacket(code, body); }
// The plain base-quote request of an item field ("005930").
inline Bytes Quote(const std::string& item) { return Plain(4101, Bytes(item.begin(), item.end())); }

// Puts the focus on button 조회 and taps it.
inline void TapQueryFromItsButton(screentest::ScreenHost& host) {
  host.d->Ui([&] { ::SetFocus(::GetDlgItem(host.dlg, IDC_BTN_QUERY)); });
  ASSERT_EQ(host.Focus(), IDC_BTN_QUERY);
  ASSERT_TRUE(host.d->Tap(IDC_BTN_QUERY));
}

// The screen of `plugin` (its own request `code`) gives the item combo the focus after a packet
// of any kind, and its wait cursor ends then too, but not on a push. 조회 is tapped each time with
// the focus on its button: its replies held at the server (an index push comes meanwhile), the
// first of them come alone, the server's message (its box answered), and both replies.
inline void ExpectFocusOnTheItemComboAfterEachPacket(screentest::ScreenHost& host, const char16_t* plugin,
                                                     uint16_t code) {
  SCOPED_TRACE(screentest::Utf8(plugin));
  const auto builtIn = simsrv::DefaultHandlers();
  host.server.setHandler(code, builtIn.at(code));
  host.server.setHandler(4101, builtIn.at(4101));
  host.Open(std::u16string(plugin));
  host.Settled();

  uint16_t second = 0;  // the reply that comes after the other
  {
    screentest::HeldReplies quote(host.server, 4101), list(host.server, code);
    size_t mark = host.server.logSize();
    TapQueryFromItsButton(host);
    host.d->Settle();
    EXPECT_TRUE(plat::win::WaitCursorShown()) << "while both replies are awaited";
    Bytes push(1 + 61, 0);
    push[0] = 1;
    std::memcpy(&push[1], "005930", 6);
    host.server.pushRaw(9110, push);
    host.Delivered();
    EXPECT_TRUE(plat::win::WaitCursorShown()) << "after a push";
    quote.Release();
    list.Release();
    host.Settled();
    for (const auto& e : host.server.requests(0, mark))
      if (e.code == 4101 || e.code == code) second = e.code;
  }

  {
    screentest::HeldReplies held(host.server, second);
    const size_t sent = host.server.packetsSent();
    TapQueryFromItsButton(host);
    ASSERT_TRUE(host.WaitFor([&] { return host.server.packetsSent() > sent; }));
    host.Delivered();
    EXPECT_EQ(host.Focus(), IDC_ITEM_COMBO) << "after the first reply";
    EXPECT_FALSE(plat::win::WaitCursorShown()) << "after the first reply";
  }
  host.Settled();

  host.server.setHandler(code, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
    r.Error("조회오류", "조회할 자료가 없습니다.");
  });
  TapQueryFromItsButton(host);
  host.ExpectBox("조회할 자료가 없습니다.");
  host.Settled();
  EXPECT_EQ(host.Focus(), IDC_ITEM_COMBO) << "after the server's message";
  EXPECT_FALSE(plat::win::WaitCursorShown()) << "after the server's message";

  host.server.setHandler(code, builtIn.at(code));
  TapQueryFromItsButton(host);
  host.Settled();
  EXPECT_EQ(host.Focus(), IDC_ITEM_COMBO) << "after both replies";
  EXPECT_FALSE(plat::win::WaitCursorShown()) << "after both replies";
}

}  // namespace listtest
