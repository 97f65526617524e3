// Replies that reach a screen which never asked for them. The receive thread hands every reply to
// the screen current when it comes: a reply nobody's request awaits, or a late one that the
// screen before asked for (the same screen opened again by a quick move or a hand-over) must show
// nothing on the screen now current. Every screen is checked with the replies other screens ask
// for (another item's base quote, futures/options quote, order book, ticks and group, every
// order's and the transfer's result), and opened again while its earlier self's replies for
// another item are on their way. Then every order screen (and the transfer) is opened again while
// the earlier dialog's order is on its way: its result is told by its own number and where to look,
// and the new form keeps what the user typed.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "every_screen.h"
#include "market.h"
#include "simserver/quiet.h"
#include "simserver/server.h"

namespace {

using namespace everyscreen;
using screentest::Bytes;
using screentest::Cp949;
using screentest::Utf8;

// ---- What a screen shows ---------------------------------------------------------------------------

// The statics of the base-quote strips: the stock strip's 3001-3012, the futures/options one's 3013-3020.
constexpr int kStripFirst = 3001, kStripLast = 3020;
constexpr int kItemName = 9903;

// The open screen as the user sees it: every control with its text, items, grid cells, state, focus
// and place (the window tree), without the window handles, which another dialog has others of.
std::string Shown(screentest::ScreenHost& h) {
  auto tree = h.d->Do("tree @" + std::to_string(h.dlg));
  EXPECT_TRUE(tree.ok) << tree.error;
  static const std::regex handle(R"(^(\s*)\d+ )");
  std::string out;
  for (const std::string& line : tree.lines) out += std::regex_replace(line, handle, "$1") + "\n";
  return out;
}

// The lines of `after` that `before` does not have at the same place, for a failure's message.
std::string Changes(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(s.substr(at, nl - at));
    return out;
  };
  std::vector<std::string> a = lines(before), b = lines(after);
  std::string out;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string was = i < a.size() ? a[i] : "<none>", now = i < b.size() ? b[i] : "<none>";
    if (was != now) out += "  was: " + was + "\n  now: " + now + "\n";
  }
  return out;
}

// The same without the mark of the control that has the focus (a tap moves it).
std::string WithoutFocus(std::string shown) {
  for (size_t at; (at = shown.find(" focus\n")) != std::string::npos;) shown.erase(at, 6);
  return shown;
}

// Waits until the server has answered everything asked and the screen has handled every packet
// that came; returns the boxes it put up on the way (caption and text), each answered.
std::string HandledOrBox(screentest::ScreenHost& h) {
  std::string boxes;
  auto answer = [&] {
    plat::win::MessageBoxInfo b;
    while (plat::win::PendingMessageBox(&b)) {
      boxes += "[" + Utf8(b.caption) + "] " + Utf8(b.text) + "\n";
      plat::win::AnswerMessageBox(b.buttons.front(), b.hwnd);
      h.d->Settle();
    }
  };
  EXPECT_TRUE(simsrv::WaitQuiet(h.server, *h.d, *h.thread, 5000, answer)) << "the screen did not come to rest";
  answer();
  return boxes;
}

// ---- Replies other screens ask for -------------------------------------------------------------------

// The item, the futures/options contract and the order numbers the stray replies carry: none of
// them is on any screen.
const char kOtherItem[] = "000660";
const char kOtherContract[] = "301C3180";

// An order's result as the server gives it, with its number at `at`.
Bytes OrderResult(size_t size, const std::string& head, size_t at, const std::string& number) {
  Bytes b(size, 0);
  std::copy(head.begin(), head.end(), b.begin());
  std::copy(number.begin(), number.end(), b.begin() + static_cast<long>(at));
  return b;
}
Bytes TransferResult() {
  Bytes b(50, 0);
  std::string head = "1234567801";
  std::copy(head.begin(), head.end(), b.begin());
  screentest::PutNet(&b[10], 3, 30000);
  screentest::PutNet(&b[16], 2, 500);
  std::string account = "12345678901234", bank = Cp949(u"국민은행");
  std::copy(account.begin(), account.end(), b.begin() + 20);
  std::copy(bank.begin(), bank.end(), b.begin() + 40);
  return b;
}

