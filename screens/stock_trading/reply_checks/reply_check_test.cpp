// Replies that are not what their layout says, or too long to be held, on the order, transfer,
// inquiry and balance screens: the simulated server answers the screen's request with 0xFF bytes
// (status "00", the reply's own length, enciphered as usual) or with a packet of 4,097 bytes.
// Each screen reports a reception error and shows nothing of it as a result; an order or a
// transfer also tells the user that its outcome is unknown and where to look it up. Then the order
// screens of each family (stock, ECN, futures/options) with a reply lost to a new connection, a
// refusal without the server's words and a reply that cannot be deciphered: each is told, and the
// next order's result is its own.
#include <functional>

#include "screen_host.h"

namespace {

using namespace screentest;

const std::string kOrderAdvice =
    "\n주문 처리결과를 수신하지 못했습니다.\n주문체결조회에서 주문 처리 여부를 확인하시기 바랍니다.";
const std::string kTransferAdvice =
    "\n이체 처리결과를 수신하지 못했습니다.\n이체신청조회에서 이체 처리 여부를 확인하시기 바랍니다.";

class ReplyCheckTest;

struct Screen {
  const char* name;
  const char* plugin;
  uint16_t code;
  // Drives the screen until its request of `code` has left (and any confirmation is answered).
  std::function<void(ReplyCheckTest&)> ask;
  // Checks that nothing of the reply is shown.
  std::function<void(ReplyCheckTest&)> nothingShown;
  const std::string* advice;  // order or transfer: what the box adds
};

class ReplyCheckTest : public ScreenTestWithParam<std::tuple<Screen, simsrv::FaultKind>> {
 public:
  void OpenScreen(const Screen& s) { ASSERT_NO_FATAL_FAILURE(Open(std::string(s.name))); }
  void Tap(int id) { ASSERT_TRUE(d->Tap(id)); }
  // Every cell of the grid is empty (rows the screen keeps empty may be there).
  void GridEmpty(int id) {
    for (const auto& row : Grid(id))
      for (const Cell& c : row) EXPECT_EQ(c.text, "") << "grid " << id;
  }
};

// Types the password and taps the screen's send button.
std::function<void(ReplyCheckTest&)> PasswordAndTap(int password, int button) {
  return [=](ReplyCheckTest& t) {
    t.TypeInto(password, "0000");
    t.Tap(button);
  };
}
std::function<void(ReplyCheckTest&)> GridEmpty(int grid) {
  return [=](ReplyCheckTest& t) { t.GridEmpty(grid); };
}

const Screen kScreens[] = {
    {"ZR4310", ZR4310_PLUGIN, 2310,
     [](ReplyCheckTest& t) {
       t.TypeInto(1014, "0000");
       t.TypeInto(1009, "10");
       t.TypeInto(1010, "70000");
       t.Tap(9705);
       std::string caption;
       EXPECT_NE(t.TakeBox(IDOK, &caption).find("주문수량: 10 주"), std::string::npos);
       EXPECT_EQ(caption, "주문 확인");
     },
     [](ReplyCheckTest& t) { EXPECT_EQ(t.Text(1009), "10") << "the order's fields stay"; }, &kOrderAdvice},
    {"ZR4320", ZR4320_PLUGIN, 2320,
     [](ReplyCheckTest& t) {
       std::string number = t.Place("1234567801", "005930", true, '1', 10, 70000);
       t.TypeInto(1014, "0000");
       t.TypeInto(1015, number);
       t.TypeInto(1009, "5");
       t.TypeInto(1010, "69000");
       t.Tap(9705);
       EXPECT_NE(t.TakeBox().find("정정구분"), std::string::npos);
     },
     [](ReplyCheckTest& t) { EXPECT_EQ(t.Text(1009), "5"); }, &kOrderAdvice},
    {"ZR4340", ZR4340_PLUGIN, 4340,
     [](ReplyCheckTest& t) {
       t.Place("1234567801", "005930", true, '1', 10, 70000);
       t.TypeInto(1004, "0000");
       t.Tap(9813);
     },
     GridEmpty(4340), nullptr},
    {"ZR4400", ZR4400_PLUGIN, 4401, PasswordAndTap(1007, 9813), GridEmpty(4400), nullptr},
    {"ZR4460", ZR4460_PLUGIN, 4450, PasswordAndTap(1007, 9813), GridEmpty(4460), nullptr},
    {"ZR4440", ZR4440_PLUGIN, 4440, PasswordAndTap(1007, 9813), GridEmpty(4440), nullptr},
    {"ZR4430", ZR4430_PLUGIN, 2420, PasswordAndTap(1003, 9815),
     [](ReplyCheckTest& t) {
       EXPECT_EQ(t.Text(1006), "");
       EXPECT_EQ(t.Text(1007), "");
     },
     nullptr},
    {"ZR4430", ZR4430_PLUGIN, 2425,
     [](ReplyCheckTest& t) {
       t.TypeInto(1003, "0000");
       t.Tap(9815);
       ASSERT_TRUE(t.WaitFor([&] { return t.Text(1006) == "국민은행"; }));
       t.TypeInto(1004, "10000");
       t.Tap(9828);
       ASSERT_TRUE(t.WaitFor([&] { return t.Text(1008) == "홍길동"; }));
       t.Tap(9814);
       std::string caption;
       t.TakeBox(IDOK, &caption);
       EXPECT_EQ(caption, "이체전송확인");
     },
     [](ReplyCheckTest&) {}, &kTransferAdvice},
};

TEST_P(ReplyCheckTest, ReplyIsReportedNeverShown) {
  const Screen& s = std::get<0>(GetParam());
  const simsrv::FaultKind fault = std::get<1>(GetParam());
  ASSERT_NO_FATAL_FAILURE(OpenScreen(s));
  server.setFault({fault, s.code, 0, 1});
  size_t mark = server.logSize();
  ASSERT_NO_FATAL_FAILURE(s.ask(*this));
  ASSERT_TRUE(server.waitForRequest(s.code, 3000, nullptr, mark));
  std::string caption;
  std::string text = TakeBox(IDOK, &caption);
  std::string reason = fault == simsrv::FaultKind::FillFF ? "형식" : "길이";
  EXPECT_EQ(text, "ERROR : 수신 데이터 " + reason + " 오류 (" + std::to_string(s.code) + ")" +
                      (s.advice ? *s.advice : std::string()));
  if (s.advice) {
    EXPECT_EQ(caption, s.code == 2425 ? "이체처리결과" : "주문처리결과");
  }
  EXPECT_TRUE(NoBox()) << "no result box";
  s.nothingShown(*this);
  EXPECT_EQ(server.requests(s.code, mark).size(), 1u) << "sent once";
}

INSTANTIATE_TEST_SUITE_P(Screens, ReplyCheckTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens),
                                            ::testing::Values(simsrv::FaultKind::FillFF, simsrv::FaultKind::Oversize)),
                         [](const auto& info) {
                           const Screen& s = std::get<0>(info.param);
                           return std::string(s.name) + "_" + std::to_string(s.code) +
                                  (std::get<1>(info.param) == simsrv::FaultKind::FillFF ? "_AllFF" : "_TooLong");
                         });

