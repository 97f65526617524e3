// The news and announcement screens driven as the user drives them against the simulated trading
// server: stock news (VX4620: the headlines, the news of one item by its name, the article),
// announcements (VX4630) and news with the indices (VX4250). The requests as whole packets, header
// included, the pages with their keys forward and back, the rows, the article dialog and what error
// replies, short bodies and line counts beyond the body do; where the focus goes after a reply.
#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <tuple>

#include "news.h"
#include "quote_fixture.h"
#include "wire_helpers.h"

namespace {

using screentest::B;
using screentest::Bytes;
using screentest::PacketLayerRequestPacket;
using screentest::PlainRequestPacket;
using screentest::Utf8;
namespace news = simsrv::news;

constexpr int kGrid = 1000;
constexpr int kNext = 9701, kPrev = 9702, kQuery = 8110;
constexpr int kSearchCode = 9909, kSearchName = 9999, kSearch = 1019;
constexpr int kArticleText = 1005, kArticleTitle = 1008, kArticleFrame = 1009;

std::string Cp949(const std::string& utf8) { return simsrv::wire::ToCp949(utf8); }

// A news screen's list of headlines, as a double tap finds a row: the grid, the headline's column
// and the cells' sizes, with the code of the article's request.
struct ArticleList {
  const char16_t* screen;
  uint16_t code;
  int grid, column, headerHeight, rowHeight;
  std::vector<int> widths;
  bool packetLayer;  // the screen's requests are built by the packet layer
  bool oneAtATime;   // a double tap sends nothing while an article awaited is within its time-out
};
const ArticleList kNewsList{u"VX4620.dll", 4630, kGrid, 2, 17, 17, {50, 50, 220, 1}, false, false};
const ArticleList kNoticeList{u"VX4630.dll", 4650, kGrid, 2, 16, 16, {50, 50, 220, 1}, false, false};
const ArticleList kIndexNoticeList{u"VX4250.dll", 4650, 1357, 1, 17, 17, {60, 163}, true, true};

// The 4620 request of page `page` with `key` (22 bytes; empty: zero), header included.
Bytes ListRequest(uint8_t page, const Bytes& key = {}) {
  Bytes b(28, 0);
  b[0] = 'A', b[1] = page, b[2] = 8;
  std::copy(key.begin(), key.end(), b.begin() + 4);
  b[26] = '0', b[27] = '0';
  return PlainRequestPacket(4620, b);
}
Bytes SearchRequest(uint8_t page, const std::string& nameUtf8, const Bytes& key = {}) {
  Bytes b(59, 0);
  b[0] = 'A', b[1] = page, b[2] = 8;
  std::copy(key.begin(), key.end(), b.begin() + 4);
  b[26] = '1';
  std::string name = Cp949(nameUtf8);
  std::copy(name.begin(), name.end(), b.begin() + 27);
  return PlainRequestPacket(4625, b);
}
// The base quote of `code` as the screens that write their requests send it.
Bytes QuoteRequest(const std::string& code) { return PlainRequestPacket(4101, Bytes(code.begin(), code.end())); }
// The base quote of `code` as the screen of `list` sends it.
Bytes QuoteRequest(const ArticleList& list, const std::string& code) {
  return list.packetLayer ? PacketLayerRequestPacket(4101, B(code)) : QuoteRequest(code);
}

// The first line of the text of article `row` (4630) or announcement `row` (4650), as the screens
// show it: without the blanks around it.
std::string FirstLine(uint16_t code, size_t row) {
  std::string line = code == 4630 ? news::Articles()[row].lines.at(0) : news::Notices()[row].lines.at(0);
  size_t from = line.find_first_not_of(" \t"), to = line.find_last_not_of(" \t\r\n");
  return from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
}

// The first line of an article as shown, without the blanks around it.
std::string ShownFirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find("\r\n"));
  size_t from = line.find_first_not_of(" \t"), to = line.find_last_not_of(" \t");
  return from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
}
// A server that loses the next `count` replies of `code` (NoReply).
void Lose(simsrv::TradingServer& server, uint16_t code, int count = 1) {
  server.setFault({simsrv::FaultKind::NoReply, code, 0, count});
}
Bytes KeyOf(const news::Article& a, size_t width) {
  Bytes k = a.Key();
  k.resize(width, 0);
  return k;
}
std::string DateOf(const uint8_t* d) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d-%02d-%02d", d[0], d[1], d[2]);
  return t;
}
std::string TimeOf(const uint8_t* t) {
  char s[16];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d", t[0], t[1], t[2]);
  return s;
}
std::vector<const news::Article*> About(const std::string& name) {
  std::vector<const news::Article*> out;
  for (const auto& a : news::Articles())
    if (a.itemName == name || a.headline.find(name) != std::string::npos) out.push_back(&a);
  return out;
}

class NewsTest : public quotetest::QuoteScreenTest {
 protected:
  NewsTest() : QuoteScreenTest(VX4620_PLUGIN, u"VX4620.dll") {}

  void DoubleTapRow(const ArticleList& l, int row) {
    DoubleTapCell(l.grid, row, l.column, l.widths, l.headerHeight, l.rowHeight);
  }

  Bytes TapAndPacket(int button, uint16_t code) {
    size_t mark = server.logSize();
    if (!d->Tap(button)) return {};
    return PacketSince(code, mark);
  }

  // The headlines of the grid.
  std::vector<std::string> Headlines() { return Column(kGrid, 2); }
  bool WaitHeadlines(const std::vector<const news::Article*>& expected) {
    std::vector<std::string> want;
    for (auto* a : expected) want.push_back(a->headline);
    return WaitFor([&] { return Headlines() == want; });
  }
  std::vector<const news::Article*> Slice(size_t from, size_t count) {
    std::vector<const news::Article*> out;
    for (size_t i = from; i < from + count && i < news::Articles().size(); ++i) out.push_back(&news::Articles()[i]);
    return out;
  }
  // The rows of `l` once its screen has opened and settled: at least `rows` of them.
  std::vector<std::string> OpenRows(const ArticleList& l, size_t rows) {
    Open(l.screen);
    EXPECT_TRUE(WaitFor([&] { return Column(l.grid, static_cast<size_t>(l.column)).size() >= rows; }));
    Settled();
    return Column(l.grid, static_cast<size_t>(l.column));
  }
  // Row 0 double tapped on a slow line (its text late), then row 1 (after the reply time-out of
  // row 0 when `timeOut`; on VX4250 a tap before it sends nothing): row 1's request goes out
  // behind the item's quote, whose reply shows row 0's text for row 0's; both open, in the order
  // asked, each under its own headline.
  void TwoDoubleTapsOnASlowLine(const ArticleList& l, bool timeOut) {
    const std::vector<std::string> headlines = OpenRows(l, 2);
    size_t mark = server.logSize();
    {
      screentest::HeldReplies held(server, l.code);
      DoubleTapRow(l, 0);
      Delivered();
      if (l.oneAtATime) {
        DoubleTapRow(l, 1);
        Delivered();
      }
      if (timeOut) d->Advance(10000);
      DoubleTapRow(l, 1);
      Delivered();
      EXPECT_FALSE(ArticleOpen());
    }
    for (size_t row : {0u, 1u}) {
      SCOPED_TRACE(row);
      auto [title, text] = ReadArticle();
      EXPECT_EQ(title, headlines[row]);
      EXPECT_EQ(ShownFirstLine(text), FirstLine(l.code, row));
    }
    EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{l.code, 4101, l.code}));
    EXPECT_EQ(PacketSince(4101, mark), QuoteRequest(l, "005930"));
    EXPECT_FALSE(ArticleOpen());
  }

  // True while an article dialog is open (with a headline or without).
  bool ArticleOpen() { return !Text(kArticleFrame).empty(); }
  // Waits for the article dialog and returns its title and text; closes it with its button (the
  // next article waiting, if any, then opens).
  std::pair<std::string, std::string> ReadArticle() {
    std::pair<std::string, std::string> got;
    if (!WaitFor([&] { return ArticleOpen(); })) {
      ADD_FAILURE() << "no article dialog\n" << d->Tree();
      return got;
    }
    got = {Text(kArticleTitle), Text(kArticleText)};
    EXPECT_TRUE(d->Tap(IDOK)) << d->Tree();
    d->Settle();
    return got;
  }
};

