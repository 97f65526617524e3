// The item an order names, on every order screen, by every way the item changes and whatever became
// of the new item's quote: the real plug-ins hosted as the main program hosts them, against the
// simulated trading server, driven as a user drives them. After each change the order is confirmed
// and the box must name and price only the item of the code it sends: while the new item's quote
// is held back, refused, short, or late behind the old item's own, the stock screens name no item
// and the ECN sell and buy screens have no price; once the quote has come, the box names and
// prices the new item. Some rows answer the box with OK: the request carries the new code and the
// result box describes the order as it was confirmed.
//
// The futures/options order screens take code and name together from the finder's pick; a code
// typed into their item box has no name of its own.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pick_record.h"
#include "screen_host.h"
#include "vxbase/asked_requests.h"
#include "vxbase/vx_dlg.h"

namespace {

namespace fs = std::filesystem;
using screentest::Utf16;
using screentest::Utf8;

constexpr int kAccount = 1006, kPassword = 1014, kQuantity = 1009, kBox1010 = 1010, kBox1015 = 1015;
constexpr int kConfirm = 9705, kQuery = 8110;
constexpr size_t kLateQuotes = 9;  // the old item's quotes on their way when the item changes

// ---- The screens ---------------------------------------------------------------------------------

enum class Form {
  Order,     // ZR4310, VX4300: password, quantity, price
  EcnOrder,  // ZR4350, ZR4360: password, quantity; the price is the item's quote
  Modify,    // ZR4320: password, original order number, quantity, price
  Cancel,    // ZR4330, ZR4380: password, original order number, quantity
  FoOrder,   // ZR5300, ZR5301: password, quantity, price
  FoModify,  // ZR5302: password, original order number (1015), quantity, price
  FoCancel,  // ZR5303: password, original order number (1010), quantity (1015)
};

struct Screen {
  const char* name;
  Form form;
  uint16_t order;  // the order's transaction
  int nameStatic;  // where the screen shows the item's name beside its code
  size_t codeAt;   // where the order body carries the code
  bool ecn;        // ECN items: the ECN finder, the ECN item picked
};

bool IsFutOpt(const Screen& s) { return s.form >= Form::FoOrder; }
bool PicksAnOrder(const Screen& s) { return s.form == Form::Modify || s.form == Form::Cancel; }

const Screen kScreens[] = {
    {"ZR4310", Form::Order, 2310, 1002, 18, false},    {"VX4300", Form::Order, 2300, 1015, 18, false},
    {"ZR4320", Form::Modify, 2320, 1002, 23, false},   {"ZR4330", Form::Cancel, 2330, 1002, 23, false},
    {"ZR4350", Form::EcnOrder, 4350, 1015, 18, true},  {"ZR4360", Form::EcnOrder, 4360, 1015, 18, true},
    {"ZR4380", Form::Cancel, 4380, 1016, 23, true},    {"ZR5300", Form::FoOrder, 5300, 1002, 18, false},
    {"ZR5301", Form::FoOrder, 5301, 1002, 18, false},  {"ZR5302", Form::FoModify, 5302, 1002, 24, false},
    {"ZR5303", Form::FoCancel, 5303, 1002, 24, false},
};

// The items: the one shown when the screen opens and the one the user changes to. The server
// names the stocks; the futures/options names are the finder's, as the order screens show them
// (the last 10 characters).
struct Item {
  const char* code;
  const char* name;
  const char* price;  // the quote's price as the ECN price edit shows it
};
const Item kStockOld{"05930", "삼성전자", "71,500"};
const Item kStockNew{"00660", "SK하이닉스", "128,500"};
const Item kEcnNew{"35720", "카카오", "51,200"};
const Item kFoOld{"101C3", "00 선물 0703", ""};
const Item kFoNew{"101C6", "00 선물 0706", ""};
const char16_t kFoOldName[] = u"KP200 선물 0703";
const char16_t kFoNewName[] = u"KP200 선물 0706";

const Item& OldItem(const Screen& s) { return IsFutOpt(s) ? kFoOld : kStockOld; }
const Item& NewItem(const Screen& s) { return IsFutOpt(s) ? kFoNew : s.ecn ? kEcnNew : kStockNew; }

// ---- The ways the item changes -----------------------------------------------------------------

enum class Way {
  Typed,           // the new code typed into the item box (9909, 9912)
  HalfTyped,       // three characters typed, the rest after a while
  ComboTyped,      // typed into the recent-codes combo 9901 (stock and ECN)
  ListPick,        // picked from the recent codes of combo 9901
  Finder,          // "?" 9902 (stock, ECN) or 9911 (futures/options)
  FinderIntoEdit,  // "?" 9704 (stock, ECN) or 9913 (futures/options)
  HostQuery,       // the host's query after the current item changed (combo 9901, or the registry's pick)
  AccountChange,   // typed, then another account chosen and the first one again
  PickedOrder,     // the screen opened again on an order picked in the inquiry (modify and cancel)
};
const char* WayName(Way w) {
  switch (w) {
    case Way::Typed: return "Typed";
    case Way::HalfTyped: return "HalfTyped";
    case Way::ComboTyped: return "ComboTyped";
    case Way::ListPick: return "ListPick";
    case Way::Finder: return "Finder";
    case Way::FinderIntoEdit: return "FinderIntoEdit";
    case Way::HostQuery: return "HostQuery";
    case Way::AccountChange: return "AccountChange";
    case Way::PickedOrder: return "PickedOrder";
  }
  return "?";
}
bool Typed(Way w) { return w == Way::Typed || w == Way::HalfTyped || w == Way::AccountChange; }

// ---- What became of the new item's quote ---------------------------------------------------------

enum class Fate {
  Held,     // held back at the server while the order is confirmed, then answered
  Refused,  // the server refuses it
  Short,    // shorter than its record
  Late,     // the old item's quote, asked again and again just before the change, comes after it; then
            // the new one
};
const char* FateName(Fate f) {
  switch (f) {
    case Fate::Held: return "Held";
    case Fate::Refused: return "Refused";
    case Fate::Short: return "Short";
    case Fate::Late: return "Late";
  }
  return "?";
}

struct Case {
  Screen screen;
  Way way;
  Fate fate;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.screen.name << " " << WayName(c.way) << " " << FateName(c.fate);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (const Screen& s : kScreens)
    for (Way w : {Way::Typed, Way::HalfTyped, Way::ComboTyped, Way::ListPick, Way::Finder, Way::FinderIntoEdit,
                  Way::HostQuery, Way::AccountChange, Way::PickedOrder}) {
      if ((w == Way::ListPick || w == Way::ComboTyped) && IsFutOpt(s)) continue;  // their item box is no list
      if (w == Way::PickedOrder && !PicksAnOrder(s)) continue;
      for (Fate f : {Fate::Held, Fate::Refused, Fate::Short, Fate::Late}) out.push_back({s, w, f});
    }
  return out;
}

// ---- The server's quotes, item by item ---------------------------------------------------------

// Decides what the server does with the base quotes (4101, 5555) of each item: answer, hold back,
// refuse or cut short. A held quote keeps its connection's later requests waiting too (the server
// answers them in order), as HeldReplies does, but per item: the old item's quote can be let go
// while the new one's still waits.
class QuoteFates {
 public:
  enum Fate { Answer, Hold, Refuse, Cut };

