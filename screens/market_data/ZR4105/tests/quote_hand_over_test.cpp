// The price a double tap on the home board (VX2001) or the ten-level book (ZR4105) hands to the
// buy and sell screens, driven as a user goes: the board on one item, another item chosen by each
// way the board's item changes, the new item's quote and book held, refused, short or late, a
// double tap, then the order screen the host opens next. The order screen's confirmation names
// and prices only the item of its code. And per board: a book (and the home board's trades) asked
// for an item left meanwhile never rewrites what the screen shows.
#include <memory>
#include <tuple>

#include "quote_fixture.h"

namespace {

using screentest::Utf8;

enum class Way { Typed, ListPick, Finder, HostQuery };
enum class Fate { Held, Refused, Short, Late };

struct Board {
  const char* name;
  const char16_t* file;
  int grid;
  int headerHeight, rowHeight;
  size_t bookRecord;  // the 6100 record's length
};
const Board kBoards[] = {{"VX2001", u"VX2001.dll", 1357, 17, 17, 174}, {"ZR4105", u"ZR4105.dll", 4105, 16, 16, 324}};
const std::vector<int> kWidths = {60, 58, 58, 60};
void PrintTo(const Board& b, std::ostream* os) { *os << b.name; }

struct OrderScreen {
  const char16_t* file;
  WPARAM id;
  int nameStatic;
  const char* side;
};
const OrderScreen kBuy = {u"ZR4310.dll", 93001, 1002, "매수"};
const OrderScreen kSell = {u"VX4300.dll", 93002, 1015, "매도"};

constexpr int kCode = 9909, kPassword = 1014, kQuantity = 1009, kPrice = 1010, kConfirm = 9705;
const std::string kNewItem = "000660";

using screentest::Grouped;

// The server's answer to a request of the new item: refused, or cut one byte short of its record;
// the other items' requests as always.
simsrv::Handler ForNewItem(simsrv::Handler answer, bool refuse, size_t record = 0) {
  return [answer, refuse, record](simsrv::HandlerContext& ctx, const simsrv::Request& q, simsrv::Reply& r) {
    const bool newItem = q.body.size() >= 6 && std::string(q.body.begin(), q.body.begin() + 6) == kNewItem;
    if (newItem && refuse) return r.Error("알림", "조회할 자료가 없습니다.");
    answer(ctx, q, r);
    if (newItem && record) r.body.resize(std::min(r.body.size(), record - 1));
  };
}

class QuoteHandOverTest : public quotetest::QuoteScreenTest {
 protected:
  QuoteHandOverTest() : QuoteScreenTest(ZR4105_PLUGIN, u"ZR4105.dll") {}

  void SetUp() override {
    QuoteScreenTest::SetUp();
    if (HasFatalFailure()) return;
    // The recent codes the combo lists: the item shown first, then the one the user goes to.
    CPropCE reg;
    ASSERT_TRUE(reg.SetBaseKey(HKEY_LOCAL_MACHINE, VX_REG_RECENT_CODE));
    reg.SetValue(u"1", u"05930");
    reg.SetValue(u"2", u"00660");
  }

  // The board on 005930, live, its book shown; no hand-over waiting in the registry.
  void OpenBoard(const Board& b) {
    autoReceive = TRUE;
    Open(b.file);
    ASSERT_TRUE(WaitCell(b.grid, 0, 1, "71,500"));
    Settled();
    CPropCE reg;
    ASSERT_TRUE(reg.SetBaseKey(HKEY_LOCAL_MACHINE, u"Software\\Quorvan\\Zelvix\\Order Change"));
    reg.DeleteValue(u"Price");
    reg.DeleteValue(u"ItemCd");
  }

  // The board goes to 00660 the way the user chose.
  void GoToNewItem(Way way) {
    switch (way) {
      case Way::Typed: TypeInto(IDC_ITEM_COMBO, "00660"); break;
      case Way::ListPick: ASSERT_TRUE(d->Pick(IDC_ITEM_COMBO, 1)); break;
      case Way::Finder: {
        ASSERT_TRUE(d->Tap(IDC_BTN_FINDER));
        ASSERT_TRUE(d->Tap(9325));  // "하"
        int row = -1;
        auto tree = d->Do("tree 1000");
        ASSERT_TRUE(tree.ok) << tree.error;
        for (const std::string& line : tree.lines)
          if (line.find("\"하이닉스\"") != std::string::npos) std::sscanf(line.c_str(), " row %d", &row);
        ASSERT_GE(row, 0) << d->Tree();
        ASSERT_TRUE(d->Pick(1000, row));
        ASSERT_TRUE(d->Tap(1001));
        break;
      }
      case Way::HostQuery:
        SetText(IDC_ITEM_COMBO, "00660");
        d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
        break;
    }
    EXPECT_EQ(Text(IDC_ITEM_COMBO), "00660");
  }