TEST_F(NewsTest, OpensOnTheNewestHeadlinesAndPagesWithTheKeysOfThePagesBefore) {
  size_t mark = server.logSize();
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101, 4620}));
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("005930"));
  EXPECT_EQ(PacketSince(4620, mark), ListRequest(0));
  auto g = Grid(kGrid);
  const news::Article& first = news::Articles()[0];
  EXPECT_EQ(g[0][0].text, DateOf(first.date));
  EXPECT_EQ(g[0][1].text, TimeOf(first.time));
  EXPECT_TRUE(Enabled(kNext));
  EXPECT_FALSE(Enabled(kPrev));

  const auto& all = news::Articles();
  struct Step {
    const char* what;
    int button;
    Bytes request;  // empty: nothing goes out
    size_t from, rows;
    bool next, prev;
  };
  const Step steps[] = {
      {"next to page 2", kNext, ListRequest(1, KeyOf(all[8], 22)), 8, 8, true, true},
      {"next to page 3", kNext, ListRequest(2, KeyOf(all[16], 22)), 16, 4, false, true},
      {"next on the last page", kNext, {}, 16, 4, false, true},
      {"back to page 2 with the key page 1 gave", kPrev, ListRequest(1, KeyOf(all[8], 22)), 8, 8, true, true},
      {"back to page 1 with a zero key", kPrev, ListRequest(0), 0, 8, true, false},
      {"back on page 1", kPrev, {}, 0, 8, true, false},
      {"next again", kNext, ListRequest(1, KeyOf(all[8], 22)), 8, 8, true, true},
      {"query starts again at page 1", kQuery, ListRequest(0), 0, 8, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    size_t before = server.logSize();
    EXPECT_EQ(TapAndPacket(s.button, 4620), s.request);
    if (s.request.empty()) {
      EXPECT_TRUE(NoneSince(4620, before));
    }
    ASSERT_TRUE(WaitHeadlines(Slice(s.from, s.rows)));
    Settled();
    EXPECT_EQ(Enabled(kNext), s.next);
    EXPECT_EQ(Enabled(kPrev), s.prev);
  }
}

TEST_F(NewsTest, AnItemCodeInTheSearchRowFindsItsNameAndPagesItsNews) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  auto found = About("삼성전자");
  ASSERT_GT(found.size(), 8u);
  size_t mark = server.logSize();
  ASSERT_TRUE(d->Type(kSearchCode, "05930"));
  EXPECT_EQ(PacketSince(4625, mark), SearchRequest(0, "삼성전자"));
  EXPECT_EQ(Text(kSearchName), "삼성전자");
  ASSERT_TRUE(WaitHeadlines({found.begin(), found.begin() + 8}));

  // "다음" and "이전" page the search while the row holds a code; "검색" starts it again.
  struct Step {
    const char* what;
    int button;
    Bytes request;
    size_t from;
  };
  const Step steps[] = {
      {"next page of the search", kNext, SearchRequest(1, "삼성전자", KeyOf(*found[8], 20)), 8},
      {"back to its first page", kPrev, SearchRequest(0, "삼성전자"), 0},
      {"next again", kNext, SearchRequest(1, "삼성전자", KeyOf(*found[8], 20)), 8},
      {"search starts again", kSearch, SearchRequest(0, "삼성전자"), 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    size_t before = server.logSize();
    EXPECT_EQ(TapAndPacket(s.button, 4625), s.request);
    EXPECT_TRUE(NoneSince(4620, before));
    size_t end = std::min(found.size(), s.from + 8);
    ASSERT_TRUE(WaitHeadlines({found.begin() + static_cast<long>(s.from), found.begin() + static_cast<long>(end)}));
  }

  // With the row emptied the list pages again, from its first page on "조회".
  SetText(kSearchCode, "");
  mark = server.logSize();
  EXPECT_EQ(TapAndPacket(kQuery, 4620), ListRequest(0));
  EXPECT_EQ(Text(kSearchName), "");
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  EXPECT_TRUE(NoneSince(4625, mark));
}

TEST_F(NewsTest, ACodeNotInTheStockListIsRefusedAndTheSearchRowEmptied) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  size_t mark = server.logSize();
  ASSERT_TRUE(d->Type(kSearchCode, "00593"));
  ExpectBox("잘못 입력하셨습니다.\n다시 확인하시고 입력하십시오.");
  EXPECT_EQ(Text(kSearchCode), "");
  EXPECT_EQ(Text(kSearchName), "");
  EXPECT_TRUE(NoneSince(4625, mark));
  // Four characters look nothing up.
  ASSERT_TRUE(d->Type(kSearchCode, "0593"));
  EXPECT_TRUE(NoneSince(4625, mark));
  EXPECT_TRUE(NoBox());
}

TEST_F(NewsTest, ADoubleTapOpensTheArticleWithItsLinesTrimmed) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  const news::Article& a = news::Articles()[1];
  size_t mark = server.logSize();
  DoubleTapCell(kGrid, 1, 2, {50, 50, 220, 1}, 17, 17);
  EXPECT_EQ(PacketSince(4630, mark), PlainRequestPacket(4630, a.Key()));
  auto [title, text] = ReadArticle();
  EXPECT_EQ(title, a.headline);
  std::string want;
  for (const auto& line : a.lines) want += line + "\r\n";
  EXPECT_EQ(text, want);
  // The screen goes on: paging still works after the dialog.
  EXPECT_EQ(TapAndPacket(kNext, 4620), ListRequest(1, KeyOf(news::Articles()[8], 22)));
}