// The order-available balance (4402) holds only signed amounts, which 0xFF bytes fill with valid
// values; a reply too long to be held is reported as on the other screens.
TEST_F(ReplyCheckTest, OrderAvailableReplyTooLongIsReported) {
  ASSERT_NO_FATAL_FAILURE(OpenScreen({"ZR4410", ZR4410_PLUGIN, 4402, nullptr, nullptr, nullptr}));
  server.setFault({simsrv::FaultKind::Oversize, 4402, 0, 1});
  TypeInto(1007, "0000");
  Tap(9813);
  EXPECT_EQ(TakeBox(), "ERROR : 수신 데이터 길이 오류 (4402)");
  for (const auto& value : Column(4410, 1)) EXPECT_EQ(value, "");
}

// An order whose reply was too long to be held was booked by the server: the user is told to look
// it up, goes to the order inquiry and finds it there; the connection served on.
TEST_F(ReplyCheckTest, LostOrderReplyIsFoundInTheInquiry) {
  ASSERT_NO_FATAL_FAILURE(OpenScreen(kScreens[0]));
  server.setFault({simsrv::FaultKind::Oversize, 2310, 0, 1});
  ASSERT_NO_FATAL_FAILURE(kScreens[0].ask(*this));
  EXPECT_EQ(TakeBox(), "ERROR : 수신 데이터 길이 오류 (2310)" + kOrderAdvice);
  auto orders = Orders();
  ASSERT_EQ(orders.size(), 1u);
  Close();
  ASSERT_NO_FATAL_FAILURE(OpenScreen(kScreens[2]));
  TypeInto(1004, "0000");
  Tap(9813);
  ASSERT_TRUE(WaitFor([&] { return Column(4340, 2) == std::vector<std::string>{orders[0].number}; }))
      << Column(4340, 2).size();
}