struct StrayReply {
  uint16_t code;
  const char* what;
  std::function<Bytes(simsrv::Market&)> body;
};

const StrayReply kStrayReplies[] = {
    {4101, "another item's base quote", [](simsrv::Market& m) { return m.BaseQuote(*m.FindItem(kOtherItem)); }},
    {5555, "another contract's base quote",
     [](simsrv::Market& m) { return m.FutOptBase(m.FindDerivative(kOtherContract)); }},
    {6100, "another item's five-level book",
     [](simsrv::Market& m) { return m.OrderBook6100(*m.FindItem(kOtherItem), 5); }},
    {6100, "another item's ten-level book",
     [](simsrv::Market& m) { return m.OrderBook6100(*m.FindItem(kOtherItem), 10); }},
    {4140, "another item's trades",
     [](simsrv::Market& m) {
       simsrv::Item traded = *m.FindItem(kOtherItem);
       traded.ticks = {{36000, traded.price, 10, 10}, {35990, traded.price - 500, 5, 15}};
       return m.TickList4140(traded, 10);
     }},
    {2111, "another group's items",
     [](simsrv::Market& m) {
       m.AddInterest("demo", 2, kOtherItem);
       return m.InterestCodes2111("demo", 2);
     }},
    {2310, "a buy's result", [](simsrv::Market&) { return OrderResult(43, "1234567801000660", 38, "77001"); }},
    {2300, "a sell's result", [](simsrv::Market&) { return OrderResult(43, "1234567801000660", 38, "77002"); }},
    {4350, "an ECN sell's result", [](simsrv::Market&) { return OrderResult(43, "1234567801000660", 38, "77003"); }},
    {4360, "an ECN buy's result", [](simsrv::Market&) { return OrderResult(43, "1234567801000660", 38, "77004"); }},
    {2320, "a modify's result", [](simsrv::Market&) { return OrderResult(20, "123456780177000", 15, "77005"); }},
    {2330, "a cancel's result", [](simsrv::Market&) { return OrderResult(20, "123456780177000", 15, "77006"); }},
    {4380, "an ECN cancel's result", [](simsrv::Market&) { return OrderResult(20, "123456780177000", 15, "77007"); }},
    {5300, "a futures/options sell's result",
     [](simsrv::Market&) { return OrderResult(16, "1234567803", 10, "770008"); }},
    {5301, "a futures/options buy's result",
     [](simsrv::Market&) { return OrderResult(16, "1234567803", 10, "770009"); }},
    {5302, "a futures/options modify's result",
     [](simsrv::Market&) { return OrderResult(22, "1234567803770000", 16, "770010"); }},
    {5303, "a futures/options cancel's result",
     [](simsrv::Market&) { return OrderResult(22, "1234567803770000", 16, "770011"); }},
    {2425, "a transfer's result", [](simsrv::Market&) { return TransferResult(); }},
};

class StrayReplyTest : public SampleDeviceTest<const char*> {
 protected:
  // The screen's item made another: the stock item it opens with, or the futures/options contracts.
  void UseOtherItems(bool other) {
    CVXDlg::csLastItemCode = other ? u"00660" : u"05930";
    StoreFutOptItem(other ? ScreenHost::FutOptPick{u"1", u"101C6", u"KP200 F 0706", u"301C3180", u"P 0703 180.0"}
                          : kFutOptItem);
  }
  // The replies the screen asked for after `mark` (registrations of pushes get none).
  std::set<uint16_t> Asked(size_t mark) {
    std::set<uint16_t> codes = CodesSince(*this, mark);
    codes.erase(TR_REAL_REQ);
    return codes;
  }
  // Holds the replies to every request of the screen's.
  std::vector<std::unique_ptr<screentest::HeldReplies>> Hold(const std::set<uint16_t>& codes) {
    std::vector<std::unique_ptr<screentest::HeldReplies>> held;
    for (uint16_t code : codes) held.push_back(std::make_unique<screentest::HeldReplies>(server, code));
    return held;
  }
  // The user asks the screen again: 조회, or the host's query where it has none.
  void AskAgain() {
    bool button = false;
    d->Ui([&] {
      HWND query = GetDlgItem(dlg, IDC_BTN_QUERY);
      button = query && IsWindowVisible(query) && IsWindowEnabled(query);
    });
    if (button) {
      ASSERT_TRUE(d->Tap(IDC_BTN_QUERY));
    } else {
      d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
    }
  }