// Lines of 132 bytes with blanks, tabs and line ends around them, and a count beyond the body.
TEST_F(NewsTest, AnArticleHoldsOnlyTheLinesItsBodyHolds) {
  Bytes body(1 + 3 * 132, 0);
  body[0] = 40;  // claims forty lines
  const char* lines[] = {"  first line\r\n", "\tsecond\t", "third  "};
  for (int i = 0; i < 3; ++i) std::memcpy(&body[1 + 132 * i], lines[i], std::strlen(lines[i]));
  server.setHandler(4630, [body](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = body; });
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  DoubleTapCell(kGrid, 0, 2, {50, 50, 220, 1}, 17, 17);
  auto [title, text] = ReadArticle();
  EXPECT_EQ(title, news::Articles()[0].headline);
  EXPECT_EQ(text, "first line\r\nsecond\r\nthird\r\n");
}

// An error reply is the server's message, never headlines, keys or an article.
TEST_F(NewsTest, AnErrorReplyShowsTheServersMessageAndKeepsTheList) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  server.setHandler(4620, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
    r.Error("뉴스", "잠시 후 다시 조회하세요.");
  });
  server.setHandler(4630, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
    r.Error("뉴스", "기사를 찾을 수 없습니다.");
  });
  ASSERT_TRUE(d->Tap(kNext));
  ExpectBox("잠시 후 다시 조회하세요.");
  EXPECT_EQ(Headlines().size(), 8u);
  DoubleTapCell(kGrid, 0, 2, {50, 50, 220, 1}, 17, 17);
  ExpectBox("기사를 찾을 수 없습니다.");
  Settled();
  EXPECT_FALSE(ArticleOpen());
}

// An unknown more flag keeps the grid and the buttons; a count beyond the body shows the rows held.
TEST_F(NewsTest, UnknownMoreFlagsAndCountsBeyondTheBodyChangeNothingTheyCannotHold) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  Bytes odd(24, 0);
  odd[0] = 'X';
  server.setHandler(4620, [odd](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = odd; });
  ASSERT_TRUE(d->Tap(kNext));
  Settled();
  EXPECT_EQ(Headlines().size(), 8u);
  EXPECT_TRUE(Enabled(kNext));
  EXPECT_TRUE(NoBox());

  Bytes two(24 + 2 * 201, 0);
  two[0] = 'N', two[23] = 9;  // nine rows claimed, two held
  std::memcpy(&two[24 + 69], Cp949("첫째").data(), Cp949("첫째").size());
  std::memcpy(&two[24 + 201 + 69], Cp949("둘째").data(), Cp949("둘째").size());
  server.setHandler(4620, [two](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = two; });
  ASSERT_TRUE(d->Tap(kQuery));
  ASSERT_TRUE(WaitFor([&] { return Headlines() == std::vector<std::string>{"첫째", "둘째"}; }));
  Settled();
  EXPECT_FALSE(Enabled(kNext));
}

// A server that always offers a further page: the fiftieth page is the last the key table holds,
// and each page goes out with the key the page before it gave.
TEST_F(NewsTest, PagingStopsAtTheLastPageTheKeyTableHolds) {
  server.setHandler(4620, [](simsrv::HandlerContext&, const simsrv::Request& q, simsrv::Reply& r) {
    r.body.assign(24 + 201, 0);
    r.body[0] = 'Y';
    r.body[1] = static_cast<uint8_t>(q.body[1] + 1);  // the key names the next page
    r.body[23] = 1;
    r.body[24 + 69] = 'p';
  });
  Open();
  ASSERT_TRUE(WaitFor([&] { return Headlines().size() == 1; }));
  for (int page = 1; page < 50; ++page) {
    SCOPED_TRACE(page);
    Bytes key(22, 0);
    key[0] = static_cast<uint8_t>(page);
    ASSERT_EQ(TapAndPacket(kNext, 4620), ListRequest(static_cast<uint8_t>(page), key));
    Settled();
  }
  EXPECT_FALSE(Enabled(kNext));
  size_t mark = server.logSize();
  ASSERT_TRUE(d->Tap(kNext));
  EXPECT_TRUE(NoneSince(4620, mark));
  Bytes key(22, 0);
  key[0] = 48;
  EXPECT_EQ(TapAndPacket(kPrev, 4620), ListRequest(48, key));
}

// ---- Announcements (VX4630) ----------------------------------------------------------------------

// The 4640 request of the page with `key` (14 characters): written by the screen, or built by the
// packet layer (`layer`).
Bytes NoticeRequest(const std::string& key, bool layer = false) {
  Bytes b(16, 0);
  b[0] = '3', b[1] = 10;
  std::copy(key.begin(), key.end(), b.begin() + 2);
  return layer ? PacketLayerRequestPacket(4640, b) : PlainRequestPacket(4640, b);
}
std::vector<std::string> Titles(size_t from, size_t count) {
  std::vector<std::string> out;
  for (size_t i = from; i < from + count && i < news::Notices().size(); ++i) out.push_back(news::Notices()[i].title);
  return out;
}
const std::string kFirstKey = "99999999999999";

class NoticeTest : public NewsTest {
 protected:
  void OpenNotices() { Open(u"VX4630.dll"); }
  bool WaitTitles(int grid, size_t column, const std::vector<std::string>& want) {
    return WaitFor([&] { return Column(grid, column) == want; });
  }
};

TEST_F(NoticeTest, AnnouncementsAskOnTheQueryAndPageWithTheKeysTheServerGave) {
  size_t mark = server.logSize();
  OpenNotices();
  // The first requests go out once the host has made the screen the receiver of replies.
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101, 4640}));
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("005930"));
  EXPECT_EQ(PacketSince(4640, mark), NoticeRequest(kFirstKey));
  ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(0, 10)));
  const auto& all = news::Notices();
  EXPECT_EQ(Grid(kGrid)[0][0].text, DateOf(all[0].date));
  EXPECT_EQ(Grid(kGrid)[0][1].text, TimeOf(all[0].time));
  Settled();
  EXPECT_TRUE(Enabled(kNext));
  EXPECT_FALSE(Enabled(kPrev));

  struct Step {
    const char* what;
    int button;
    std::string key;  // empty: nothing goes out
    size_t from, rows;
    bool next, prev;
  };
  const Step steps[] = {
      {"next", kNext, all[10].order, 10, 10, true, true},
      {"next to the last page", kNext, all[20].order, 20, 5, false, true},
      {"next on the last page", kNext, "", 20, 5, false, true},
      {"back", kPrev, all[10].order, 10, 10, true, true},
      {"back to the first", kPrev, kFirstKey, 0, 10, true, false},
      {"next again", kNext, all[10].order, 10, 10, true, true},
      {"query starts again", kQuery, kFirstKey, 0, 10, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    size_t before = server.logSize();
    if (s.key.empty()) {
      ASSERT_TRUE(d->Tap(s.button));
      EXPECT_TRUE(NoneSince(4640, before));
    } else {
      EXPECT_EQ(TapAndPacket(s.button, 4640), NoticeRequest(s.key));
    }
    ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(s.from, s.rows)));
    Settled();
    EXPECT_EQ(Enabled(kNext), s.next);
    EXPECT_EQ(Enabled(kPrev), s.prev);
  }
  // Each request, reply and stored key is traced with its key.
  Bytes log = ReadHost(HostFile("\\won_test.txt"));
  std::string trace(log.begin(), log.end());
  EXPECT_NE(trace.find("send [1] " + all[10].order), std::string::npos);
  EXPECT_NE(trace.find("save [2] " + all[20].order), std::string::npos);
}

