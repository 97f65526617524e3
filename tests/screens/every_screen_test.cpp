// What the screens share, driven on every built screen as the main program hosts it against the
// simulated trading server: each "?" finder button opens its finder and the pick becomes the
// screen's item, asked for as the screen asks on a query; every owner-drawn button shows a face
// or its caption; the keypad types only into the boxes a user fills; the futures/options order
// screens put the focus on the password after a query, the buy and account screens leave it.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "every_screen.h"

namespace {

using namespace everyscreen;
using screentest::Utf16;

enum class Finder {
  Stock,      // the stock finder: its pick becomes the item and the screen queries again
  StockEdit,  // the stock finder for edit 9909: the pick goes into the edit, whose chain asks for it
  Ecn,        // the ECN finder: as Stock, from the ECN items
  Futures,    // the futures/options finder, a futures pick
  Options,    // the futures/options finder, an option pick
};

struct FinderCase {
  const char* screen;
  int button;
  Finder finder;
  int shows;  // the control that shows the picked code
};

// The picks: a stock of the first market in the finder's "하" group, and an item the ECN trades,
// of the second market in its "다" group.
struct StockPick {
  int group;
  int market;  // 0: the market the finder opens on
  const char* name;
  const char* code;
};
constexpr StockPick kStockPick{9325, 0, "하이닉스", "00660"};
constexpr StockPick kEcnPick{9314, 1006, "다음", "35720"};
constexpr int kFoCode = 9910;           // the futures/options screens' item code
constexpr int kFoOrderCode = 9912;      // the order screens' item code of the order
const char kFuturesCode[] = "101C6";    // the finder's second futures row
const char kOptionCode[] = "301C3165";  // the put of the third strike of the first month

std::vector<FinderCase> FinderCases() {
  std::vector<FinderCase> cases;
  // Every stock screen's item row has the "?" 9902 beside the item-code combo.
  for (const char* s : {"VX0521", "VX2001", "VX4110", "VX4140", "VX4180", "VX4190", "VX4230", "VX4240", "VX4250",
                        "VX4600", "VX4610", "VX4620", "VX4630", "ZR4105", "ZR4130", "ZR4150", "ZR4200", "ZR4210",
                        "ZR4220", "ZR4340", "ZR4400", "ZR4410", "ZR4430", "ZR4440", "ZR4460", "ZR5002"})
    cases.push_back({s, IDC_BTN_FINDER, Finder::Stock, IDC_ITEM_COMBO});
  // The ECN screens find ECN items.
  for (const char* s : {"ZR4160", "ZR4170"}) cases.push_back({s, IDC_BTN_FINDER, Finder::Ecn, IDC_ITEM_COMBO});
  // The order screens have a second "?" (9704) beside the item-code edit 9909.
  for (const char* s : {"VX4300", "ZR4310", "ZR4320", "ZR4330"}) {
    cases.push_back({s, IDC_BTN_FINDER, Finder::Stock, IDC_ITEM_COMBO});
    cases.push_back({s, 9704, Finder::StockEdit, IDC_ITEM_EDIT});
  }
  for (const char* s : {"ZR4350", "ZR4360", "ZR4380"}) {
    cases.push_back({s, IDC_BTN_FINDER, Finder::Ecn, IDC_ITEM_COMBO});
    cases.push_back({s, 9704, Finder::Ecn, IDC_ITEM_EDIT});
  }
  // Futures/options: 9911 beside the strip's code 9910; the order screens' 9913 beside 9912.
  for (const char* s : {"ZR5100", "ZR5101", "ZR5102", "ZR5103", "ZR5104", "ZR5304", "ZR5400", "ZR5401", "ZR5500"})
    cases.push_back({s, IDC_BTN_FO_FINDER, Finder::Futures, kFoCode});
  for (const char* s : {"ZR5150", "ZR5151", "ZR5152", "ZR5153", "ZR5154", "ZR5155"})
    cases.push_back({s, IDC_BTN_FO_FINDER, Finder::Options, kFoCode});
  for (const char* s : {"ZR5300", "ZR5301", "ZR5302", "ZR5303"}) {
    cases.push_back({s, IDC_BTN_FO_FINDER, Finder::Futures, kFoCode});
    cases.push_back({s, IDC_BTN_FO_FINDER2, Finder::Futures, kFoOrderCode});
  }
  return cases;
}

// ---- The finder buttons --------------------------------------------------------------------------

class FinderButtonTest : public SampleDeviceTest<FinderCase> {
 protected:
  // The user's pick in the open finder.
  void PickInFinder(Finder f) {
    if (f == Finder::Futures) {
      ASSERT_TRUE(d->TapCell(1101, 1, 0));
      ASSERT_TRUE(d->Tap(IDOK));
      return;
    }
    if (f == Finder::Options) {
      ASSERT_TRUE(d->TapCell(1102, 2, 2));
      ASSERT_TRUE(d->Tap(IDOK));
      return;
    }
    const StockPick& p = f == Finder::Ecn ? kEcnPick : kStockPick;
    ASSERT_TRUE(d->Tap(p.group));
    if (p.market) {
      ASSERT_TRUE(d->Tap(p.market));
    }
    int row = -1;
    auto tree = d->Do("tree 1000");
    ASSERT_TRUE(tree.ok) << tree.error;
    for (const std::string& line : tree.lines)
      if (line.find("\"" + std::string(p.name) + "\"") != std::string::npos) std::sscanf(line.c_str(), " row %d", &row);
    // The stock finder does not list the ECN pick's market group as the ECN finder does, and the
    // other way round: finding the row says which finder is up.
    ASSERT_GE(row, 0) << d->Tree();
    ASSERT_TRUE(d->Pick(1000, row));
    ASSERT_TRUE(d->Tap(1001));  // "종목선택"
  }
};

// Every "?" of every screen opens the finder of the screen's kind; the pick shows where the
// screen keeps its item and goes out on the wire: the finders that query run the screen's query
// for the picked item, the edit's finder the edit's own request.
TEST_P(FinderButtonTest, OpensItsFinderAndThePickIsAskedFor) {
  const FinderCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, c.screen));
  const bool fo = c.finder == Finder::Futures || c.finder == Finder::Options;
  const std::string code = c.finder == Finder::Futures   ? kFuturesCode
                           : c.finder == Finder::Options ? kOptionCode
                           : c.finder == Finder::Ecn     ? kEcnPick.code
                                                         : kStockPick.code;
  ASSERT_NE(Text(c.shows), code);
  size_t mark = server.logSize();
  ASSERT_TRUE(d->Tap(c.button));
  // The finder of the screen's kind is up: the stock and ECN finders' list, the futures/options
  // finder's grids.
  ASSERT_TRUE(d->Do("tree " + std::to_string(fo ? 1101 : 1000)).ok) << "no finder: " << d->Tree();
  ASSERT_NO_FATAL_FAILURE(PickInFinder(c.finder));
  ASSERT_TRUE(WaitFor([&] { return Text(c.shows) == code; })) << Text(c.shows);
  Settled();
  // The picked item's quote went out.
  bool asked = false;
  for (const auto& e : server.requests(fo ? 5555 : 4101, mark)) {
    std::string body(e.plain.begin(), e.plain.end());
    asked = asked || body.rfind(fo ? code : "0" + code, 0) == 0;
  }
  EXPECT_TRUE(asked) << "the pick's quote was not asked for";
  if (c.finder != Finder::StockEdit) {
    // The pick runs the screen's query: it sent all the host's query of the screen sends for that
    // item (an order screen's query asks for nothing when its edit already holds the item).
    std::set<uint16_t> pick = CodesSince(*this, mark);
    size_t again = server.logSize();
    d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
    std::set<uint16_t> query = CodesSince(*this, again);
    EXPECT_TRUE(std::includes(pick.begin(), pick.end(), query.begin(), query.end()))
        << "query " << ::testing::PrintToString(query) << ", pick " << ::testing::PrintToString(pick);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFinderButton, FinderButtonTest, ::testing::ValuesIn(FinderCases()),
                         [](const ::testing::TestParamInfo<FinderCase>& i) {
                           return std::string(i.param.screen) + "_" + std::to_string(i.param.button);
                         });