  void Set(const std::string& code, Fate f) {
    std::lock_guard<std::mutex> l(m_);
    fates_[code] = f;
    cv_.notify_all();
  }
  Fate Get(const std::string& code) {
    std::lock_guard<std::mutex> l(m_);
    return FateOf(code);
  }
  // Lets every held quote go and holds none from now on.
  void ReleaseAll() {
    std::lock_guard<std::mutex> l(m_);
    released_ = true;
    cv_.notify_all();
  }
  // The server's handler of a base quote whose first `codeBytes` bytes name the item.
  static simsrv::Handler Wrap(std::shared_ptr<QuoteFates> self, simsrv::Handler real, size_t codeBytes) {
    return [self, real, codeBytes](simsrv::HandlerContext& ctx, const simsrv::Request& q, simsrv::Reply& r) {
      std::string code(q.body.begin(), q.body.begin() + static_cast<long>(std::min(codeBytes, q.body.size())));
      code.resize(std::strlen(code.c_str()));
      if (codeBytes == 6 && !code.empty()) code.erase(0, 1);  // '0' and the 5-character code
      Fate f;
      {
        std::unique_lock<std::mutex> l(self->m_);
        self->cv_.wait_for(l, std::chrono::seconds(10), [&] { return self->released_ || self->FateOf(code) != Hold; });
        f = self->FateOf(code);
      }
      if (f == Refuse) return r.Error("알림", "종목코드를 확인하세요.");
      real(ctx, q, r);
      if (f == Cut && r.body.size() > 16) r.body.resize(16);
    };
  }