TEST_F(NoticeTest, AnEmptyPageLeavesTheIndexWhereItWasAndNextStaysOff) {
  OpenNotices();
  ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(0, 10)));
  Bytes empty(16, ' ');
  empty[0] = 0, empty[1] = 0;
  server.setHandler(4640,
                    [empty](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = empty; });
  ASSERT_TRUE(d->Tap(kNext));
  Settled();
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_FALSE(Enabled(kPrev));  // back on the first page
  server.setHandler(4640, news::NoticeList);
  EXPECT_EQ(TapAndPacket(kQuery, 4640), NoticeRequest(kFirstKey));
}

TEST_F(NoticeTest, TheTextOpensInTheArticleDialogUpToFortyLines) {
  OpenNotices();
  ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(0, 10)));
  const news::Notice& n = news::Notices()[2];
  size_t mark = server.logSize();
  DoubleTapCell(kGrid, 2, 2, {50, 50, 220, 1}, 16, 16);
  EXPECT_EQ(PacketSince(4650, mark), PlainRequestPacket(4650, Bytes(n.key.begin(), n.key.end())));
  auto [title, text] = ReadArticle();
  EXPECT_EQ(title, n.title);
  // The lines are trimmed: the leading blanks of the indented ones go.
  std::string trimmed;
  for (const auto& line : n.lines) trimmed += line.substr(line.find_first_not_of(' ')) + "\r\n";
  EXPECT_EQ(text, trimmed);

  struct Case {
    int claimed;
    bool opens;
  };
  for (const Case& c : {Case{41, false}, Case{0, false}, Case{-3, false}, Case{40, true}}) {
    SCOPED_TRACE(c.claimed);
    Bytes body(1 + 2 * 255, 0);
    body[0] = static_cast<uint8_t>(c.claimed);
    std::memcpy(&body[1], "one", 3);
    std::memcpy(&body[256], "two", 3);
    server.setHandler(4650,
                      [body](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = body; });
    DoubleTapCell(kGrid, 0, 2, {50, 50, 220, 1}, 16, 16);
    if (c.opens) {
      EXPECT_EQ(ReadArticle().second, "one\r\ntwo\r\n");  // only the lines the body holds
    } else {
      ExpectBox("데이터가 없거나 너무 큽니다 !!!");
    }
  }
}

// ---- News and announcements with the indices (VX4250) ----------------------------------------------

class NewsIndexTest : public NoticeTest {
 protected:
  void OpenNewsIndex() { Open(u"VX4250.dll"); }
  static constexpr int kList = 1357, kIndices = 1358;
};

TEST_F(NewsIndexTest, TheQueryAsksForQuoteAnnouncementsAndIndicesThroughThePacketLayer) {
  size_t mark = server.logSize();
  OpenNewsIndex();
  ASSERT_TRUE(WaitTitles(kList, 1, Titles(0, 10)));
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101, 4640, 4175}));
  EXPECT_EQ(PacketSince(4101, mark), PacketLayerRequestPacket(4101, B("005930")));
  EXPECT_EQ(PacketSince(4640, mark), NoticeRequest(kFirstKey, true));
  EXPECT_EQ(PacketSince(4175, mark), PacketLayerRequestPacket(4175, {}));
  EXPECT_EQ(Grid(kList)[0][0].text, DateOf(news::Notices()[0].date));
  ASSERT_TRUE(WaitFor([&] { return Grid(kIndices).size() == 3; }));
  auto g = Grid(kIndices);
  // KOSPI 2,500.12 up 9.62 from 2,490.50; KOSDAQ 850.34 down 4.76.
  EXPECT_EQ(g[0][0].text, "KOSPI");
  EXPECT_EQ(g[0][1].text, "2,500.12");
  EXPECT_EQ(g[0][3].text, "9.62");
  EXPECT_EQ(g[0][1].fg, "0000FF");
  EXPECT_EQ(g[1][0].text, "KOSDAQ");
  EXPECT_EQ(g[1][3].text, "4.76");
  EXPECT_EQ(g[1][1].fg, "FF0000");
  EXPECT_EQ(g[0][4].text, "412,385");

  // "조회" asks for the three again, in their order.
  mark = server.logSize();
  ASSERT_TRUE(d->Tap(kQuery));
  Settled();
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101, 4640, 4175}));
}

// A packet holds at most 15 announcements: a count beyond them shows those held; more than four
// indices show four.
TEST_F(NewsIndexTest, ListsShowTheRowsTheBodyHoldsAndAtMostFourIndices) {
  Bytes notices(16 + 15 * 271, 0);
  notices[0] = 35;
  for (int i = 0; i < 15; ++i) notices[16 + 271 * i + 10] = static_cast<uint8_t>('A' + i);
  Bytes indices(1 + 6 * 25, 0);
  indices[0] = 6;
  for (int i = 0; i < 6; ++i) indices[1 + 25 * i] = static_cast<uint8_t>('a' + i);
  server.setHandler(4640,
                    [notices](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = notices; });
  server.setHandler(4175,
                    [indices](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = indices; });
  OpenNewsIndex();
  ASSERT_TRUE(WaitFor([&] { return Grid(kList).size() == 15 && Grid(kIndices).size() == 4; }));
  EXPECT_EQ(Grid(kList)[14][1].text, "O");
  EXPECT_EQ(Grid(kIndices)[3][0].text, "d");
}

TEST_F(NewsIndexTest, ASecondDoubleTapWaitsForTheArticleAskedUntilItsReplyComes) {
  OpenNewsIndex();
  ASSERT_TRUE(WaitTitles(kList, 1, Titles(0, 10)));
  Settled();
  // The first text comes late (a slow line): a second double tap sends nothing while it is awaited,
  // up to the reply time-out (past it, a double tap asks again: see
  // AnArticleThatComesAfterTheTimeOutOpensUnderItsOwnHeadline).
  size_t mark = server.logSize();
  {
    screentest::HeldReplies held(server, 4650);
    DoubleTapCell(kList, 0, 1, {60, 163}, 17, 17);
    Delivered();
    DoubleTapCell(kList, 1, 1, {60, 163}, 17, 17);
    d->Advance(9000);
    DoubleTapCell(kList, 1, 1, {60, 163}, 17, 17);
    Delivered();
    EXPECT_FALSE(ArticleOpen());
  }
  EXPECT_EQ(ReadArticle().first, news::Notices()[0].title);
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4650}));
  // Its reply lets the user ask again; a refused request ends the wait as well.
  server.setHandler(4650, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
    r.Error("공시", "공시 내용을 찾을 수 없습니다.");
  });
  mark = server.logSize();
  DoubleTapCell(kList, 1, 1, {60, 163}, 17, 17);
  ASSERT_TRUE(server.waitForRequest(4650, 3000, nullptr, mark));
  ExpectBox("공시 내용을 찾을 수 없습니다.");
  server.setHandler(4650, news::NoticeText);
  mark = server.logSize();
  DoubleTapCell(kList, 0, 1, {60, 163}, 17, 17);
  const news::Notice& n = news::Notices()[0];
  EXPECT_EQ(PacketSince(4650, mark), PacketLayerRequestPacket(4650, Bytes(n.key.begin(), n.key.end())));
  auto [title, text] = ReadArticle();
  EXPECT_EQ(title, n.title);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "1. 제출인: " + n.title.substr(0, n.title.find(' ')));
  // Once the dialog has closed, the next double tap asks again.
  mark = server.logSize();
  DoubleTapCell(kList, 2, 1, {60, 163}, 17, 17);
  EXPECT_FALSE(PacketSince(4650, mark).empty());
  ReadArticle();
}