// ---- Button faces ------------------------------------------------------------------------------

class ButtonFaceTest : public SampleDeviceTest<const char*> {};

// A user can read every owner-drawn button: on the screen as shown, each has its face (whose frame
// is not white) or its caption drawn inside it; none is a white square.
TEST_P(ButtonFaceTest, EveryOwnerDrawnButtonShowsAFaceOrItsCaption) {
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, GetParam()));
  struct Drawn {
    int id;
    RECT r;
  };
  std::vector<Drawn> buttons;
  d->Ui([&] {
    for (HWND w = GetWindow(dlg, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      WCHAR cls[16] = {};
      GetClassName(w, cls, 16);
      if (CString(cls).CompareNoCase(u"BUTTON") != 0 || !IsWindowVisible(w)) continue;
      if ((GetWindowLong(w, GWL_STYLE) & 0x0F) != BS_OWNERDRAW) continue;
      RECT r{};
      GetWindowRect(w, &r);
      buttons.push_back({GetDlgCtrlID(w), r});
    }
  });
  ASSERT_FALSE(buttons.empty());
  for (const Drawn& b : buttons) {
    SCOPED_TRACE(b.id);
    auto px = d->Do("pixel " + std::to_string(b.r.left) + " " + std::to_string(b.r.top));
    ASSERT_TRUE(px.ok) << px.error;
    auto text = d->Do("screen-text " + std::to_string(b.r.left) + " " + std::to_string(b.r.top) + " " +
                      std::to_string(b.r.right) + " " + std::to_string(b.r.bottom));
    ASSERT_TRUE(text.ok) << text.error;
    const bool face = px.Text().find("0xFFFFFF") == std::string::npos;
    EXPECT_TRUE(face || !text.lines.empty()) << "a blank button at " << b.r.left << "," << b.r.top;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ButtonFaceTest, ::testing::ValuesIn(kAllScreens),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

// ---- The keypad's boxes --------------------------------------------------------------------------

struct KeypadCase {
  const char* screen;
  int edit;
  bool takesKeys;     // a box the user fills
  const char* shown;  // a value the screen shows there before the tap ("": what the screen put)
};

const KeypadCase kKeypadCases[] = {
    // Shown values: the futures/options item codes, the transfer's withdrawable amount and the
    // receiver's name.
    {"ZR5500", kFoCode, false, ""},
    {"ZR5100", kFoCode, false, ""},
    {"ZR5101", kFoCode, false, ""},
    {"ZR5102", kFoCode, false, ""},
    {"ZR5103", kFoCode, false, ""},
    {"ZR5104", kFoCode, false, ""},
    {"ZR5150", kFoCode, false, ""},
    {"ZR5151", kFoCode, false, ""},
    {"ZR5152", kFoCode, false, ""},
    {"ZR5153", kFoCode, false, ""},
    {"ZR5154", kFoCode, false, ""},
    {"ZR5155", kFoCode, false, ""},
    {"ZR5301", kFoCode, false, ""},
    {"ZR5304", kFoCode, false, ""},
    {"ZR4430", 1005, false, "1,000,000"},
    {"ZR4430", 1008, false, "홍길동"},
    // Boxes the user fills: the transfer amount, the futures/options quantity, original order
    // number and password, the news search code.
    {"ZR4430", 1004, true, ""},
    {"ZR5301", 1009, true, ""},
    {"ZR5302", 1015, true, ""},
    {"ZR5400", 1002, true, ""},
    {"VX4620", IDC_ITEM_EDIT, true, ""},
};

class KeypadTest : public SampleDeviceTest<KeypadCase> {};

// A tap on a box and a key: a box the user fills takes the key in place of its text; a shown value
// keeps its text, and "조회" still asks for the screen's item.
TEST_P(KeypadTest, TheKeypadTypesOnlyIntoTheBoxesAUserFills) {
  const KeypadCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, c.screen));
  if (*c.shown) SetText(c.edit, c.shown);
  const std::string before = Text(c.edit);
  ASSERT_TRUE(d->Tap(c.edit));
  ASSERT_TRUE(d->Tap(IDC_KEY_1 + 4));  // "5"
  Settled();
  EXPECT_EQ(Text(c.edit), c.takesKeys ? "5" : before);
  if (c.takesKeys) return;
  size_t mark = server.logSize();
  ASSERT_TRUE(d->Tap(IDC_BTN_QUERY));
  EXPECT_FALSE(NoneSince(IsFutOpt(c.screen) ? 5555 : 4101, mark));
}