 private:
  Fate FateOf(const std::string& code) {
    auto it = fates_.find(code);
    return it == fates_.end() ? Answer : it->second;
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::map<std::string, Fate> fates_;
  bool released_ = false;
};

// ---- The fixture -------------------------------------------------------------------------------

class OrderItemTest : public screentest::ScreenTestWithParam<Case> {
 protected:
  void SetUp() override {
    ScreenTestWithParam::SetUp();
    if (HasFatalFailure()) return;
    AddDeviceData(DEVICE_DATA_DIR "/Program Files/Quorvan/");
    codes.ReadStockCode();
    codes.ReadECNCode();
    StoreFutOptAccounts({u"1234567803", u"1234567804"});
    StoreFutOptItem({u"1", u"101C3", kFoOldName, u"201C3185", u"C 0703 185.0"});
    // The recent codes: the item shown first, the new item second.
    {
      CPropCE reg;
      ASSERT_TRUE(reg.SetBaseKey(HKEY_LOCAL_MACHINE, u"Software\\Quorvan\\Recent Code"));
      reg.SetValue(u"1", Utf16(kStockOld.code).c_str());
      reg.SetValue(u"2", Utf16(NewItem(S()).code).c_str());
    }
    const auto builtIn = simsrv::DefaultHandlers();
    server.setHandler(TR_STOCK_BASE, QuoteFates::Wrap(fates_, builtIn.at(TR_STOCK_BASE), 6));
    server.setHandler(TR_FUTOPT_BASE, QuoteFates::Wrap(fates_, builtIn.at(TR_FUTOPT_BASE), 8));
    accountCombo_ = kAccount;
    baseCode = IsFutOpt(S()) ? TR_FUTOPT_BASE : TR_STOCK_BASE;
    nameStatic = 9903;
  }
  void TearDown() override {
    fates_->ReleaseAll();  // no handler left waiting when the server stops
    ScreenTestWithParam::TearDown();
  }

  const Screen& S() const { return GetParam().screen; }
  const Item& New() const { return NewItem(S()); }
  const Item& Old() const { return OldItem(S()); }
  int CodeBox() const { return IsFutOpt(S()) ? 9912 : IDC_ITEM_EDIT; }
  uint16_t QuoteCode() const { return IsFutOpt(S()) ? TR_FUTOPT_BASE : TR_STOCK_BASE; }

  // The name the order should carry beside the new code: the stock screens' only once the new
  // item's quote has come; the futures/options screens' with the pick that brought the code, never
  // for a typed one.
  std::string ExpectedName(bool quoteCame) const {
    if (IsFutOpt(S())) return Typed(GetParam().way) ? "" : New().name;
    return quoteCame ? New().name : "";
  }

  // An open order of the new item for the modify and cancel screens to name.
  void PlaceTarget() {
    if (S().form == Form::Modify || S().form == Form::Cancel) {
      m_target = Place("1234567801", std::string("0") + New().code, true, '1', 10, S().ecn ? 51000 : 128000, S().ecn);
    } else if (S().form == Form::FoModify || S().form == Form::FoCancel) {
      simsrv::OrderResult r = server.withMarket([&](simsrv::Market& m) {
        return m.PlaceFutOptOrder("1234567803", std::string(New().code) + "000", true, '1', 5, 18800);
      });
      ASSERT_TRUE(r.ok) << r.message;
      m_target = r.number;
    }
  }

  void OpenScreen() {
    ASSERT_NO_FATAL_FAILURE(Open(S().name));
    ASSERT_TRUE(WaitFor([&] { return Text(S().nameStatic) == Old().name; })) << Text(S().nameStatic);
    if (S().form == Form::EcnOrder) {
      ASSERT_TRUE(WaitFor([&] { return Text(kBox1010) == Old().price; })) << Text(kBox1010);
    }
    Settled();
  }

  // The pick in the finder the button opened: the code typed into its box (stock and ECN
  // finders), or the second futures row.
  void PickInFinder() {
    if (IsFutOpt(S())) {
      ASSERT_TRUE(d->TapCell(1101, 1, 0));
      ASSERT_TRUE(d->Tap(IDOK));
      return;
    }
    ASSERT_TRUE(d->Type(1003, New().code));
    ASSERT_TRUE(d->Tap(1001));  // "종목선택"
  }