// A line ends at a carriage return before its trailing blanks; other lines keep their blanks.
TEST_F(NewsIndexTest, ArticleLinesEndAtACarriageReturnBeforeTheirTrailingBlanks) {
  Bytes body(1 + 3 * 255, ' ');
  body[0] = 3;
  std::memcpy(&body[1], "  first\r", 9);
  std::memcpy(&body[256], "second\rmid", 11);
  std::memset(&body[511], 0, 255);
  std::memcpy(&body[511], "third", 5);
  server.setHandler(4650, [body](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = body; });
  OpenNewsIndex();
  ASSERT_TRUE(WaitTitles(kList, 1, Titles(0, 10)));
  DoubleTapCell(kList, 0, 1, {60, 163}, 17, 17);
  // (The edit shows a line without the blanks that end it.)
  std::string text = ReadArticle().second;
  for (size_t at; (at = text.find(" \r\n")) != std::string::npos;) text.erase(at, 1);
  EXPECT_EQ(text, "  first\r\nsecond\rmid\r\nthird\r\n");
}

// ---- The screens one after another, and a screen ended under its article --------------------------

TEST_F(NoticeTest, AScreenEndedWhileItsArticleIsOpenEndsAfterTheDialogHasClosed) {
  Open();
  ASSERT_TRUE(WaitFor([&] { return Column(kGrid, 2).size() == 8; }));
  DoubleTapCell(kGrid, 0, 2, {50, 50, 220, 1}, 17, 17);
  ASSERT_TRUE(WaitFor([&] { return !Text(kArticleTitle).empty(); }));
  // The host ends a screen whose own code runs by ending its loops first, then the screen once
  // that code has returned.
  bool running = false;
  d->Ui([&] {
    running = plat::win::WindowCodeRunning(dlg);
    if (running) plat::win::EndModalLoops(dlg);
  });
  EXPECT_TRUE(running);
  ASSERT_TRUE(WaitFor([&] {
    bool still = true;
    d->Ui([&] { still = plat::win::WindowCodeRunning(dlg); });
    return !still;
  }));
  EXPECT_FALSE(ArticleOpen());
  // The next screen opens and works.
  OpenNotices();
  ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(0, 10)));
  Open(u"VX4250.dll");
  ASSERT_TRUE(WaitTitles(1357, 1, Titles(0, 10)));
}

// ---- Rules the three screens share ------------------------------------------------------------------

// After a reply the item-code combo has the focus, whatever the reply was: the quote alone (the
// page's reply lost), or the server's message (VX4250 moves it only for a reply it shows).
TEST_F(NewsTest, TheItemComboTakesTheFocusAfterTheQuoteAndAfterTheServersMessage) {
  struct Case {
    const char16_t* screen;
    std::vector<uint16_t> lost;  // requests whose replies the server loses
    uint16_t refused;            // answered with the server's message (0: none)
  };
  const Case cases[] = {
      {u"VX4620.dll", {4620}, 0},    {u"VX4620.dll", {4101}, 4620},    {u"VX4630.dll", {4640}, 0},
      {u"VX4630.dll", {4101}, 4640}, {u"VX4250.dll", {4640, 4175}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.screen) + (c.refused ? " refused" : " quote"));
    Open(c.screen);
    Settled();
    for (uint16_t code : c.lost) Lose(server, code);
    if (c.refused)
      server.setHandler(c.refused, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
        r.Error("알림", "잠시 후 다시 조회하세요.");
      });
    d->Ui([&] { SetFocus(GetDlgItem(dlg, 9918)); });
    ASSERT_EQ(Focus(), 9918);
    ASSERT_TRUE(d->Tap(kQuery));
    if (c.refused) ExpectBox("잠시 후 다시 조회하세요.");
    Settled();
    EXPECT_EQ(Focus(), 9901);
    EXPECT_TRUE(NoBox());
    // Back to the server's own answers. A query answered whole shows that the lost replies will
    // never come: the next screen's quote is not taken for the one lost here.
    server.setHandler(4620, news::NewsList);
    server.setHandler(4640, news::NoticeList);
    ASSERT_TRUE(d->Tap(kQuery));
    Settled();
    EXPECT_TRUE(NoBox());
  }
}

// Two double taps before the first article has come (a slow line): each article opens under the
// headline of the row whose key asked for it.
TEST_F(NewsTest, AnArticleOpensUnderTheHeadlineOfTheRowThatAskedForIt) {
  for (const ArticleList& l : {kNewsList, kNoticeList}) {
    SCOPED_TRACE(Utf8(l.screen));
    TwoDoubleTapsOnASlowLine(l, false);
  }
}

// Five characters typed into the item combo are asked for as they are; the server's answer to an
// unknown code is its message.
TEST_F(NewsTest, AnyFiveCharactersTypedAreAskedForAsTheItem) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  size_t mark = server.logSize();
  TypeInto(IDC_ITEM_COMBO, "99999");
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("099999"));
  ExpectBox("종목코드를 확인하세요.");
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101}));
  EXPECT_EQ(Focus(), 9901);
  // A known code shows its quote.
  mark = server.logSize();
  TypeInto(IDC_ITEM_COMBO, "00660");
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("000660"));
  Settled();
  EXPECT_TRUE(NoBox());
}

// After "조회" (or at the start) a page without rows leaves the list empty; after "다음" the page the
// user left stays.
TEST_F(NoticeTest, AnEmptyFirstPageEmptiesTheList) {
  Bytes empty(16, ' ');
  empty[0] = 0, empty[1] = 0;
  auto answerEmpty = [empty](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) { r.body = empty; };
  server.setHandler(4640, answerEmpty);
  OpenNotices();
  Settled();
  EXPECT_EQ(Grid(kGrid).size(), 0u);
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_FALSE(Enabled(kPrev));

  server.setHandler(4640, news::NoticeList);
  ASSERT_TRUE(d->Tap(kQuery));
  ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(0, 10)));
  Settled();
  server.setHandler(4640, answerEmpty);
  ASSERT_TRUE(d->Tap(kNext));
  Settled();
  EXPECT_EQ(Column(kGrid, 2), Titles(0, 10));
  ASSERT_TRUE(d->Tap(kQuery));
  Settled();
  EXPECT_EQ(Grid(kGrid).size(), 0u);
  EXPECT_FALSE(Enabled(kNext));
  EXPECT_FALSE(Enabled(kPrev));
}