  // The same screen opened again (a quick move) while its earlier self's replies, asked for another
  // item, are on their way: they reach the new screen before it asks for anything and show nothing;
  // the new screen then ends as a screen opened with nothing late shows. Returns what it shows.
  std::string LateRepliesOfTheScreenBefore(const std::string& name, const std::set<uint16_t>& asked) {
    std::string unasked;
    {
      auto held = Hold(asked);
      UseOtherItems(true);
      baseCode = 0;  // its replies are held
      nameStatic = 0;
      ScreenHost::Open(name);
      UseOtherItems(false);
      Load(screentest::Utf16(name + ".dll"));
      unasked = Shown(*this);
    }
    EXPECT_EQ(HandledOrBox(*this), "");
    std::string late = Shown(*this);
    EXPECT_TRUE(late == unasked) << "the earlier screen's late replies:\n" << Changes(unasked, late);
    d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
    EXPECT_EQ(HandledOrBox(*this), "");
    late = Shown(*this);
    OpenScreen(*this, name);
    const std::string shown = Shown(*this);
    EXPECT_TRUE(late == shown) << "after the earlier screen's late replies:\n" << Changes(shown, late);
    return shown;
  }

  // Each reply another screen asks for, delivered when no request awaits it: nothing of it shows
  // (strip, name, grids, fields, boxes). Then the screen still takes its own replies: with its strip
  // blanked, asking again shows it as it was.
  void UnaskedReplies(const std::set<uint16_t>& asked, const std::string& shown) {
    std::string before = shown;
    for (const StrayReply& r : kStrayReplies) {
      SCOPED_TRACE(std::to_string(r.code) + ", " + r.what);
      Bytes body = server.withMarket(r.body);
      ASSERT_EQ(server.pushRaw(r.code, body), 1);
      EXPECT_EQ(HandledOrBox(*this), "");
      const std::string now = Shown(*this);
      EXPECT_TRUE(now == before) << "shown:\n" << Changes(before, now);
      before = now;
    }
    std::vector<int> strip;
    for (int id = kStripFirst; id <= kStripLast; ++id)
      if (!Text(id).empty()) strip.push_back(id);
    d->Ui([&] {
      for (int id : strip) SetDlgItemText(dlg, id, u"");
    });
    const size_t mark = server.logSize();
    ASSERT_NO_FATAL_FAILURE(AskAgain());
    const std::set<uint16_t> again = Asked(mark);
    EXPECT_FALSE(again.empty());
    EXPECT_TRUE(std::includes(asked.begin(), asked.end(), again.begin(), again.end()))
        << ::testing::PrintToString(again);
    EXPECT_TRUE(NoBox());
    const std::string requeried = Shown(*this);
    EXPECT_TRUE(WithoutFocus(requeried) == WithoutFocus(shown)) << "after asking again:\n" << Changes(shown, requeried);
  }