  // The user changes the item.
  void ChangeItem() {
    const std::string code = New().code;
    switch (GetParam().way) {
      case Way::Typed: TypeInto(CodeBox(), code); break;
      case Way::HalfTyped:
        TypeInto(CodeBox(), code.substr(0, 3));
        EXPECT_EQ(Text(CodeBox()), code.substr(0, 3));
        ASSERT_TRUE(d->Type(CodeBox(), code.substr(3)));
        break;
      case Way::ComboTyped:
        SetText(IDC_ITEM_COMBO, "");
        ASSERT_TRUE(d->Type(IDC_ITEM_COMBO, code));
        break;
      case Way::ListPick: ASSERT_TRUE(d->Pick(IDC_ITEM_COMBO, 1)); break;
      case Way::Finder:
        ASSERT_TRUE(d->Tap(IsFutOpt(S()) ? IDC_BTN_FO_FINDER : IDC_BTN_FINDER));
        ASSERT_NO_FATAL_FAILURE(PickInFinder());
        break;
      case Way::FinderIntoEdit:
        ASSERT_TRUE(d->Tap(IsFutOpt(S()) ? IDC_BTN_FO_FINDER2 : 9704));
        ASSERT_NO_FATAL_FAILURE(PickInFinder());
        break;
      case Way::HostQuery:
        if (IsFutOpt(S()))
          StoreFutOptItem({u"1", Utf16(code).c_str(), kFoNewName, u"201C3185", u"C 0703 185.0"});
        else
          SetText(IDC_ITEM_COMBO, code);
        d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
        break;
      case Way::AccountChange: {
        // The accounts change while the new item's quote is on its way; then it meets its fate.
        const QuoteFates::Fate fate = fates_->Get(code);
        fates_->Set(code, QuoteFates::Hold);
        TypeInto(CodeBox(), code);
        ASSERT_TRUE(d->Pick(kAccount, 1));
        ASSERT_TRUE(d->Pick(kAccount, 0));
        fates_->Set(code, fate);
        break;
      }
      case Way::PickedOrder: {
        vxpick::Record r;
        vxpick::BuildRecord(r, code, m_target, "128,000", "10");
        const char* file = S().ecn                    ? vxpick::kEcnCancelFile
                           : S().form == Form::Modify ? vxpick::kModifyFile
                                                      : vxpick::kCancelFile;
        std::string host = HostFile(file);
        fs::create_directories(fs::path(host).parent_path());
        fs::permissions(fs::path(host).parent_path(), fs::perms::owner_all);
        std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(r), sizeof r);
        // The inquiry opens the screen anew; its quote is the fate's to decide, so nothing is
        // waited for here.
        const uint16_t base = baseCode;
        const int name = nameStatic;
        baseCode = 0;
        nameStatic = 0;
        ASSERT_NO_FATAL_FAILURE(Open(S().name));
        baseCode = base;
        nameStatic = name;
        break;
      }
    }
    ASSERT_EQ(Text(CodeBox()), code);
  }

  // Until every request the screen sent has been answered and handled, answering the box each
  // refused or short quote brings (`report`). A box holds the replies behind it, so the keep-alive
  // probe of Settled() cannot pass it: the process's record of requests tells when all are in.
  void SettleAnswering(const std::string& report) {
    for (int boxes = 0; boxes < 8; ++boxes) {
      plat::win::MessageBoxInfo b;
      bool box = false;
      ASSERT_TRUE(WaitFor([&] {
        box = plat::win::PendingMessageBox(&b);
        if (box) return true;
        int waiting = -1;
        d->Ui([&] { waiting = CAskedRequests::Shared().Waiting(); });
        return waiting == 0 && static_cast<size_t>(thread->Received()) >= server.packetsSent();
      })) << "the quotes were not answered";
      if (!box) {
        Settled();
        return;
      }
      EXPECT_EQ(Utf8(b.text), report);
      Answer(b, IDOK);
    }
    ADD_FAILURE() << "boxes keep coming";
  }

