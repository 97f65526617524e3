#include "news_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "glimmet/net_value.h"
#include "glimmet/text_util.h"
#include "vxbase/vx_dlg.h"

namespace vxnews {

BOOL CNewsTextDlg::OnInitDialog() {
  BOOL result = CDialog::OnInitDialog();
  VXFullScreenDialog(m_hWnd);
  SetDlgItemText(kArticleTitle, m_title);
  return result;
}

void CNewsTextDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kArticleText, m_text);
}

void ArticleShow::Take(CWnd* screen, const CString& title, const CString& text) {
  if (m_count == kWaiting) {
    m_waiting[m_first] = Waiting{};
    m_first = (m_first + 1) % kWaiting;
    --m_count;
  }
  Waiting& w = m_waiting[(m_first + m_count) % kWaiting];
  w.title = title;
  w.text = text;
  ++m_count;
  if (m_posted || m_showing || !screen) return;
  m_posted = true;
  screen->PostMessage(kShowArticle);
}

void ArticleShow::Show(CWnd* screen, UINT templateId) {
  m_posted = false;
  if (m_showing || m_count == 0) return;
  m_showing = true;
  {
    Waiting next = m_waiting[m_first];
    m_waiting[m_first] = Waiting{};
    m_first = (m_first + 1) % kWaiting;
    --m_count;
    CNewsTextDlg dlg(templateId, next.title, next.text);
    dlg.DoModal();
  }
  m_showing = false;
  if (m_count > 0 && screen) {
    m_posted = true;
    screen->PostMessage(kShowArticle);
  }
}

void ArticleRequests::DropBefore(uint32_t serial) {
  int over = 0;
  while (over < m_count && m_asked[over].serial < serial) ++over;
  for (int i = over; i < m_count; ++i) m_asked[i - over] = m_asked[i];
  for (int i = m_count - over; i < m_count; ++i) m_asked[i] = Asked{};
  m_count -= over;
  if (m_forgotten != 0 && m_forgotten < serial) m_forgotten = 0;
}

const ArticleRequests::Asked* ArticleRequests::Find(uint32_t serial) const {
  for (int i = 0; i < m_count; ++i)
    if (m_asked[i].serial == serial) return &m_asked[i];
  return nullptr;
}

void ArticleRequests::OpenHeld(uint32_t exact) {
  if (!m_holding) return;
  m_screen->KillTimer(kHeldTextTimer);
  CString title;
  // The held text answers a request from the one it was paired with on, sent before the request
  // `exact` (its reply came after the text): the paired one's alone when none went out between.
  // (Forgotten requests are older than any kept, so a kept one paired has none after it.)
  const Asked* paired = Find(m_heldFor);
  bool between = false;
  for (int i = 0; i < m_count; ++i) between |= m_asked[i].serial > m_heldFor && m_asked[i].serial < exact;
  if (paired && exact > m_heldFor && !between) title = paired->title;
  if (m_heldText) m_show->Take(m_screen, title, m_held);
  m_holding = m_heldText = false;
  m_heldFor = 0;
  m_held = CString();
}

void ArticleRequests::Separated(uint32_t serial) {
  if (serial == 0) return;
  if (m_separatorCount == kMost) {
    // The oldest separator's reply, should it still come, is shown as a quote: no harm.
    std::copy(m_separators + 1, m_separators + kMost, m_separators);
    --m_separatorCount;
  }
  m_separators[m_separatorCount++] = serial;
}

void ArticleRequests::Sent(uint32_t serial, const CString& title, DWORD now) {
  if (m_count == kMost) {
    // Forgotten, not refused: a double tap always asks. (A text held for the request forgotten
    // opens without its headline.)
    m_forgotten = m_asked[0].serial;
    for (int i = 1; i < m_count; ++i) m_asked[i - 1] = m_asked[i];
    m_asked[--m_count] = Asked{};
  }
  m_asked[m_count++] = Asked{serial, now, title};
}

void ArticleRequests::Answered(const AskedRequest& paired) {
  // Paired for sure when no later request of the transaction waits.
  const bool sure = CAskedRequests::Shared().WaitingOf(paired.code) == 0;
  OpenHeld(sure ? paired.serial : 0);
  DropBefore(paired.serial);
  m_replyTitle = CString();
  if (sure) m_holdFailed = false;
  if (!sure && m_holdFailed) {
    m_reply = Reply::Untitled;
    return;
  }
  if (!sure) {
    m_holding = true;
    m_heldFor = paired.serial;
    m_screen->SetTimer(kHeldTextTimer, kReplyTimeoutMs, nullptr);
    m_reply = Reply::Held;
    return;
  }
  const Asked* asked = Find(paired.serial);
  m_reply = asked ? Reply::Titled : Reply::Untitled;  // a request forgotten: its headline with it
  if (asked) m_replyTitle = asked->title;
  DropBefore(paired.serial + 1);
}