  // The level a double tap on a volume cell hands over: the ask price of row 0 (its ask volume)
  // for the buy screen, the bid price of row 1 (its bid volume) for the sell screen.
  void DoubleTapLevel(const Board& b, bool buy) {
    DoubleTapCell(b.grid, buy ? 0 : 1, buy ? 0 : 3, kWidths, b.headerHeight, b.rowHeight);
  }
  std::string LevelPrice(const std::string& code, bool buy) {
    return Grouped(server.withMarket([&](simsrv::Market& m) {
      const simsrv::Item& item = *m.FindItem(code);
      return buy ? m.AskPrice(item, 0) : m.BidPrice(item, 1);
    }));
  }
  // The texts of the book's level rows.
  std::vector<std::string> Levels(const Board& b) {
    std::vector<std::string> out;
    const auto book = Grid(b.grid);
    const size_t levels = b.grid == 1357 ? 5 : 10;
    for (size_t r = 0; r < levels && r < book.size(); ++r)
      for (const auto& cell : book[r]) out.push_back(cell.text);
    return out;
  }
};

using Case = std::tuple<Board, Way, Fate, bool>;

class HandOverTest : public QuoteHandOverTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HandOverTest, TheOrderScreenNamesAndPricesOnlyTheItemOfItsCode) {
  const auto& [board, way, fate, buy] = GetParam();
  const OrderScreen& order = buy ? kBuy : kSell;
  ASSERT_NO_FATAL_FAILURE(OpenBoard(board));

  const auto defaults = simsrv::DefaultHandlers();
  std::unique_ptr<screentest::HeldReplies> held;
  if (fate == Fate::Held || fate == Fate::Late) held = std::make_unique<screentest::HeldReplies>(server, 4101);
  if (fate == Fate::Refused) {
    server.setHandler(4101, ForNewItem(defaults.at(4101), true));
    server.setHandler(6100, ForNewItem(defaults.at(6100), true));
  }
  if (fate == Fate::Short) server.setHandler(6100, ForNewItem(defaults.at(6100), false, board.bookRecord));

  ASSERT_NO_FATAL_FAILURE(GoToNewItem(way));
  switch (fate) {
    case Fate::Held:
    case Fate::Late: Delivered(); break;
    case Fate::Refused:
      ExpectBox("조회할 자료가 없습니다.");  // the quote
      ExpectBox("조회할 자료가 없습니다.");  // the book
      Settled();
      break;
    case Fate::Short:
      ExpectBox("ERROR : 수신 데이터 길이 오류 (6100)");
      Settled();
      break;
  }
  // None of the levels of the item before stands beside the new code, and none is handed over.
  EXPECT_EQ(Levels(board), std::vector<std::string>(Levels(board).size(), ""));
  ClearOwnerLog();
  DoubleTapLevel(board, buy);
  EXPECT_EQ(OpenRequests(), std::vector<WPARAM>{});
  EXPECT_EQ(Registry(u"Price"), "<none>");

  // Late: the new item's book comes while the board is still shown, and its level goes over
  // with its item.
  std::string handed;
  if (fate == Fate::Late) {
    held->Release();
    Settled();
    ASSERT_TRUE(WaitCell(board.grid, 0, 1, LevelPrice(kNewItem, true)));
    handed = LevelPrice(kNewItem, buy);
    DoubleTapLevel(board, buy);
    EXPECT_EQ(OpenRequests(), std::vector<WPARAM>{order.id});
    EXPECT_EQ(Registry(u"Price"), handed);
    EXPECT_EQ(Registry(u"ItemCd"), "00660");
  }

  // The host opens the order screen (the one the double tap asked for, or the user's own way to
  // it) while held replies may still be on their way to the board.
  for (uint16_t code : {4101, 6100}) server.setHandler(code, defaults.at(code));
  nameStatic = 0;
  baseCode = fate == Fate::Held ? 0 : 4101;
  ScreenHost::Open(std::u16string(order.file));
  if (held) held->Release();
  // The host's query on the board asks for the combo's item without making it the process's
  // current one: the order screen opens on the item current before.
  const bool current = way != Way::HostQuery;
  const std::string code = current ? "00660" : "05930";
  const std::string name = current ? "SK하이닉스" : "삼성전자";
  ASSERT_TRUE(WaitFor([&] { return Text(order.nameStatic) == name; })) << Text(order.nameStatic);
  Settled();
  EXPECT_EQ(Text(kCode), code);
  EXPECT_EQ(Text(kPrice), current ? handed : "");

