// The record of requests awaiting their replies: which request, and whose, a reply answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vxbase/asked_requests.h"

namespace {

using Whose = CAskedRequests::Whose;

const unsigned char* Key(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

struct Step {
  char what;  // 'n': a request noted, 'r': a reply taken
  uint32_t asker;
  uint16_t code;
  const char* key;  // noted key; for a reply, the key of the request it answers ("": none)
  Whose whose;      // for a reply
  int givenUp;      // for a reply: requests given up on the way
};

// Replies come in the order asked: each answers the oldest request of its transaction, and every
// request of another transaction asked before that one is given up.
TEST(AskedRequests, RepliesAnswerTheirOwnRequestsInOrder) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"one screen, two items",
       {{'n', 1, 4101, "005930", {}, 0},
        {'n', 1, 4101, "000660", {}, 0},
        {'r', 1, 4101, "005930", Whose::Mine, 0},
        {'r', 1, 4101, "000660", Whose::Mine, 0},
        {'r', 1, 4101, "", Whose::Nobody, 0}}},
      {"the screen before asked first",
       {{'n', 1, 4101, "035720", {}, 0},
        {'n', 2, 4101, "005930", {}, 0},
        {'r', 2, 4101, "035720", Whose::Another, 0},
        {'r', 2, 4101, "005930", Whose::Mine, 0}}},
      {"nobody asked",
       {{'n', 1, 4620, "", {}, 0}, {'r', 1, 6100, "", Whose::Nobody, 0}, {'r', 1, 4620, "", Whose::Mine, 0}}},
      {"a reply of a later request gives the earlier ones of other transactions up",
       {{'n', 1, 4630, "a", {}, 0},
        {'n', 1, 4101, "005930", {}, 0},
        {'n', 1, 4630, "b", {}, 0},
        {'r', 1, 4101, "005930", Whose::Mine, 1},
        {'r', 1, 4630, "b", Whose::Mine, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAskedRequests asked;
    int i = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(i++);
      if (s.what == 'n') {
        asked.Note(s.asker, s.code, Key(s.key), static_cast<int>(std::string(s.key).size()));
        continue;
      }
      AskedRequest r;
      int givenUp = 0;
      EXPECT_EQ(asked.Take(
                    s.code, s.asker, &r, [](const AskedRequest&, void* n) { ++*static_cast<int*>(n); }, &givenUp),
                s.whose);
      EXPECT_EQ(givenUp, s.givenUp);
      EXPECT_TRUE(r.KeyIs(s.key, static_cast<int>(std::string(s.key).size())));
      if (s.whose == Whose::Nobody) {
        EXPECT_EQ(r.serial, 0u);
      }
    }
  }
}

// Beyond what the record keeps, the oldest requests are only counted: their replies, which come
// first, answer nobody's request for sure; then the kept ones pair as before.
TEST(AskedRequests, RequestsBeyondTheRecordAreCountedAndPaired) {
  CAskedRequests asked;
  const int extra = 3;
  for (int i = 0; i < CAskedRequests::kMax + extra; ++i) {
    std::string key = std::to_string(i);
    asked.Note(7, 4101, Key(key.c_str()), static_cast<int>(key.size()));
  }
  EXPECT_EQ(asked.Waiting(), CAskedRequests::kMax + extra);
  AskedRequest r;
  for (int i = 0; i < extra; ++i) EXPECT_EQ(asked.Take(4101, 7, &r), Whose::Another) << i;
  for (int i = extra; i < CAskedRequests::kMax + extra; ++i) {
    ASSERT_EQ(asked.Take(4101, 7, &r), Whose::Mine) << i;
    std::string key = std::to_string(i);
    EXPECT_TRUE(r.KeyIs(key.c_str(), static_cast<int>(key.size()))) << i;
  }
  EXPECT_EQ(asked.Waiting(), 0);
}

// A request that could not be sent is taken back; a new connection forgets everything.
TEST(AskedRequests, UnsentRequestsAndANewConnection) {
  CAskedRequests asked;
  const uint32_t a = asked.Note(1, 2310, nullptr, 0);
  const uint32_t b = asked.Note(1, 2310, nullptr, 0);
  EXPECT_LT(a, b);
  asked.Unnote(b);
  EXPECT_EQ(asked.WaitingFor(1), 1);
  AskedRequest r;
  EXPECT_EQ(asked.Take(2310, 1, &r), Whose::Mine);
  EXPECT_EQ(r.serial, a);
  asked.Note(1, 2310, nullptr, 0);
  asked.Note(2, 4101, Key("005930"), 6);
  asked.Clear();
  EXPECT_EQ(asked.Waiting(), 0);
  EXPECT_EQ(asked.Take(2310, 1, &r), Whose::Nobody);
  EXPECT_NE(asked.NewAsker(), asked.NewAsker());
}

// The requests of one transaction still waiting once a reply of it was taken: with none left, the
// reply answers the very request it was paired with; with a later one left, it may answer that one
// (the one paired lost). Requests only counted count too.
TEST(AskedRequests, RequestsOfOneTransactionStillWaiting) {
  CAskedRequests asked;
  asked.Note(1, 4630, Key("a"), 1);
  asked.Note(1, 4101, Key("005930"), 6);
  asked.Note(1, 4630, Key("b"), 1);
  EXPECT_EQ(asked.WaitingOf(4630), 2);
  EXPECT_EQ(asked.WaitingOf(4620), 0);
  AskedRequest r;
  ASSERT_EQ(asked.Take(4630, 1, &r), Whose::Mine);
  EXPECT_TRUE(r.KeyIs("a", 1));
  EXPECT_EQ(asked.WaitingOf(4630), 1);
  ASSERT_EQ(asked.Take(4101, 1, &r), Whose::Mine);
  EXPECT_EQ(asked.WaitingOf(4101), 0);
  ASSERT_EQ(asked.Take(4630, 1, &r), Whose::Mine);
  EXPECT_EQ(asked.WaitingOf(4630), 0);

  for (int i = 0; i < CAskedRequests::kMax + 2; ++i) asked.Note(1, 4101, Key("005930"), 6);
  asked.Note(1, 4630, Key("c"), 1);
  EXPECT_EQ(asked.WaitingOf(4101), CAskedRequests::kMax + 2);
  EXPECT_EQ(asked.WaitingOf(4630), 1);
}

}  // namespace