// The trace lines of the announcements carry the screen's name, not where it was built.
TEST_F(NoticeTest, TraceLinesAreTaggedWithTheScreensName) {
  OpenNotices();
  ASSERT_TRUE(WaitTitles(kGrid, 2, Titles(0, 10)));
  Settled();
  Bytes log = ReadHost(HostFile("\\won_test.txt"));
  std::string trace(log.begin(), log.end());
  EXPECT_NE(trace.find("]vx4630("), std::string::npos) << trace;
  EXPECT_EQ(trace.find(".cpp"), std::string::npos) << trace;
}

// A double tap refused while an announcement is awaited leaves its title: the text opens under the
// title of the row asked for.
TEST_F(NewsIndexTest, ARefusedDoubleTapKeepsTheTitleOfTheAnnouncementAwaited) {
  OpenNewsIndex();
  ASSERT_TRUE(WaitTitles(kList, 1, Titles(0, 10)));
  Settled();
  size_t mark = server.logSize();
  {
    // The text of row 0 comes late.
    screentest::HeldReplies held(server, 4650);
    DoubleTapCell(kList, 0, 1, {60, 163}, 17, 17);
    Delivered();
    DoubleTapCell(kList, 1, 1, {60, 163}, 17, 17);
    Delivered();
  }
  auto [title, text] = ReadArticle();
  EXPECT_EQ(title, news::Notices()[0].title);
  EXPECT_EQ(text.substr(0, text.find("\r\n")),
            "1. 제출인: " + news::Notices()[0].title.substr(0, news::Notices()[0].title.find(' ')));
  EXPECT_EQ(server.requests(4650, mark).size(), 1u);
}

// A reply that cannot be opened does not end the query's wait.
TEST_F(NewsIndexTest, OnlyRepliesThePacketLayerOpensCountAgainstTheQuery) {
  OpenNewsIndex();
  ASSERT_TRUE(WaitTitles(kList, 1, Titles(0, 10)));
  Settled();
  ASSERT_FALSE(plat::win::WaitCursorShown());
  // The announcements come enciphered with a check value the session refuses.
  server.setHandler(4640, [](simsrv::HandlerContext& ctx, const simsrv::Request& q, simsrv::Reply& r) {
    news::NoticeList(ctx, q, r);
    r.encipher = true;
  });
  simsrv::Fault tamper;
  tamper.kind = simsrv::FaultKind::TamperMac;
  tamper.code = 4640;
  server.setFault(tamper);
  ASSERT_TRUE(d->Tap(kQuery));
  ExpectBox("ERROR : 데이터 수신 에러");
  EXPECT_FALSE(TakeBox().empty());  // the session's reason
  Settled();
  // The quote and the indices came, the announcements did not: the query still waits, until its
  // time-out.
  EXPECT_EQ(Grid(kIndices).size(), 3u);
  EXPECT_TRUE(plat::win::WaitCursorShown());
  d->Advance(10000);
  EXPECT_FALSE(plat::win::WaitCursorShown());
}