  // The user changes the item twice while the replies of the first change are on their way, and
  // the second change's replies are lost: the first item's replies, asked by this screen but for an
  // item it no longer shows, show nothing (no strip, name or list of it under the other item's
  // code). With the server answering again, asking again shows the item on the screen.
  void RepliesForAnItemLeft(const std::string& name, const std::set<uint16_t>& asked) {
    const bool fo = IsFutOpt(name);
    const std::vector<std::string> second =
        fo ? std::vector<std::string>{"101C9", "201C3185"} : std::vector<std::string>{"035720"};
    for (uint16_t code : asked)
      server.setHandler(code, [second, own = simsrv::DefaultHandlers().at(code)](
                                  simsrv::HandlerContext& c, const simsrv::Request& q, simsrv::Reply& r) {
        for (const std::string& key : second)
          if (q.body.size() >= key.size() && std::equal(key.begin(), key.end(), q.body.begin())) {
            r.send = false;
            return;
          }
        own(c, q, r);
      });
    // The item changed as the user changes it: typed into the item combo, or picked in the
    // futures/options finder (which stores the pick and queries the screen).
    auto change = [&](const char* stock, const ScreenHost::FutOptPick& contracts) {
      if (fo) {
        StoreFutOptItem(contracts);
        d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
      } else {
        TypeInto(IDC_ITEM_COMBO, stock);
      }
    };
    std::string changed;
    size_t mark = server.logSize();
    {
      auto held = Hold(asked);
      change("00660", {u"1", u"101C6", u"KP200 F 0706", u"301C3180", u"P 0703 180.0"});
      change("35720", {u"1", u"101C9", u"KP200 F 0709", u"201C3185", u"C 0703 185.0"});
      d->Settle();
      changed = Shown(*this);
    }
    EXPECT_EQ(HandledOrBox(*this), "");
    EXPECT_FALSE(server.requests(0, mark).empty()) << "the changes asked for nothing";
    const std::string late = Shown(*this);
    EXPECT_TRUE(late == changed) << "the first item's replies:\n" << Changes(changed, late);

    for (uint16_t code : asked) server.setHandler(code, simsrv::DefaultHandlers().at(code));
    ASSERT_NO_FATAL_FAILURE(AskAgain());
    EXPECT_EQ(HandledOrBox(*this), "");
    // Futures names are cut to 10 characters (the last or the first ten).
    const std::string shownName = Text(kItemName);
    const std::string secondName = !fo ? "카카오" : name.rfind("ZR515", 0) == 0 ? "C 0703 185.0" : "KP200 F 0709";
    EXPECT_TRUE(!shownName.empty() && secondName.find(shownName) != std::string::npos) << shownName;
  }
};

// Every screen, with replies it did not ask for: its earlier self's late ones after a quick move,
// every reply another screen asks for delivered when nothing awaits it, and its own replies for an
// item it no longer shows. None shows anything; the screen's own replies still do.
TEST_P(StrayReplyTest, RepliesTheScreenDidNotAskForShowNothing) {
  const std::string name = GetParam();
  size_t mark = server.logSize();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, name));
  const std::set<uint16_t> asked = Asked(mark);
  ASSERT_FALSE(asked.empty());
  // The futures/options screens and the group editor have no stock strip: no stock quote is theirs.
  if (IsFutOpt(name) || name == "VX4112") {
    EXPECT_EQ(asked.count(TR_STOCK_BASE), 0u);
  }
  std::string shown;
  {
    SCOPED_TRACE("the screen before's late replies");
    shown = LateRepliesOfTheScreenBefore(name, asked);
  }
  if (HasFatalFailure()) return;
  {
    SCOPED_TRACE("replies nothing awaits");
    ASSERT_NO_FATAL_FAILURE(UnaskedReplies(asked, shown));
  }
  if (name == "VX4112") return;  // it shows no item
  SCOPED_TRACE("replies for an item left");
  RepliesForAnItemLeft(name, asked);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, StrayReplyTest, ::testing::ValuesIn(kAllScreens),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ---- An order's result after the same screen was opened again --------------------------------------

class OrderReopenTest;

// The stock order screens' boxes: password, quantity, price, the original order (1015).
constexpr int kPassword = 1014, kQuantity = 1009, kPrice = 1010, kTarget = 1015, kConfirm = 9705;

// The open order that a modify or cancel names.
enum class Target { None, Stock, Ecn, FutOpt };

// An order screen, the order the user sends on it, and what the user then types on the screen
// opened again.
struct OrderScreen {
  const char* name;
  uint16_t code;
  const char* kind;  // what the order was, as the result names it ("" for the transfer)
  size_t numberAt;   // where the server's result holds the order's number (6 characters from 10 or
                     // 16 on the futures/options screens, else 5)
  int send;          // the button that sends (after the confirmation)
  Target target;
  std::vector<std::pair<int, const char*>> order;   // the order typed: box, text ("#": the target's number)
  std::vector<std::pair<int, const char*>> typing;  // the new form: box, text typed
};
void PrintTo(const OrderScreen& s, std::ostream* os) { *os << s.name; }

enum class Outcome {
  Accepted,
  Refused,
  Undecodable,  // the packet layer cannot open it
  NoNumber,     // it opens, but holds no order number (every byte 0xFF)
};
const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Accepted: return "Accepted";
    case Outcome::Refused: return "Refused";
    case Outcome::Undecodable: return "Undecodable";
    case Outcome::NoNumber: return "NoNumber";
  }
  return "";
}