INSTANTIATE_TEST_SUITE_P(EveryBox, KeypadTest, ::testing::ValuesIn(kKeypadCases),
                         [](const ::testing::TestParamInfo<KeypadCase>& i) {
                           return std::string(i.param.screen) + "_" + std::to_string(i.param.edit);
                         });

// ---- A closed box keeps its text ----------------------------------------------------------------

struct ClosedBoxCase {
  const char* screen;
  int edit;   // the box the user tapped
  int combo;  // the choice that closes it
  int index;
};

const ClosedBoxCase kClosedBoxCases[] = {
    {"ZR4310", 1010, 1008, 1},                             // the price under "시장가"
    {"VX4300", 1010, 1008, 1}, {"ZR4320", 1009, 1008, 1},  // the quantity under "2.잔량"
    {"ZR4320", 1010, 1016, 1},                             // the price under "시장가"
    {"ZR4330", 1009, 1008, 1}, {"ZR4380", 1009, 1008, 1},
    {"ZR5300", 1010, 1008, 1},  // the futures/options price under "2 시장가"
    {"ZR5301", 1010, 1008, 1}, {"ZR5302", 1010, 1008, 1},
};

class ClosedBoxTest : public SampleDeviceTest<ClosedBoxCase> {};

// The user taps a box, then a choice closes it (it shows "0"): a key of the keypad leaves it as it
// is, since the user can neither see the key typed nor reach the box to type again.
TEST_P(ClosedBoxTest, AKeyLeavesAClosedBoxItsText) {
  const ClosedBoxCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, c.screen));
  ASSERT_TRUE(d->Tap(c.edit));
  ASSERT_TRUE(d->Pick(c.combo, c.index));
  ASSERT_FALSE(Enabled(c.edit));
  const std::string shown = Text(c.edit);
  ASSERT_EQ(shown, "0");
  ASSERT_TRUE(d->Tap(IDC_KEY_1 + 4));  // "5"
  Settled();
  EXPECT_EQ(Text(c.edit), shown);
}