  // Waits until the server has answered the `count` quotes asked for `code` after `mark`, then
  // until the screen has handled what the server sent.
  void DeliveredQuotesOf(const std::string& code, size_t count, size_t mark) {
    EXPECT_TRUE(WaitFor([&] {
      size_t answered = 0;
      for (const auto& e : server.requests(QuoteCode(), mark))
        if (std::string(e.plain.begin(), e.plain.end()).find(code) != std::string::npos) ++answered;
      return answered == count;
    })) << "the quotes of "
        << code << " were not answered";
    Delivered();
  }

  // Fills what the order needs besides its item.
  void FillOrder() {
    TypeInto(kPassword, "0000");
    switch (S().form) {
      case Form::Order:
        TypeInto(kQuantity, "1");
        TypeInto(kBox1010, "1000");
        break;
      case Form::EcnOrder: TypeInto(kQuantity, "1"); break;
      case Form::Modify:
        TypeInto(kBox1015, m_target);
        TypeInto(kQuantity, "1");
        TypeInto(kBox1010, "1000");
        break;
      case Form::Cancel:
        TypeInto(kBox1015, m_target);
        TypeInto(kQuantity, "1");
        break;
      case Form::FoOrder:
        TypeInto(kQuantity, "1");
        TypeInto(kBox1010, "188.00");
        break;
      case Form::FoModify:
        TypeInto(kBox1015, m_target);
        TypeInto(kQuantity, "1");
        TypeInto(kBox1010, "188.00");
        break;
      case Form::FoCancel:
        TypeInto(kBox1010, m_target);
        TypeInto(kBox1015, "1");
        break;
    }
  }

  // A line's value in a box: the text after `label` up to the end of its line; "<none>" without it.
  static std::string Line(const std::string& box, const std::string& label) {
    size_t at = box.find(label);
    if (at == std::string::npos) return "<none>";
    at += label.size();
    return box.substr(at, box.find('\n', at) - at);
  }

  // Taps 확인 with the order filled and returns the confirmation's text, answered with `answer`.
  // Without the item's quote the ECN sell and buy screens have no price: the order is refused
  // for it, and goes on with a price the user types.
  std::string Confirm(int answer, bool quoteCame) {
    FillOrder();
    if (HasFatalFailure()) return {};
    if (S().form == Form::EcnOrder) {
      EXPECT_EQ(Text(kBox1010), quoteCame ? New().price : "");
      if (!quoteCame) {
        EXPECT_TRUE(d->Tap(kConfirm));
        ExpectBox("주문가격을 입력하세요");
        TypeInto(kBox1010, "50000");
      }
    }
    EXPECT_TRUE(d->Tap(kConfirm));
    std::string caption;
    std::string box = TakeBox(answer, &caption);
    EXPECT_NE(caption.find("확인"), std::string::npos) << caption << ": " << box;
    return box;
  }

  // The order the confirmation was answered OK for: its body carries the new code, and its result
  // box names what the confirmation named.
  void ExpectSentAndResult(size_t mark, const std::string& name) {
    simsrv::LogEntry e;
    ASSERT_TRUE(server.waitForRequest(S().order, 5000, &e, mark));
    ASSERT_TRUE(e.deciphered);
    const std::string code = IsFutOpt(S()) ? std::string(New().code) + "   " : std::string("0") + New().code;
    ASSERT_GE(e.plain.size(), S().codeAt + code.size());
    EXPECT_EQ(std::string(e.plain.begin() + static_cast<long>(S().codeAt),
                          e.plain.begin() + static_cast<long>(S().codeAt + code.size())),
              code);
    std::string caption;
    std::string result = TakeBox(IDOK, &caption);
    EXPECT_NE(caption.find("결과"), std::string::npos) << caption << ": " << result;
    if (!IsFutOpt(S())) {
      EXPECT_EQ(Line(result, "종목코드: "), New().code) << result;
    }
    EXPECT_EQ(Line(result, "종 목  명: "), name) << result;
  }