// The server's words when it refuses the order, or the transfer.
constexpr char kRefusal[] = "주문가능금액이 부족합니다.", kTransferRefusal[] = "1일 이체한도를 초과하였습니다.";

class OrderReopenTest : public SampleDeviceTest<OrderScreen> {
 public:
  // The open order a modify or cancel names: its number.
  std::string PlaceTarget(Target target) {
    switch (target) {
      case Target::None: return "";
      case Target::Stock: return Place("1234567801", "005930", true, '1', 10, 70000);
      case Target::Ecn: return Place("1234567801", "005930", true, '1', 10, 71500, true);
      case Target::FutOpt: {
        simsrv::OrderResult r = server.withMarket(
            [&](simsrv::Market& m) { return m.PlaceFutOptOrder("1234567803", "101C3000", true, '1', 1, 18600); });
        EXPECT_TRUE(r.ok) << r.message;
        return r.number;
      }
    }
    return "";
  }
  // The user types the order (or, for the transfer, asks for the receivers, picks one, types the
  // amount and asks for the receiver's name).
  void TypeOrder(const OrderScreen& s) {
    if (s.code == 2425) {
      TypeInto(1003, "0000");
      ASSERT_TRUE(d->Tap(9815));
      ASSERT_NO_FATAL_FAILURE(WaitText(1006, "국민은행"));
      TypeInto(1004, "10000");
      ASSERT_TRUE(d->Tap(9828));
      ASSERT_NO_FATAL_FAILURE(WaitText(1008, "홍길동"));
      return;
    }
    const std::string target = PlaceTarget(s.target);
    ASSERT_TRUE(s.target == Target::None || !target.empty());
    // The ECN sell and buy screens fill the price from the item's quote.
    if (s.code == 4350 || s.code == 4360) {
      ASSERT_TRUE(WaitFor([&] { return !Text(kPrice).empty(); }));
    }
    for (const auto& [id, text] : s.order) TypeInto(id, std::string(text) == "#" ? target : std::string(text));
  }
  void WaitText(int id, const std::string& text) {
    ASSERT_TRUE(WaitFor([&] { return Text(id) == text; })) << id << ": " << Text(id);
  }
  // The order typed, confirmed and sent; before its result comes the same screen is opened again
  // and the user types the next one; then the result comes.
  void OrderThenReopen(const OrderScreen& s, Outcome outcome);
};

