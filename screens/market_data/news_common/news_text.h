// What the news and announcement screens share: the article dialog (CNewsTextDlg) and the order in
// which articles open, the headline each article opens under (ArticleRequests), the article text
// made from the fixed-width lines of a reply, and the date and time cells of their lists.
//
// The article dialog's template lives in each plug-in (its resources are the plug-in's own):
//
//   constexpr auto kArticleItems = vxnews::ArticleItems(u"닫 기");
//   constexpr plat::DialogTemplate kArticle = vxnews::ArticleTemplate(kArticleItems);
//   PLAT_RESOURCE(plat::res::Dialog, 132, &kArticle, sizeof kArticle);
//   ...
//   vxnews::CNewsTextDlg dlg(132, title, text);
//   dlg.DoModal();
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "plat/afx.h"
#include "vxbase/asked_requests.h"
#include "vxbase/vx_dlg.h"
#include "vxskeleton/list_screen.h"

namespace vxnews {

// Controls of the article dialog.
constexpr int kArticleText = 1005;   // multi-line edit: the article
constexpr int kArticleTitle = 1008;  // static: the headline
constexpr int kArticleFrame = 1009;  // frame "제목 : " around the headline

// The article dialog's controls: the headline in its frame, the text, and button IDOK with
// `closeText`, which closes it.
constexpr std::array<plat::DialogItemTemplate, 4> ArticleItems(const WCHAR* closeText) {
  return {{
      {u"BUTTON", kArticleFrame, u"제목 : ", WS_VISIBLE | BS_GROUPBOX, 0, 2, 2, 236, 44},
      {u"STATIC", kArticleTitle, u"", WS_VISIBLE | SS_LEFT, 0, 8, 18, 224, 24},
      {u"EDIT", kArticleText, u"", WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
       2, 50, 236, 238},
      {u"BUTTON", IDOK, closeText, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 80, 292, 80, 24},
  }};
}
// The full-screen dialog around them.
constexpr plat::DialogTemplate ArticleTemplate(const std::array<plat::DialogItemTemplate, 4>& items) {
  return {WS_POPUP | WS_VISIBLE, 0, 0, 0, 240, 320, u"", nullptr, u"Tahoma", 13, items.data(), items.size()};
}

// The modal article dialog: a framework dialog without a parent, full-screen, the headline in
// 1008 and the text bound to the edit 1005.
class CNewsTextDlg : public CDialog {
 public:
  CNewsTextDlg(UINT templateId, const CString& title, const CString& text)
      : CDialog(templateId, nullptr), m_title(title), m_text(text) {}

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_title;
  CString m_text;
};

// The message a screen posts itself to open the article once its packet handler has returned.
constexpr UINT kShowArticle = WM_APP + 1;

// The articles of text replies, opened from the screen's own message rather than inside the packet
// handler: the receive thread does not wait while the user reads.
// One article dialog is open at a time: a text that comes while one is open (or before it has
// opened) waits, and the texts open one after the other in the order they came. At most kWaiting
// wait; beyond, the oldest waiting is dropped.
class ArticleShow {
 public:
  // Keeps `text` under `title` (empty: the article opens without a headline) and posts
  // kShowArticle to `screen` unless one is on its way or an article is open.
  void Take(CWnd* screen, const CString& title, const CString& text);
  // On kShowArticle: runs the article dialog of template `templateId` with the oldest text
  // waiting until it closes; then posts kShowArticle to `screen` again when another waits.
  void Show(CWnd* screen, UINT templateId);
  // An article dialog is open: the screen under it keeps from taking the focus, which would bring
  // it over the article.
  bool Showing() const { return m_showing; }