  ASSERT_TRUE(d->Type(kPassword, "0000"));
  ASSERT_TRUE(d->Type(kQuantity, "1"));
  size_t mark = server.logSize();
  ASSERT_TRUE(d->Tap(kConfirm));
  if (Text(kPrice).empty()) {
    ExpectBox("주문가격을 입력하세요");
  } else {
    ExpectBox("계좌번호: 12345678-01\n종목코드: " + code + "\n종 목  명: " + name + "\n주문구분: " + order.side +
                  "\n매매유형: 보 통\n주문단가: " + handed + " 원\n주문수량: 1 주",
              IDCANCEL, "주문 확인");
  }
  Settled();
  EXPECT_TRUE(server.requests(2310, mark).empty());
  EXPECT_TRUE(server.requests(2300, mark).empty());
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static const char* const kWays[] = {"Typed", "ListPick", "Finder", "HostQuery"};
  static const char* const kFates[] = {"Held", "Refused", "Short", "Late"};
  const auto& [board, way, fate, buy] = info.param;
  return std::string(board.name) + "_" + kWays[static_cast<int>(way)] + "_" + kFates[static_cast<int>(fate)] +
         (buy ? "_Buy" : "_Sell");
}

INSTANTIATE_TEST_SUITE_P(Boards, HandOverTest,
                         ::testing::Combine(::testing::ValuesIn(kBoards),
                                            ::testing::Values(Way::Typed, Way::ListPick, Way::Finder, Way::HostQuery),
                                            ::testing::Values(Fate::Held, Fate::Refused, Fate::Short, Fate::Late),
                                            ::testing::Bool()),
                         CaseName);

class StaleBookTest : public QuoteHandOverTest, public ::testing::WithParamInterface<Board> {};

// The book (and the home board's trades) of the item before, asked for again just before the user
// went to another item, comes after the switch: it is not shown. The new item's book is refused,
// so the book stays empty; the new item's pushes then fill it, and only then does a double tap
// hand a level over, with the new item.
TEST_P(StaleBookTest, ABookAskedForAnItemLeftDoesNotRewriteTheBook) {
  const Board& board = GetParam();
  const bool home = board.grid == 1357;
  ASSERT_NO_FATAL_FAILURE(OpenBoard(board));
  ASSERT_EQ(server.trade("005930", 71600, 10), 1);
  ASSERT_TRUE(WaitCell(board.grid, 0, 1, "71,600"));
  if (home) {
    ASSERT_TRUE(WaitCell(1358, 0, 1, "71,600"));
  }
  Settled();

  const auto defaults = simsrv::DefaultHandlers();
  {
    screentest::HeldReplies held(server, 6100);
    ASSERT_TRUE(d->Tap(IDC_BTN_QUERY));  // the same item: its book (and trades) wait at the server
    Delivered();
    server.setHandler(6100, ForNewItem(defaults.at(6100), true));
    server.setHandler(4140, ForNewItem(defaults.at(4140), true));
    TypeInto(IDC_ITEM_COMBO, "00660");
    Delivered();
  }
  ExpectBox("조회할 자료가 없습니다.");            // the new item's book
  if (home) ExpectBox("조회할 자료가 없습니다.");  // and its trades
  Settled();
  EXPECT_EQ(Text(9903), "SK하이닉스");
  EXPECT_EQ(Levels(board), std::vector<std::string>(Levels(board).size(), ""));
  if (home) {
    EXPECT_EQ(Column(1358, 1), std::vector<std::string>(Grid(1358).size(), ""));
  }
  ClearOwnerLog();
  DoubleTapCell(board.grid, 0, 1, kWidths, board.headerHeight, board.rowHeight);
  EXPECT_EQ(OpenRequests(), std::vector<WPARAM>{});

  // The new item's own book, pushed: its levels, handed over with it.
  ASSERT_EQ(server.trade(kNewItem, 129000, 10), 1);
  ASSERT_TRUE(WaitCell(board.grid, 0, 1, "129,000"));
  if (home) {
    ASSERT_TRUE(WaitCell(1358, 0, 1, "129,000"));
    EXPECT_EQ(Grid(1358)[0][4].text, "10");  // counted from the new item's own quote
  }
  Settled();
  DoubleTapCell(board.grid, 0, 1, kWidths, board.headerHeight, board.rowHeight);
  EXPECT_EQ(OpenRequests(), std::vector<WPARAM>{93001});
  EXPECT_EQ(Registry(u"Price"), "129,000");
  EXPECT_EQ(Registry(u"ItemCd"), "00660");
}

INSTANTIATE_TEST_SUITE_P(Boards, StaleBookTest, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<Board>& info) { return std::string(info.param.name); });

}  // namespace