// A news plug-in whose socket layer cannot start says so and does not load; once the layer starts,
// the screen loads and works.
TEST_F(NewsTest, APluginWhoseSocketLayerCannotStartDoesNotLoad) {
  for (const char16_t* name : {u"VX4620.dll", u"VX4630.dll", u"VX4250.dll"}) {
    SCOPED_TRACE(Utf8(name));
    PlatFailWSAStartup(WSASYSNOTREADY);
    std::atomic<bool> done{false};
    std::atomic<HMODULE> loaded{nullptr};
    std::atomic<DWORD> error{0};
    const std::u16string path = u"\\Program Files\\Quorvan\\Bin\\" + std::u16string(name);
    d->Ui([&] {
      loaded = LoadLibrary(path.c_str());
      error = GetLastError();
      done = true;
    });
    ExpectBox("Windows sockets initialization failed.");
    PlatFailWSAStartup(0);
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_EQ(loaded.load(), nullptr);
    EXPECT_EQ(error.load(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  }
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  EXPECT_TRUE(NoBox());
}

// ---- Late articles, quick page taps and the wait cursor ------------------------------------------

// An article that comes after the reply time-out still opens under its own headline: alone, and
// with a double tap on another row since, whose article then opens under its headline too. VX4250
// sends nothing for a second double tap until the first article's time-out.
TEST_F(NewsTest, AnArticleThatComesAfterTheTimeOutOpensUnderItsOwnHeadline) {
  for (const ArticleList& l : {kNewsList, kNoticeList, kIndexNoticeList}) {
    SCOPED_TRACE(Utf8(l.screen));
    const std::vector<std::string> headlines = OpenRows(l, 1);
    {
      screentest::HeldReplies held(server, l.code);
      DoubleTapRow(l, 0);
      Delivered();
      d->Advance(10000);
      Delivered();
      EXPECT_FALSE(ArticleOpen());
    }
    auto [title, text] = ReadArticle();
    EXPECT_EQ(title, headlines[0]);
    EXPECT_EQ(ShownFirstLine(text), FirstLine(l.code, 0));
    Settled();
    EXPECT_FALSE(ArticleOpen());

    SCOPED_TRACE("a double tap since");
    TwoDoubleTapsOnASlowLine(l, true);
  }
}

// The server loses the reply to one article request (or nine, beyond the eight the screens once
// kept): the double taps after it still ask, and each article opens under its own headline. The
// first tap after a loss asks for the item's quote before the article (its reply shows the lost
// one over); a tap after an article that came asks for the article alone. VX4250 sends nothing
// while the lost one is within its reply time-out.
TEST_F(NewsTest, ALostArticleThenTwoMoreOpenUnderTheirOwnHeadlines) {
  struct Case {
    ArticleList list;
    int lost;
  };
  const Case cases[] = {{kNewsList, 1}, {kNoticeList, 1}, {kIndexNoticeList, 1},
                        {kNewsList, 9}, {kNoticeList, 9}, {kIndexNoticeList, 9}};
  for (const Case& c : cases) {
    const ArticleList& l = c.list;
    SCOPED_TRACE(Utf8(l.screen) + " " + std::to_string(c.lost) + " lost");
    const std::vector<std::string> headlines = OpenRows(l, 4);
    Lose(server, l.code, c.lost);
    size_t mark = server.logSize();
    std::vector<int> asked;
    for (int i = 0; i < c.lost; ++i) {
      if (i > 0 && l.oneAtATime) {
        DoubleTapRow(l, 3);  // within the time-out of the one lost: nothing
        Settled();
        d->Advance(10000);
      }
      DoubleTapRow(l, i % 2);
      Settled();
      if (i > 0) asked.push_back(4101);
      asked.push_back(l.code);
    }
    EXPECT_EQ(quotetest::Codes(*this, mark), asked);
    EXPECT_FALSE(ArticleOpen());
    if (l.oneAtATime) d->Advance(10000);
    for (int row : {2, 3}) {
      SCOPED_TRACE(row);
      size_t before = server.logSize();
      DoubleTapRow(l, row);
      auto [title, text] = ReadArticle();
      EXPECT_EQ(title, headlines[static_cast<size_t>(row)]);
      EXPECT_EQ(ShownFirstLine(text), FirstLine(l.code, static_cast<size_t>(row)));
      const std::vector<int> want = row == 2 ? std::vector<int>{4101, l.code} : std::vector<int>{l.code};
      EXPECT_EQ(quotetest::Codes(*this, before), want);
      if (row == 2) {
        EXPECT_EQ(PacketSince(4101, before), QuoteRequest(l, "005930"));
      }
    }
    Settled();
    EXPECT_FALSE(ArticleOpen());
    EXPECT_TRUE(NoBox());
  }
}

// Nine double taps while nothing comes back (more articles in doubt than the screens keep): each
// asks, and once the replies come every article that opens is under its own row's headline or
// none, the last under its own.
TEST_F(NewsTest, DoubleTapsBeyondTheArticlesKeptStillAskAndTakeNoOtherHeadline) {
  for (const ArticleList& l : {kNewsList, kNoticeList}) {
    SCOPED_TRACE(Utf8(l.screen));
    const std::vector<std::string> headlines = OpenRows(l, 8);
    const int taps = 9;
    size_t mark = server.logSize();
    {
      screentest::HeldReplies held(server, l.code);
      for (int i = 0; i < taps; ++i) {
        DoubleTapRow(l, i % 8);
        Delivered();
      }
    }
    Settled();  // every text has come; they open one after the other
    std::vector<int> asked = {l.code};
    for (int i = 1; i < taps; ++i) asked.insert(asked.end(), {4101, l.code});
    std::string title, text;
    for (int dialogs = 0; dialogs < taps && (dialogs == 0 || ArticleOpen()); ++dialogs) {
      std::tie(title, text) = ReadArticle();
      if (title.empty()) continue;
      size_t row = static_cast<size_t>(std::find(headlines.begin(), headlines.end(), title) - headlines.begin());
      ASSERT_LT(row, headlines.size()) << title;
      EXPECT_EQ(ShownFirstLine(text), FirstLine(l.code, row));
    }
    EXPECT_EQ(title, headlines[static_cast<size_t>((taps - 1) % 8)]);
    EXPECT_EQ(quotetest::Codes(*this, mark), asked);
    EXPECT_FALSE(ArticleOpen());
  }
}

// The reply to an article request and the quote asked before the next one are both lost: the next
// text may answer either request, so once its reply time-out has passed with nothing to tell it
// apart it opens without a headline, never under the first row's. A query answered whole settles
// the requests lost: the next article opens under its own headline, asked for alone.
TEST_F(NewsTest, ATextThatMayAnswerEitherOfTwoRequestsOpensWithoutAHeadline) {
  for (const ArticleList& l : {kNewsList, kNoticeList, kIndexNoticeList}) {
    SCOPED_TRACE(Utf8(l.screen));
    const std::vector<std::string> headlines = OpenRows(l, 3);
    Lose(server, l.code);
    Lose(server, 4101);
    DoubleTapRow(l, 0);
    Settled();
    if (l.oneAtATime) d->Advance(10000);
    DoubleTapRow(l, 1);
    Settled();
    EXPECT_FALSE(ArticleOpen());
    d->Advance(10000);
    auto [title, text] = ReadArticle();
    EXPECT_EQ(title, "");
    EXPECT_EQ(ShownFirstLine(text), FirstLine(l.code, 1));

    ASSERT_TRUE(d->Tap(kQuery));
    Settled();
    size_t mark = server.logSize();
    DoubleTapRow(l, 2);
    auto [title2, text2] = ReadArticle();
    EXPECT_EQ(title2, headlines[2]);
    EXPECT_EQ(ShownFirstLine(text2), FirstLine(l.code, 2));
    EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{l.code}));
    EXPECT_FALSE(ArticleOpen());
    EXPECT_TRUE(NoBox());
  }
}

// An article asked for just before the link drops never comes; the host hands the screen a new
// connection, which may carry the old one's socket number (here the same). A double tap on
// another row then asks for that row, and its article opens under its own headline.
TEST_F(NewsTest, AnArticleLostWithTheOldConnectionTakesNoLaterHeadline) {
  for (const ArticleList& c : {kNewsList, kNoticeList, kIndexNoticeList}) {
    SCOPED_TRACE(Utf8(c.screen));
    Open(c.screen);
    ASSERT_TRUE(WaitFor([&] { return Column(c.grid, c.column).size() >= 2; }));
    Settled();
    const std::vector<std::string> headlines = Column(c.grid, c.column);
    server.setFault({simsrv::FaultKind::NoReply, c.code, 0, 1});
    size_t mark = server.logSize();
    DoubleTapRow(c, 0);
    ASSERT_TRUE(server.waitForRequest(c.code, 3000, nullptr, mark));
    Settled();
    d->Ui([&] { SendMessage(dlg, WM_VX_CODES_READY, 0, static_cast<LPARAM>(thread->GetSocket())); });

    mark = server.logSize();
    DoubleTapRow(c, 1);
    ASSERT_TRUE(server.waitForRequest(c.code, 3000, nullptr, mark)) << "the second row is asked for";
    auto [title, body] = ReadArticle();
    EXPECT_EQ(title, headlines[1]);
    Settled();
    EXPECT_FALSE(ArticleOpen());
  }
}