  std::shared_ptr<QuoteFates> fates_ = std::make_shared<QuoteFates>();
  std::string m_target = "1";
};

TEST_P(OrderItemTest, TheOrderNamesAndPricesOnlyTheItemOfItsCode) {
  const Case& c = GetParam();
  const std::string oldCode = Old().code, newCode = New().code;
  ASSERT_NO_FATAL_FAILURE(PlaceTarget());
  ASSERT_NO_FATAL_FAILURE(OpenScreen());

  // The new item's quote meets its fate; "late": the old item's quote, asked again nine times
  // (more quotes than any bound would keep), is still on its way when the item changes, and comes
  // before the new one's.
  size_t mark = server.logSize();
  switch (c.fate) {
    case Fate::Held: fates_->Set(newCode, QuoteFates::Hold); break;
    case Fate::Refused: fates_->Set(newCode, QuoteFates::Refuse); break;
    case Fate::Short: fates_->Set(newCode, QuoteFates::Cut); break;
    case Fate::Late:
      fates_->Set(oldCode, QuoteFates::Hold);
      fates_->Set(newCode, QuoteFates::Hold);
      for (size_t i = 0; i < kLateQuotes; ++i) {
        ASSERT_TRUE(d->Tap(kQuery));
      }
      break;
  }
  ASSERT_NO_FATAL_FAILURE(ChangeItem());
  switch (c.fate) {
    case Fate::Held: Delivered(); break;
    case Fate::Refused:
      // The futures/options screens' typed code asks for nothing.
      SettleAnswering("종목코드를 확인하세요.");
      break;
    case Fate::Short: SettleAnswering("ERROR : 수신 데이터 길이 오류 (" + std::to_string(QuoteCode()) + ")"); break;
    case Fate::Late:
      fates_->Set(oldCode, QuoteFates::Answer);
      DeliveredQuotesOf(oldCode, kLateQuotes, mark);
      break;
  }

  // Without the new item's quote: no name of another item, no price of another item.
  EXPECT_EQ(Text(CodeBox()), newCode);
  EXPECT_EQ(Text(S().nameStatic), ExpectedName(false));
  if (!IsFutOpt(S())) {
    EXPECT_EQ(Text(9903), "");
    EXPECT_EQ(Text(3001), "") << "the strip's price of the item before";
  }
  // An order confirmed now: OK once, when the code was typed and the quote is held.
  const bool okWithheld = c.fate == Fate::Held && c.way == Way::Typed;
  size_t sent = server.logSize();
  std::string box = Confirm(okWithheld ? IDOK : IDCANCEL, false);
  EXPECT_EQ(Line(box, "종목코드: "), newCode) << box;
  EXPECT_EQ(Line(box, "종 목  명: "), ExpectedName(false)) << box;
  if (S().form == Form::EcnOrder) {
    EXPECT_EQ(Line(box, "주문단가: "), "50,000 원") << box;
  }

  if (c.fate == Fate::Refused || c.fate == Fate::Short) {
    // The new item's name never comes: the screen stays without one.
    Settled();
    EXPECT_EQ(Text(S().nameStatic), ExpectedName(false));
    EXPECT_TRUE(NoBox());
    return;
  }

  // The new item's quote comes: its name and price, and only they, are shown and confirmed.
  fates_->Set(newCode, QuoteFates::Answer);
  if (okWithheld) {
    ASSERT_NO_FATAL_FAILURE(ExpectSentAndResult(sent, ExpectedName(false)));
    // The result emptied the form; the ECN screens take the price from the quote again.
    if (S().form == Form::EcnOrder) {
      ASSERT_TRUE(d->Tap(kQuery));
    }
  }
  Settled();
  EXPECT_EQ(Text(S().nameStatic), ExpectedName(true));
  if (!IsFutOpt(S())) {
    EXPECT_EQ(Text(9903), New().name);
    EXPECT_FALSE(Text(3001).empty()) << "the strip's price of the new item";
  }
  const bool okArrived = c.fate == Fate::Late;
  sent = server.logSize();
  box = Confirm(okArrived ? IDOK : IDCANCEL, true);
  EXPECT_EQ(Line(box, "종목코드: "), newCode) << box;
  EXPECT_EQ(Line(box, "종 목  명: "), ExpectedName(true)) << box;
  if (S().form == Form::EcnOrder) {
    EXPECT_EQ(Line(box, "주문단가: "), std::string(New().price) + " 원") << box;
  }
  if (okArrived) {
    ASSERT_NO_FATAL_FAILURE(ExpectSentAndResult(sent, ExpectedName(true)));
  }
  EXPECT_TRUE(NoBox());
}

INSTANTIATE_TEST_SUITE_P(EveryOrderScreen, OrderItemTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.screen.name) + "_" + WayName(i.param.way) + "_" +
                                  FateName(i.param.fate);
                         });

}  // namespace