// Futures/options: the modify's original order in 1015, the cancel's in 1010 and its quantity in
// 1015. The transfer: the receivers asked for, the second picked, the amount and the receiver's name.
const OrderScreen kOrderScreens[] = {
    {"ZR4310",
     2310,
     "주식매수",
     38,
     kConfirm,
     Target::None,
     {{kPassword, "0000"}, {kQuantity, "10"}, {kPrice, "71500"}},
     {{kPassword, "0000"}, {kQuantity, "7"}, {kPrice, "70500"}}},
    {"VX4300",
     2300,
     "현금매도",
     38,
     kConfirm,
     Target::None,
     {{kPassword, "0000"}, {kQuantity, "10"}, {kPrice, "71500"}},
     {{kPassword, "0000"}, {kQuantity, "7"}, {kPrice, "70500"}}},
    {"ZR4320",
     2320,
     "정정주문",
     15,
     kConfirm,
     Target::Stock,
     {{kPassword, "0000"}, {kTarget, "#"}, {kQuantity, "5"}, {kPrice, "69000"}},
     {{kPassword, "0000"}, {kTarget, "12345"}, {kQuantity, "3"}, {kPrice, "69500"}}},
    {"ZR4330",
     2330,
     "취소주문",
     15,
     kConfirm,
     Target::Stock,
     {{kPassword, "0000"}, {kTarget, "#"}, {kQuantity, "3"}},
     {{kPassword, "0000"}, {kTarget, "12345"}, {kQuantity, "2"}}},
    {"ZR4350",
     4350,
     "ECN매도",
     38,
     kConfirm,
     Target::None,
     {{kPassword, "0000"}, {kQuantity, "10"}},
     {{kPassword, "0000"}, {kQuantity, "7"}}},
    {"ZR4360",
     4360,
     "ECN매수",
     38,
     kConfirm,
     Target::None,
     {{kPassword, "0000"}, {kQuantity, "10"}},
     {{kPassword, "0000"}, {kQuantity, "7"}}},
    {"ZR4380",
     4380,
     "ECN취소",
     15,
     kConfirm,
     Target::Ecn,
     {{kPassword, "0000"}, {kTarget, "#"}, {kQuantity, "4"}},
     {{kPassword, "0000"}, {kTarget, "12345"}, {kQuantity, "2"}}},
    {"ZR5300",
     5300,
     "선물옵션매도",
     10,
     kConfirm,
     Target::None,
     {{kPassword, "0000"}, {kQuantity, "1"}, {kPrice, "186.00"}},
     {{kPassword, "0000"}, {kQuantity, "2"}, {kPrice, "187.50"}}},
    {"ZR5301",
     5301,
     "선물옵션매수",
     10,
     kConfirm,
     Target::None,
     {{kPassword, "0000"}, {kQuantity, "1"}, {kPrice, "186.00"}},
     {{kPassword, "0000"}, {kQuantity, "2"}, {kPrice, "187.50"}}},
    {"ZR5302",
     5302,
     "선물옵션정정",
     16,
     kConfirm,
     Target::FutOpt,
     {{kPassword, "0000"}, {kTarget, "#"}, {kQuantity, "1"}, {kPrice, "185.50"}},
     {{kPassword, "0000"}, {kTarget, "123456"}, {kQuantity, "2"}, {kPrice, "187.50"}}},
    {"ZR5303",
     5303,
     "선물옵션취소",
     16,
     kConfirm,
     Target::FutOpt,
     {{kPassword, "0000"}, {kPrice, "#"}, {kTarget, "1"}},
     {{kPassword, "0000"}, {kPrice, "123456"}, {kTarget, "1"}}},
    {"ZR4430", 2425, "", 0, 9814, Target::None, {}, {{1003, "0000"}, {1004, "20000"}}},
};