void ArticleRequests::Open(const CString& text) {
  const Reply reply = m_reply;
  m_reply = Reply::None;
  if (reply == Reply::None) return;
  if (reply == Reply::Held && m_holding && !m_heldText) {
    m_held = text;
    m_heldText = true;
    return;
  }
  m_show->Take(m_screen, reply == Reply::Titled ? m_replyTitle : CString(), text);
}

void ArticleRequests::TimedOut() {
  if (!m_holding) return;
  m_holdFailed = true;
  OpenHeld(0);
}

bool ArticleRequests::Settle(const AskedRequest& paired) {
  const bool sure = CAskedRequests::Shared().WaitingOf(paired.code) == 0;
  if (sure) m_holdFailed = false;
  OpenHeld(sure ? paired.serial : 0);
  bool separator = false;
  int kept = 0;
  for (int i = 0; i < m_separatorCount; ++i) {
    // Paired for sure only: a reply paired with a lost separator answers a quote asked since.
    if (m_separators[i] == paired.serial) separator = sure;
    if (m_separators[i] > paired.serial) m_separators[kept++] = m_separators[i];  // the older ones are over too
  }
  m_separatorCount = kept;
  DropBefore(paired.serial);
  return separator;
}

void ArticleRequests::Forget() {
  OpenHeld(0);
  m_holdFailed = false;
  DropBefore(UINT32_MAX);
  m_forgotten = 0;
  m_separatorCount = 0;
}

BOOL StartSockets(HMODULE self, int failText) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) == 0) return TRUE;
  size_t size = 0;
  const auto* text = static_cast<const WCHAR*>(plat::res::Find(self, plat::res::String, failText, &size));
  int length = 0;
  while (text && length < static_cast<int>(size / sizeof(WCHAR)) && text[length]) ++length;
  AfxMessageBox(CString(text ? text : u"", length));
  return FALSE;
}

bool TappedRow(V_Grid* grid, int titleColumn, int keyWidth, unsigned char* key, CString* title) {
  if (!grid || !key || !title) return false;
  int column = -1, row = -1;
  grid->get_select_info(&column, &row);
  V_Grid_Cell* keyCell = row >= 0 ? grid->get_cell(0, row) : nullptr;
  V_Grid_Cell* text = row >= 0 ? grid->get_cell(titleColumn, row) : nullptr;
  if (!keyCell || !text || keyCell->get_res_text_len() != keyWidth || !keyCell->get_res_text()) return false;
  std::memcpy(key, keyCell->get_res_text(), static_cast<size_t>(keyWidth));
  *title = text->get_text_wchar() ? CString(text->get_text_wchar()) : CString();
  return true;
}

int ArticleLines(const unsigned char* body, int len, int width) {
  if (!body || len < 1 || width < 1) return 0;
  int count = static_cast<signed char>(body[0]);
  return vxskel::RecordsHeld(count, len, 1, width);
}

namespace {

// One line of `width` bytes as a string ended after its first zero byte or its width.
std::string LineOf(const unsigned char* p, int width) {
  const auto* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, static_cast<size_t>(width)));
}

std::string Cut(const std::string& line, LineCut cut) {
  if (cut == LineCut::Trim) {
    std::string out(line.size() + 1, '\0');
    if (!trim_all(out.data(), static_cast<int>(out.size()), line.c_str())) return std::string();
    out.resize(std::strlen(out.c_str()));
    return out;
  }
  size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  if (end > 0 && line[end - 1] == '\r') return line.substr(0, end - 1);
  return line;
}

}  // namespace

CString ArticleText(const unsigned char* body, int len, int width, LineCut cut, int* lines) {
  int n = ArticleLines(body, len, width);
  if (lines) *lines = n;
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += Cut(LineOf(body + 1 + i * width, width), cut);
    text += "\r\n";
  }
  return CString::FromMultiByte(text.c_str(), static_cast<int>(text.size()));
}

void SetDateTimeCells(V_Grid* grid, int row, int column, const unsigned char* date, const unsigned char* time,
                      HFONT font) {
  if (!grid || !date) return;
  char text[NET_VALUE_STR_SIZE] = {};
  get_net_value_str(NV_DATE_YMD, date, text, 0, sizeof text);
  vxskel::SetLabelCell(grid->get_cell(column, row), text, font);
  if (!time) return;
  get_net_value_str(NV_TIME_HMS, time, text, 0, sizeof text);
  vxskel::SetLabelCell(grid->get_cell(column + 1, row), text, font);
}

void SetTextCell(V_Grid* grid, int row, int column, const unsigned char* field, int width, HFONT font) {
  V_Grid_Cell* cell = grid ? grid->get_cell(column, row) : nullptr;
  if (!cell || !field) return;
  const auto* text = reinterpret_cast<const char*>(field);
  cell->set_text(text, static_cast<int>(strnlen(text, static_cast<size_t>(width))));
  cell->set_font(font);
  cell->set_str_flag(1);
}

}  // namespace vxnews