INSTANTIATE_TEST_SUITE_P(EveryClosedBox, ClosedBoxTest, ::testing::ValuesIn(kClosedBoxCases),
                         [](const ::testing::TestParamInfo<ClosedBoxCase>& i) {
                           return std::string(i.param.screen) + "_" + std::to_string(i.param.edit);
                         });

// ---- The futures/options password after a query ---------------------------------------------------

struct FocusCase {
  const char* screen;
  int password;
  bool toPassword;  // the query puts the focus on the password
};

const FocusCase kFocusCases[] = {{"ZR5300", 1014, true}, {"ZR5301", 1014, false}, {"ZR5302", 1014, true},
                                 {"ZR5303", 1014, true}, {"ZR5304", 1014, false}, {"ZR5401", 1014, false},
                                 {"ZR5400", 1002, false}};

class PasswordFocusTest : public SampleDeviceTest<FocusCase> {};

// After a finder pick (the screen's query) the sell, modify and cancel screens put the focus on the
// password; the buy and account screens leave it where the user had it.
TEST_P(PasswordFocusTest, AQueryMovesTheFocusToThePasswordOnlyOnTheSellModifyAndCancelScreens) {
  const FocusCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(*this, c.screen));
  ASSERT_TRUE(d->Tap(IDC_BTN_FO_FINDER));  // the tap gives the button the focus
  ASSERT_TRUE(d->TapCell(1101, 1, 0));
  ASSERT_TRUE(d->Tap(IDOK));
  ASSERT_TRUE(WaitFor([&] { return Text(kFoCode) == kFuturesCode; }));
  Settled();
  EXPECT_EQ(Focus(), c.toPassword ? c.password : IDC_BTN_FO_FINDER);
}

INSTANTIATE_TEST_SUITE_P(FutOptOrdersAndAccounts, PasswordFocusTest, ::testing::ValuesIn(kFocusCases),
                         [](const ::testing::TestParamInfo<FocusCase>& i) { return std::string(i.param.screen); });

}  // namespace