void OrderReopenTest::OrderThenReopen(const OrderScreen& s, Outcome outcome) {
  const bool transfer = s.code == 2425;
  // The server's answer to the order, as it gives it (a fault then spoils what is sent).
  struct ServerAnswer {
    std::mutex lock;
    Bytes body;
  };
  auto answer = std::make_shared<ServerAnswer>();
  server.setHandler(s.code, [answer, outcome, own = simsrv::DefaultHandlers().at(s.code)](
                                simsrv::HandlerContext& c, const simsrv::Request& q, simsrv::Reply& r) {
    if (outcome == Outcome::Refused)
      q.code == 2425 ? r.Error("이체오류", kTransferRefusal) : r.Error("주문오류", kRefusal);
    else
      own(c, q, r);
    std::lock_guard<std::mutex> hold(answer->lock);
    answer->body = r.body;
  });
  if (outcome == Outcome::Undecodable) server.setFault({simsrv::FaultKind::TamperMac, s.code, 0, 1});
  if (outcome == Outcome::NoNumber) server.setFault({simsrv::FaultKind::FillFF, s.code, 0, 1});
  const std::string name = Text(9903);
  auto transfers = [&] {
    return server.withMarket([](simsrv::Market& m) { return m.FindAccount("1234567801")->transfers; });
  };
  const size_t transfersBefore = transfers().size();
  ASSERT_NO_FATAL_FAILURE(TypeOrder(s));
  const size_t mark = server.logSize();
  std::vector<std::pair<int, std::string>> typed;
  {
    screentest::HeldReplies held(server, s.code);
    ASSERT_TRUE(d->Tap(s.send));
    std::string caption;
    EXPECT_NE(TakeBox(IDOK, &caption), "");
    EXPECT_NE(caption.find("확인"), std::string::npos) << caption;  // the confirmation, answered: it goes

    // The same screen again, before the result.
    baseCode = 0;
    nameStatic = 0;
    ASSERT_NO_FATAL_FAILURE(ScreenHost::Open(s.name));
    for (const auto& [id, text] : s.typing) {
      TypeInto(id, text);
      typed.emplace_back(id, Text(id));
    }
    d->Settle();
    EXPECT_FALSE(plat::win::PendingMessageBox(nullptr));
  }

  plat::win::MessageBoxInfo b;
  ASSERT_TRUE(Box(&b)) << "the result is not told";
  const std::string caption = Utf8(b.caption), text = Utf8(b.text);
  const UINT icon = b.type & MB_ICONMASK;
  Answer(b, IDOK);

  const std::string kind = transfer ? "" : std::string("\n주문구분: ") + s.kind;
  const std::string where = transfer ? "\n이체신청조회에서 이체 내역을 확인하시기 바랍니다."
                                     : "\n주문체결조회에서 주문 내역을 확인하시기 바랍니다.";
  const std::string earlier = transfer ? "앞서 신청한 이체의 처리결과입니다." : "앞서 전송한 주문의 처리결과입니다.";
  EXPECT_EQ(caption, transfer ? "이체처리결과" : "주문처리결과");
  switch (outcome) {
    case Outcome::Accepted: {
      if (transfer) {
        auto done = transfers();
        ASSERT_EQ(done.size(), transfersBefore + 1);
        EXPECT_EQ(text, earlier +
                            "\n출금계좌 : 12345678 - 01\n은 행 명 : 국민은행\n은행계좌 : 12345678901234\n출 금 액 : "
                            "10,000\n수 수 료 : " +
                            std::to_string(done.back().fee) + where);
      } else {
        // The number the server gave the order.
        const size_t width = IsFutOpt(s.name) ? 6 : 5;
        std::lock_guard<std::mutex> hold(answer->lock);
        ASSERT_GE(answer->body.size(), s.numberAt + width);
        std::string number(answer->body.begin() + static_cast<long>(s.numberAt),
                           answer->body.begin() + static_cast<long>(s.numberAt + width));
        EXPECT_EQ(text, earlier + kind + "\n주문번호: " + number + where);
      }
      EXPECT_EQ(icon, static_cast<UINT>(MB_ICONINFORMATION));
      break;
    }
    case Outcome::Refused:
      EXPECT_EQ(text, earlier + kind + "\n" + (transfer ? kTransferRefusal : kRefusal) + where);
      EXPECT_EQ(icon, static_cast<UINT>(MB_ICONEXCLAMATION));
      break;
    case Outcome::Undecodable:
    case Outcome::NoNumber:
      EXPECT_EQ(text, (transfer ? "앞서 신청한 이체의 처리결과를 읽을 수 없습니다.\n이체신청조회에서 이체 처리 여부를 "
                                  "확인하시기 바랍니다."
                                : "앞서 전송한 주문의 처리결과를 읽을 수 없습니다." + kind +
                                      "\n주문체결조회에서 주문 처리 여부를 확인하시기 바랍니다."));
      EXPECT_EQ(icon, static_cast<UINT>(MB_ICONEXCLAMATION));
      break;
  }

  // One box; the order went once; the new form is as the user left it, and its own quote came.
  EXPECT_TRUE(NoBox());
  EXPECT_EQ(server.requests(s.code, mark).size(), 1u);
  for (const auto& [id, shown] : typed) EXPECT_EQ(Text(id), shown) << id;
  EXPECT_EQ(Text(9903), name);
}

// The user sends an order (or the transfer) and moves on before its result comes: the same screen
// is opened again (the host's quick move) and the user starts the next one. The result reaches the
// new screen, which did not send it: one box tells it as the earlier order's, by what the result
// itself holds (what the order was and its number; a refusal's words; that an unreadable one's
// outcome is unknown) and where to look it up, never from the new screen's fields. The new form
// keeps what the user typed, and the new screen's own quote still comes.
TEST_P(OrderReopenTest, TheEarlierOrdersResultIsToldByItsNumberAndTheNewFormStays) {
  const OrderScreen& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, s.name));
  for (Outcome outcome : {Outcome::Accepted, Outcome::Refused, Outcome::Undecodable, Outcome::NoNumber}) {
    SCOPED_TRACE(OutcomeName(outcome));
    ASSERT_NO_FATAL_FAILURE(OrderThenReopen(s, outcome));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOrderScreen, OrderReopenTest, ::testing::ValuesIn(kOrderScreens),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