 private:
  static constexpr int kWaiting = 8;
  struct Waiting {
    CString title;
    CString text;
  };
  Waiting m_waiting[kWaiting];
  int m_first = 0;
  int m_count = 0;
  bool m_posted = false;
  bool m_showing = false;
};

// How long a screen waits for a reply before it stops waiting for it (the wait cursor's time-out).
constexpr DWORD kReplyTimeoutMs = VX_REPLY_TIMEOUT_MS;
// The timer of a text held until it is told apart (ArticleRequests).
constexpr UINT_PTR kHeldTextTimer = 1001;

// The article requests of a screen whose replies have not been told apart yet, with the headline
// of the row each asked for; an article opens under a headline only when its reply can answer no
// other request.
//
// A text reply carries no key. The server answers the requests of a connection one after the
// other, so a text answers the oldest article request still waiting (the record of requests pairs
// it so) unless that one was lost: then it answers a later one, and order alone cannot tell. So:
// - a text opens under the headline of the request it was paired with when no later article
//   request waits (a lost one paired would leave the one answered waiting);
// - otherwise it is held, and a later reply paired as surely (none of its transaction left
//   waiting) tells it apart: the held text answers the request it was paired with when no article
//   request went out between that one and the later reply's. Told apart or not, it opens then,
//   or after the reply time-out; without a headline rather than under one that may not be its own.
//   Once a held text had to wait for the time-out (more than one reply was lost), texts in doubt
//   open at once until a reply is paired for sure again;
// - a reply to any request settles the article requests sent before it: not answered by then,
//   they never will be. So a double tap while an article request is in doubt first asks for the
//   item's quote again (Separated): its reply, coming before the new text, shows the earlier
//   requests over, and the new text is the new request's. A lost article costs that article only.
//
// Fixed storage: at most kMost requests in doubt are kept, and one text held; beyond, the oldest
// request is forgotten (its text, should it come, opens without a headline) and the text held
// before opens as it is.
class ArticleRequests {
 public:
  static constexpr int kMost = 8;

  // `screen` sends the requests, runs the held-text timer and receives the articles through `show`.
  ArticleRequests(vxskel::CVXScreenDlg* screen, ArticleShow* show) : m_screen(screen), m_show(show) {}

  // Asks for the article of the row headed `title` with `asked` (true when the request went out),
  // behind the item's quote while an earlier text is in doubt (Separated).
  template <typename Send>
  void Ask(const CString& title, Send&& asked) {
    if (InDoubt()) {
      m_screen->RequestItemBase();
      Separated(m_screen->LastSentSerial());
    }
    if (asked()) Sent(m_screen->LastSentSerial(), title, GetTickCount());
  }
  // A packet of `code` that the screen is about to handle, before anything of it is shown (a box
  // lets later replies in): a text reply (`textCode`) is paired with its request (Answered), any
  // other reply settles the article requests sent before its own (Settle). False when it answers
  // a quote asked only to tell the texts apart: nothing of it is shown.
  bool Received(uint16_t code, uint16_t textCode) {
    const AskedRequest* r = m_screen->Answering();
    if (!r) return true;
    if (code == textCode) {
      Answered(*r);
      return true;
    }
    return !Settle(*r);
  }

  // True when the newest article request in doubt went out less than the reply time-out before
  // `now`.
  bool AskedWithin(DWORD now) const { return m_count > 0 && now - m_asked[m_count - 1].at < kReplyTimeoutMs; }
  // The article of that reply (a refused one has none): it opens under the headline of the request
  // it answers, or is held until told apart, or opens without a headline. Without a reply
  // Answered, it is not shown.
  void Open(const CString& text);
  // kHeldTextTimer: the text held opens as it is.
  void TimedOut();
  // The requests went out on a connection that has been replaced: none will be answered.
  void Forget();