// ---- Order replies lost to a new connection, refused without words or undecodable ----------------

class OrderReplyTest;

// An order screen of each family and how the user places order `n` on it (its quantity `n`, which
// the confirmation and the result box show).
struct OrderScreen {
  const char* name;
  uint16_t code;
  std::function<void(OrderReplyTest&)> prepare;  // what the screen needs on the device before it opens
  std::function<void(OrderReplyTest&, int n)> order;
  const char* unit;  // after the quantity in the boxes
};
void PrintTo(const OrderScreen& s, std::ostream* os) { *os << s.name; }

class OrderReplyTest : public ScreenTestWithParam<OrderScreen> {
 public:
  void OpenScreen() {
    const OrderScreen& s = GetParam();
    if (s.prepare) s.prepare(*this);
    ASSERT_NO_FATAL_FAILURE(Open(std::string(s.name)));
    Settled();
  }
  // Types order `n`, taps 확인 and accepts the confirmation, which must describe it.
  void PlaceOrder(int n) {
    const OrderScreen& s = GetParam();
    size_t mark = server.logSize();
    s.order(*this, n);
    ASSERT_TRUE(d->Tap(9705));
    std::string caption;
    std::string text = TakeBox(IDOK, &caption);
    EXPECT_NE(text.find("수량: " + std::to_string(n) + " " + s.unit), std::string::npos) << text;
    ASSERT_TRUE(server.waitForRequest(s.code, 3000, nullptr, mark)) << "order " << n << " sent";
  }
  std::string Quantity(int n) { return "주문수량: " + std::to_string(n) + " " + GetParam().unit; }
  // The next box is order `n`'s result.
  void ExpectResult(int n) {
    std::string caption;
    std::string text = TakeBox(IDOK, &caption);
    EXPECT_EQ(caption.rfind("주문", 0), 0u) << caption;
    EXPECT_NE(caption.find("결과"), std::string::npos) << caption;
    EXPECT_NE(text.find(Quantity(n) + "\n"), std::string::npos) << text;
  }
  void HandOverConnection() {
    d->Ui([&] { SendMessage(dlg, WM_VX_CODES_READY, 0, static_cast<LPARAM>(thread->GetSocket())); });
  }
};

void EcnCodeFiles(OrderReplyTest& t) {
  t.WriteHost("Program Files/Quorvan/Bin/Pelvato.conf",
              "[CODE INFO]\r\nCODE BASE=\\Program Files\\Quorvan\\Code\r\nSTOCK CODE=stock_code.dat\r\n"
              "ECN CODE=ecn_code.dat\r\n");
  t.WriteHost("Program Files/Quorvan/Code/ecn_code.dat", Cp949(u"005930 0|삼성전자\r\n"));
  t.WriteHost("Program Files/Quorvan/Code/stock_code.dat", Cp949(u"005930 0|삼성전자\r\n"));
}

const OrderScreen kOrderScreens[] = {
    {"ZR4310", 2310, nullptr,
     [](OrderReplyTest& t, int n) {
       t.TypeInto(1014, "0000");
       t.TypeInto(1009, std::to_string(n));
       t.TypeInto(1010, "71500");
     },
     "주"},
    {"ZR4320", 2320, nullptr,
     [](OrderReplyTest& t, int n) {
       std::string number = t.Place("1234567801", "005930", true, '1', 10, 71500);
       t.TypeInto(1014, "0000");
       t.TypeInto(1015, number);
       t.TypeInto(1009, std::to_string(n));
       t.TypeInto(1010, "71000");
     },
     "주"},
    {"ZR4360", 4360, EcnCodeFiles,
     [](OrderReplyTest& t, int n) {
       t.TypeInto(1014, "0000");
       t.TypeInto(1009, std::to_string(n));
       t.TypeInto(1010, "71500");
     },
     "주"},
    {"ZR4380", 4380, EcnCodeFiles,
     [](OrderReplyTest& t, int n) {
       std::string number = t.Place("1234567801", "005930", true, '1', 10, 71500, true);
       t.TypeInto(1014, "0000");
       t.TypeInto(1015, number);
       t.TypeInto(1009, std::to_string(n));
     },
     "주"},
    {"ZR5301", 5301,
     [](OrderReplyTest& t) {
       t.baseCode = 5555;
       t.StoreFutOptAccounts({u"1234567803"});
       t.StoreFutOptItem({u"1", u"101C3", u"KP200 F 0703", u"201C3185", u"C 0703 185.0"});
     },
     [](OrderReplyTest& t, int n) {
       t.TypeInto(1014, "0000");
       t.TypeInto(1009, std::to_string(n));
       t.TypeInto(1010, "186.00");
     },
     "계약"},
};