// Two quick "다음" taps while the first page is on its way: one request goes out, the page that
// comes is shown as page 2, and the pages on either side go with their own keys. Both lists: the
// newest headlines and the search.
TEST_F(NewsTest, ASecondPageTapWhileAPageIsAwaitedDoesNothing) {
  auto found = About("삼성전자");
  ASSERT_GT(found.size(), 8u);
  const auto& all = news::Articles();
  struct Case {
    const char* what;
    bool search;
    uint16_t code;
    Bytes first, second;  // the requests of pages 1 and 2
    std::vector<const news::Article*> page2;
  };
  const Case cases[] = {
      {"list", false, 4620, ListRequest(0), ListRequest(1, KeyOf(all[8], 22)), Slice(8, 8)},
      {"search",
       true,
       4625,
       SearchRequest(0, "삼성전자"),
       SearchRequest(1, "삼성전자", KeyOf(*found[8], 20)),
       {found.begin() + 8, found.begin() + static_cast<long>(std::min<size_t>(found.size(), 16))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
    if (c.search) {
      ASSERT_TRUE(d->Type(kSearchCode, "05930"));
      ASSERT_TRUE(WaitHeadlines({found.begin(), found.begin() + 8}));
    }
    Settled();
    size_t mark = server.logSize();
    {
      // The page comes late; meanwhile "다음" and "이전" are tapped again.
      screentest::HeldReplies held(server, c.code);
      ASSERT_TRUE(d->Tap(kNext));
      ASSERT_TRUE(d->Tap(kNext));
      ASSERT_TRUE(d->Tap(kPrev));
      Delivered();
    }
    // Shown as page 2.
    ASSERT_TRUE(WaitHeadlines(c.page2));
    Settled();
    EXPECT_EQ(server.requests(c.code, mark).size(), 1u);
    EXPECT_EQ(PacketSince(c.code, mark), c.second);
    EXPECT_TRUE(Enabled(kPrev));
    EXPECT_EQ(TapAndPacket(kPrev, c.code), c.first);
    ASSERT_TRUE(
        WaitHeadlines(c.search ? std::vector<const news::Article*>(found.begin(), found.begin() + 8) : Slice(0, 8)));
    Settled();
    EXPECT_EQ(TapAndPacket(kNext, c.code), c.second);
    ASSERT_TRUE(WaitHeadlines(c.page2));
    Settled();
  }
}

// The wait cursor shows while a reply is awaited after "조회" and the paging of VX4620, and ends at
// the time-out (the replies come later still); "검색", VX4630's "이전" and "다음" and a double tap on
// a headline show none. After the server's refusal of any of them no cursor is left.
TEST_F(NewsTest, TheWaitCursorShowsOnlyWhereTheScreenWaitsAndEndsOnEveryPath) {
  using Step = std::function<void()>;
  auto tap = [this](int id) { return Step([this, id] { ASSERT_TRUE(d->Tap(id)); }); };
  auto doubleTap = [this](int grid, int column, std::vector<int> widths, int height) {
    return Step([=, this] { DoubleTapCell(grid, 0, column, widths, height, height); });
  };
  auto none = Step([] {});
  struct Case {
    const char* what;
    const char16_t* screen;
    Step prepare, action;
    uint16_t code;                // the action's request, refused in the second run
    std::vector<uint16_t> codes;  // the screen's requests, answered late in the first run
    bool cursor;
  };
  const std::vector<uint16_t> news = {4101, 4620, 4625, 4630}, notices = {4101, 4640, 4650},
                              both = {4101, 4640, 4650, 4175};
  const Case cases[] = {
      {"VX4620 조회", u"VX4620.dll", none, tap(kQuery), 4620, news, true},
      {"VX4620 다음", u"VX4620.dll", none, tap(kNext), 4620, news, true},
      {"VX4620 검색", u"VX4620.dll", none, tap(kSearch), 4620, news, false},
      {"VX4620 double tap", u"VX4620.dll", none, doubleTap(kGrid, 2, {50, 50, 220, 1}, 17), 4630, news, false},
      {"VX4630 조회", u"VX4630.dll", none, tap(kQuery), 4640, notices, true},
      {"VX4630 다음", u"VX4630.dll", none, tap(kNext), 4640, notices, false},
      {"VX4630 이전", u"VX4630.dll", tap(kNext), tap(kPrev), 4640, notices, false},
      {"VX4630 double tap", u"VX4630.dll", none, doubleTap(kGrid, 2, {50, 50, 220, 1}, 16), 4650, notices, false},
      {"VX4250 조회", u"VX4250.dll", none, tap(kQuery), 4640, both, true},
      {"VX4250 double tap", u"VX4250.dll", none, doubleTap(1357, 1, {60, 163}, 17), 4650, both, false},
  };
  auto restore = [&](const Case& c) {
    auto defaults = simsrv::DefaultHandlers();
    for (uint16_t code : c.codes) server.setHandler(code, defaults[code]);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool refused : {false, true}) {
      SCOPED_TRACE(refused ? "refused" : "unanswered");
      Open(c.screen);
      ASSERT_TRUE(WaitFor([&] { return Grid(c.screen == std::u16string(u"VX4250.dll") ? 1357 : kGrid).size() >= 2; }));
      Settled();
      c.prepare();
      Settled();
      ASSERT_FALSE(plat::win::WaitCursorShown());
      size_t mark = server.logSize();
      if (refused) {
        server.setHandler(c.code, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
          r.Error("알림", "잠시 후 다시 조회하세요.");
        });
        c.action();
        ASSERT_TRUE(server.waitForRequest(c.code, 3000, nullptr, mark));
        ExpectBox("잠시 후 다시 조회하세요.");
        Settled();
        EXPECT_FALSE(plat::win::WaitCursorShown());
        restore(c);
        continue;
      }
      {
        std::vector<std::unique_ptr<screentest::HeldReplies>> late;
        for (uint16_t code : c.codes) late.push_back(std::make_unique<screentest::HeldReplies>(server, code));
        c.action();
        Delivered();
        EXPECT_EQ(plat::win::WaitCursorShown(), c.cursor);
        d->Advance(10000);
        Delivered();
        EXPECT_FALSE(plat::win::WaitCursorShown());
      }
      // The replies come: an article asked for opens (and is closed); no cursor comes back.
      ASSERT_TRUE(server.waitForRequest(c.code, 3000, nullptr, mark));
      if (c.code == 4630 || c.code == 4650) ReadArticle();
      Settled();
      EXPECT_FALSE(plat::win::WaitCursorShown());
    }
  }
}

// The host's query makes the combo's item the current one: the next screen opens on it. On VX4630
// the host's query asks for nothing more than the screen asked for when it started; a later query
// (a finder's pick) asks for the quote of the item picked.
TEST_F(NewsTest, TheQueryMakesTheCombosItemCurrentAndAPickOnTheAnnouncementsAsksForItsQuote) {
  Open();
  ASSERT_TRUE(WaitHeadlines(Slice(0, 8)));
  Settled();
  SetText(IDC_ITEM_COMBO, "00660");
  size_t mark = server.logSize();
  d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101, 4620}));
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("000660"));
  EXPECT_EQ(PacketSince(4620, mark), ListRequest(0));

  mark = server.logSize();
  ScreenHost::Open(std::u16string(u"VX4630.dll"));
  ASSERT_TRUE(WaitFor([&] { return Text(9903) == "SK하이닉스"; })) << Text(9903);
  EXPECT_EQ(Text(IDC_ITEM_COMBO), "00660");
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101, 4640}));
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("000660"));
  ASSERT_TRUE(WaitFor([&] { return Column(kGrid, 2).size() == 10; }));
  Settled();
  SetText(IDC_ITEM_COMBO, "05930");
  mark = server.logSize();
  d->Ui([&] { SendMessage(dlg, WM_VX_QUERY, 0, 0); });
  EXPECT_EQ(quotetest::Codes(*this, mark), (std::vector<int>{4101}));
  EXPECT_EQ(PacketSince(4101, mark), QuoteRequest("005930"));
  ASSERT_TRUE(WaitFor([&] { return Text(9903) == "삼성전자"; }));
  EXPECT_FALSE(plat::win::WaitCursorShown());
}

}  // namespace