 private:
  struct Asked {
    uint32_t serial = 0;
    DWORD at = 0;
    CString title;
  };
  enum class Reply { None, Titled, Untitled, Held };
  // True while an article request's reply is in doubt: a new request then goes out behind a
  // quote request (Separated), whose reply tells the texts apart.
  bool InDoubt() const { return m_count > 0 || m_forgotten != 0; }
  // The quote request `serial` went out only to tell the texts apart: its reply is not shown.
  void Separated(uint32_t serial);
  // The article request `serial` went out at `now` for the row headed `title`.
  void Sent(uint32_t serial, const CString& title, DWORD now);
  // A text reply came (whatever its status, before it is read), paired with the article request
  // `paired` (Answering()).
  void Answered(const AskedRequest& paired);
  // A reply of another transaction came, paired with the screen's request `paired`: every article
  // request sent before that one is over. True when it answers for sure a request that only told
  // the texts apart: the reply is not shown.
  bool Settle(const AskedRequest& paired);
  // Requests before `serial` are over.
  void DropBefore(uint32_t serial);
  const Asked* Find(uint32_t serial) const;
  // Opens the text held: under the headline of the request it was paired with when a reply that
  // answers request `exact` for sure (0: none) shows it was that one's.
  void OpenHeld(uint32_t exact);

  vxskel::CVXScreenDlg* m_screen;
  ArticleShow* m_show;
  Asked m_asked[kMost];  // oldest first
  int m_count = 0;
  uint32_t m_forgotten = 0;  // the newest request dropped from a full list (0: none)
  uint32_t m_separators[kMost] = {};
  int m_separatorCount = 0;
  Reply m_reply = Reply::None;  // how the text of the reply in hand opens
  CString m_replyTitle;
  bool m_holdFailed = false;  // a held text opened at the time-out: none is held until a sure pairing
  bool m_holding = false;     // a text reply in doubt is held
  bool m_heldText = false;    // its text has come (a refused one has none)
  uint32_t m_heldFor = 0;     // the request it was paired with: the oldest it may answer
  CString m_held;
};

// The plug-in's start: the socket layer is started when the plug-in loads. When it cannot start,
// the plug-in's string resource `failText` is shown and the plug-in does not load (FALSE).
BOOL StartSockets(HMODULE self, int failText);

// In each plug-in's source, at namespace scope: its string `stringId` "Windows sockets
// initialization failed." and its start.
#define VXNEWS_SOCKETS_AT_LOAD(stringId)                                                \
  namespace {                                                                           \
  const char16_t kSocketsFailed[] = u"Windows sockets initialization failed.";          \
  PLAT_RESOURCE(plat::res::String, stringId, kSocketsFailed, sizeof kSocketsFailed);    \
  }                                                                                     \
  extern "C" __attribute__((visibility("default"))) BOOL PlatModuleInit(HMODULE self) { \
    return vxnews::StartSockets(self, stringId);                                        \
  }

// The row a double tap chose in `grid`: the hidden key of its column 0 (exactly `keyWidth` bytes)
// into `key` and the text of column `titleColumn` into `title`; false when no row with a key was
// chosen.
bool TappedRow(V_Grid* grid, int titleColumn, int keyWidth, unsigned char* key, CString* title);

// How the lines of an article are cut.
enum class LineCut {
  Trim,      // leading and trailing blanks, tabs, CRs and LFs removed
  AtLastCr,  // trailing blanks passed over; a CR that then ends the line cuts it there
};

// The article of a text reply: byte 0 the line count (signed), then lines of `width` bytes. Only
// the lines the body holds are read, whatever the count claims; each ends with CR LF in the text.
// `lines` receives the number of lines taken (0 for a count below 1).
CString ArticleText(const unsigned char* body, int len, int width, LineCut cut, int* lines = nullptr);
// The number of lines a text reply holds: its count limited to the lines inside the body.
int ArticleLines(const unsigned char* body, int len, int width);

// Column `column` of `row`: a date (year within the century, month, day) as "YY-MM-DD"; column
// `column + 1` a time (hour, minute, second) as "HH:MM:SS" unless `time` is null. Centred, in `font`.
void SetDateTimeCells(V_Grid* grid, int row, int column, const unsigned char* date, const unsigned char* time,
                      HFONT font);
// A text field of code page 949 as a cell: up to its first zero byte, at most `width` bytes.
void SetTextCell(V_Grid* grid, int row, int column, const unsigned char* field, int width, HFONT font);

}  // namespace vxnews