// The link dropped while an order awaited its reply, and the host handed the screen a new
// connection: that reply will never come, so the next reply is the next order's own. The user is
// told once that the lost order's outcome is unknown and where to look it up.
TEST_P(OrderReplyTest, ANewConnectionForgetsTheOrdersTheOldOneOwed) {
  const OrderScreen& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen());
  server.setFault({simsrv::FaultKind::NoReply, s.code, 0, 1});
  ASSERT_NO_FATAL_FAILURE(PlaceOrder(1));
  Settled();
  EXPECT_TRUE(NoBox()) << "the reply is still awaited";
  HandOverConnection();
  std::string caption;
  EXPECT_EQ(TakeBox(IDOK, &caption),
            "서버와의 연결이 끊어져 다시 연결하였습니다.\n앞서 전송한 주문 1건의 처리결과를 수신하지 못했습니다.\n"
            "주문체결조회에서 주문 처리 여부를 확인하시기 바랍니다.");
  EXPECT_EQ(caption, "주문처리결과");
  EXPECT_TRUE(NoBox());
  ASSERT_NO_FATAL_FAILURE(PlaceOrder(2));
  ExpectResult(2);
  EXPECT_TRUE(NoBox());
  // Nothing awaited: another hand-over says nothing.
  HandOverConnection();
  EXPECT_TRUE(NoBox());
}

// A refusal whose body is too short to carry the server's caption and text: the user is told
// that the order's outcome is unknown, and the refused order is answered (the next result is the
// next order's own).
TEST_P(OrderReplyTest, ARefusalWithoutTheServersWordsIsReported) {
  const OrderScreen& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen());
  for (size_t bodyLen : {size_t{0}, size_t{13}}) {
    SCOPED_TRACE(bodyLen);
    server.setHandler(s.code, [bodyLen](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
      r.status[0] = r.status[1] = '9';
      r.body.assign(bodyLen, 'E');
    });
    ASSERT_NO_FATAL_FAILURE(PlaceOrder(1));
    std::string caption;
    EXPECT_EQ(TakeBox(IDOK, &caption), "ERROR : 수신 데이터 길이 오류 (" + std::to_string(s.code) + ")" + kOrderAdvice);
    EXPECT_EQ(caption, "주문처리결과");
    EXPECT_TRUE(NoBox());
    server.setHandler(s.code, simsrv::DefaultHandlers().at(s.code));
    ASSERT_NO_FATAL_FAILURE(PlaceOrder(2));
    ExpectResult(2);
    EXPECT_TRUE(NoBox());
  }
}

// A reply the packet layer cannot open (its check value does not match): a reception error, then
// the layer's reason with the advice to look the order up; the next order's result is its own.
TEST_P(OrderReplyTest, AnUndecodableReplyIsReportedAndAnswersItsOrder) {
  const OrderScreen& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenScreen());
  server.setFault({simsrv::FaultKind::TamperMac, s.code, 0, 1});
  ASSERT_NO_FATAL_FAILURE(PlaceOrder(1));
  std::string caption;
  EXPECT_EQ(TakeBox(IDOK, &caption), "ERROR : 데이터 수신 에러");
  EXPECT_EQ(caption, "");
  std::string text = TakeBox(IDOK, &caption);
  EXPECT_EQ(text, "데이타가 변조됨" + kOrderAdvice);
  EXPECT_EQ(caption, "주문처리결과");
  EXPECT_TRUE(NoBox());
  ASSERT_NO_FATAL_FAILURE(PlaceOrder(2));
  ExpectResult(2);
  EXPECT_TRUE(NoBox());
}

INSTANTIATE_TEST_SUITE_P(Families, OrderReplyTest, ::testing::ValuesIn(kOrderScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
