// What every screen plug-in carries on top of CVXDlg: the exports MainDlg and EndDlg, the
// plug-in's own socket and dialog, the account list and the "AccountNo" memo, the item-code
// chain between edit 9909 and combo 9901, the number edits with thousands separators, the
// base-quote request 4101, sends and the two receive paths, the socket-status box, the go-to
// buttons, the strip painting and colours and the reply time-out.
//
// The code is linked into each plug-in (static library vx_skeleton, hidden symbols), so each
// plug-in has its own module state: during the half second in which two screens live, one
// plug-in's EndDlg never touches the other's dialog.
//
// A screen:
//   class CZR4310Dlg : public vxskel::CVXScreenDlg {
//    public:
//     CZR4310Dlg() : CVXScreenDlg(kConfig) {}
//     void OnQuery() override;                                // WM_VX_QUERY
//     void OnReply(uint16_t code, const unsigned char* body, int len) override;
//   };
//   VX_SCREEN_EXPORTS(CZR4310Dlg)
#pragma once

#include <cstddef>
#include <cstdint>

#include "plat/afx.h"
#include "plat/winsock.h"
#include "vxbase/asked_requests.h"
#include "vxbase/ee_encrypt.h"
#include "vxbase/messages.h"
#include "vxbase/vx_dlg.h"

namespace vxwire {
struct Field;
class Reader;
}  // namespace vxwire

class CVXSocketThread;
class CCodeManager;
class CMenuConfigFile;

namespace vxskel {

// The account memos (HKEY_LOCAL_MACHINE): the account chosen last on an order or account screen.
#define VX_REG_ORDER_CHANGE (u"Software\\Quorvan\\Zelvix\\Order Change")
// The futures/options accounts' memo.
#define VX_REG_FUTOPT_CHANGE (u"Software\\Quorvan\\FutOpt\\FutOpt Change")
#define VX_ACCOUNT_MEMO (u"AccountNo")

// Control ids are ints, as the dialog functions take them.
using ControlId = int;

// Ids of the skeleton's own controls.
constexpr ControlId kAccountCombo = 1006;
constexpr ControlId kItemName = 9903;
constexpr ControlId kBtnQuery = 8110;
constexpr ControlId kBtnFindIntoEdit = 9704;  // "?" whose pick goes into the item-code edit 9909
constexpr ControlId kStripFirst = 3001;
constexpr ControlId kStripLast = 3012;
constexpr UINT_PTR kReplyTimer = 1000;
// The most characters a number edit shows, separators included ("12,345,678").
constexpr int kNumberEditChars = 10;

// How the item-code combo and edit reach the 4101 request.
enum class ItemChain {
  None,       // no item code on the screen
  Edit,       // combo 9901 copies into edit 9909, whose 5th character requests
  EcnDirect,  // as Edit, and the combo requests by itself too (ECN screens)
  NoEdit,     // no edit 9909: the combo requests directly
};

// What a refused reply (the server's box) does with the wait cursor.
enum class RefusalWait {
  AfterBox,   // ended once the box has been answered
  BeforeBox,  // ended before the box shows
  TimeOut,    // left to the reply time-out
};

struct GoToButton {
  ControlId button;
  UINT screen;
  bool send;  // SendMessage waits for the switch; PostMessage returns at once
};

enum class NumberKind {
  Quantity,   // an over-long text gets its last accepted text back
  Price,      // an over-long text is kept
  PriceWarn,  // as Price, with the "amount exceeded" box
};

struct NumberEdit {
  ControlId id;
  NumberKind kind;
};

// The per-screen settings of the skeleton.
struct ScreenConfig {
  const WCHAR* moduleName = nullptr;  // handheld file name of the plug-in ("ZR4310.dll")
  const WCHAR* title = nullptr;       // shown by the base dialog
  ControlId accountCombo = 0;         // 0: no account list
  ControlId passwordEdit = 0;         // emptied when another account is picked
  ControlId passwordNext = 0;         // focus after the 4th password character
  ItemChain chain = ItemChain::None;
  ControlId itemNameStatic = 0;  // the screen's item name (0: none)
  ControlId itemNext = 0;        // focus after a complete item code
  const GoToButton* goTo = nullptr;
  size_t goToCount = 0;
  const NumberEdit* numbers = nullptr;
  size_t numberCount = 0;
  // The edits the on-screen keypad types into once they have the focus, besides the password edit,
  // the number edits and the item-code edit 9909 (which always take it). No other edit does: a
  // shown value the user taps keeps its text when a key is pressed.
  const ControlId* keypadEdits = nullptr;
  size_t keypadEditCount = 0;
  RefusalWait refusalWait = RefusalWait::AfterBox;  // of a refused reply read in place (plainReplies)
  bool ecnFinder = false;               // the "?" buttons open the ECN finder: the screen's items are ECN items
  const UINT* finderButtons = nullptr;  // buttons after whose drawing the shell bars are hidden again
  size_t finderCount = 0;
  bool fullScreenAfterEveryDraw = false;  // the shell bars are hidden again after every owner-drawn item
  bool reportSendFailure = true;          // WM_VX_SEND_FAILED to the owner when a send fails
  bool stockStrip = true;                 // upper strip 1..208 (else 1..239)
  bool plainReplies = false;              // replies read in place (no packet-layer decoding)
  bool fixedSocketText = false;           // the socket-status box always shows the general text
  bool futOptAccounts = false;            // the futures/options accounts and their memo "FutOpt Change"
  // The reply codes of the screen besides 4101 and 5555. When given, a packet of any other code (a push
  // still registered by the screen before) is dropped unread: no box, no wait-cursor change.
  const uint16_t* replyCodes = nullptr;
  size_t replyCodeCount = 0;
};

// ---- Helpers without a window (tested on their own) ----------------------------------------

// "1234567801" -> "12345678 - 01"; texts shorter than 10 characters come back unchanged.
CString AccountDisplay(const CString& account);
// The 10 digits of a shown account: first 8 and last 2 characters; empty when the text is
// shorter than 10 characters.
CString AccountDigits(const CString& shown);
// Commas before each group of three characters from the right, after removing those present.
CString GroupThousands(const CString& text);
// The value of a grouped number as sent: its ',' removed, at most the first 12 characters read.
CString UngroupNumber(const CString& text);
// The records a body holds: `count` limited to (bodyLen - offset) / recordSize, never negative.
int RecordsHeld(int count, int bodyLen, int offset, int recordSize);
// The 21-byte plain request: header with `code`, body the 6 bytes at `body6`. Returns 21.
int MakePlainRequest(unsigned char* out, uint16_t code, const char* body6);

// True for the real-time push types (trades, order books and indices of stocks and of futures/options):
// packets the server sends unasked, which answer no request of the screen.
bool IsPushCode(uint16_t code);

// True for a next-page flag of a reply: 'Y' or 'N'.
inline bool IsNextFlag(unsigned char flag) { return flag == 'Y' || flag == 'N'; }

// What the user is told when the reply to an order or a transfer cannot be used: the server may
// have carried it out. Null for the other transactions.
const WCHAR* OutcomeUnknownText(uint16_t code);

// True for a request the server answers (a registration of pushes and the keep-alive get no reply).
bool ExpectsReply(uint16_t code);

// ---- The screen dialog -----------------------------------------------------------------------

class CVXScreenDlg : public CVXDlg {
 public:
  explicit CVXScreenDlg(const ScreenConfig& config, UINT templateId = 129);
  ~CVXScreenDlg() override;

  // Screen hooks.
  virtual void OnQuery() {}
  // A successful reply of one of the screen's own codes: the body as decoded, `len` bytes.
  virtual void OnReply(uint16_t code, const unsigned char* body, int len) { (void)code, (void)body, (void)len; }
  // After the account list has been filled and the item code set up.
  virtual void OnInitScreen() {}
  // The "?" buttons. 9902: the screen's finder, whose pick becomes the item and queries the screen
  // again (the stock finder; with `ecnFinder` the ECN finder). 9704: the finder whose pick goes
  // into the item-code edit 9909 (the ECN finder too with `ecnFinder`). The futures/options
  // buttons 9911 and 9913 open the futures/options finder, whose pick comes back in 9910 or 9912
  // with a query.
  void OnFinder() { m_config.ecnFinder ? OnBtnECNScoutlet() : OnBtnScoutlet(); }
  void OnFinderIntoEdit() { m_config.ecnFinder ? OnBtnECNScoutlet() : OnFind(); }
  // A base quote 4101 that was shown whole and answers the request for the screen's current item:
  // what a screen takes from it besides the strip and the name.
  virtual void OnBaseQuote(const unsigned char* body, int len) { (void)body, (void)len; }
  // The item on the screen changed while a name (and on some screens a price) of the item before
  // was shown: what besides the names the screen empties until the new item's quote comes.
  virtual void OnItemLeft() {}
  // True while further replies of one query are awaited: a reply of the screen's (read in place)
  // then leaves the wait cursor and its time-out running.
  virtual bool RepliesAwaited() const { return false; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Every message passes here first: a reply (WM_VX_PACKET) goes on to the screen only when it
  // answers a request of this screen; then ScreenProc.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) final;
  // What a screen overrides in place of WindowProc.
  virtual LRESULT ScreenProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CVXDlg::WindowProc(message, wParam, lParam);
  }
  // Escape: nothing (a screen is not a box to be dismissed).
  void OnCancel() override;

  // ---- Shared routines ----
  // Gives the focus back to the item-code combo 9901 after a packet, unless the user has a list
  // open (the focus leaving a combo closes its list under the stylus): then the focus stays.
  void FocusItemCombo();
  // True while the control with the focus is a combo box whose list is dropped.
  bool ListDropped() const;
  BOOL GetItemCodeText(UINT id, CString& out);
  BOOL GetComboSelText(UINT id, CString& out);
  // The registry key of the screen's accounts and of their memo "AccountNo".
  const WCHAR* AccountKey() const;
  const WCHAR* MemoKey() const;
  long GetAccountCount();
  BOOL GetAccount(int index, CString& out);
  void FillAccounts();
  // Writes the account memo from the account combo: the selected entry, else an edit text that
  // compacts to 10 digits; an empty or short text leaves the memo as it is. FALSE then.
  BOOL SaveAccountMemo();
  void SetItemCodeField(int flag);
  int MakeItemCodePacket(unsigned char* buf);
  void RequestStockBase();
  // The same request built through the packet layer (flags '4', plain body: the item-code
  // field) and sent as RequestStockBase sends it. When the layer refuses, nothing is sent and
  // a box shows `failText`, or "ERROR:" and the layer's own text when there is none.
  void RequestStockBaseThroughPacketLayer(const WCHAR* failText = nullptr);
  // The base quote that the item-code chain and 조회 ask for: the plain 4101 request, unless the
  // screen builds its own.
  virtual void RequestItemBase() { RequestStockBase(); }
  // Sends a whole packet on the plug-in's socket. Before the host has sent WM_VX_QUERY the
  // packet is held and goes out right after the query, so that its reply reaches this screen.
  // FALSE when the send failed (the owner has then been told). A request that the server answers
  // is recorded as this screen's (CAskedRequests), keyed by the first bytes of its plain body (an
  // enciphered body, which holds the account password, gives no key).
  BOOL SendPacket(const unsigned char* packet, int length);
  // The serial of the last request sent (0: none, or it was held or failed); what a screen keeps
  // beside a request to know its reply again (SentRequests).
  uint32_t LastSentSerial() const { return m_lastSerial; }
  // While a reply is handled: the request of this screen it answers (its transaction, its key, the
  // tag noted with it). Null outside a reply and for a push.
  const AskedRequest* Answering() const { return m_answering.serial ? &m_answering : nullptr; }
  // Writes the plain header of `code` ('4' at byte 6, the rest zero) in front of the body that
  // `packet` holds from byte 15 and sends the `length` bytes.
  BOOL SendPlainRequest(uint16_t code, unsigned char* packet, int length);
  // Builds an enciphered request (flags '4', 1, 0, 1, 1) and sends it; a build failure shows
  // "ERROR:" and the reason and sends nothing.
  BOOL SendEncrypted(uint16_t code, const unsigned char* body, int bodyLen);
  // Sends an enciphered request whose reply belongs to the account chosen when it was sent.
  // Replies of `code` are matched to these requests in the order they were sent; a reply whose
  // request was made for an account no longer chosen (or that nothing asked for) is dropped
  // unread, whatever the reply's bytes say.
  BOOL SendForAccount(uint16_t code, const unsigned char* body, int bodyLen);
  // Tells the user that reply `code` was shorter than its fields need.
  void ReportShortReply(uint16_t code);
  // Tells the user that a field of reply `code` is not what its layout says.
  void ReportBadReply(uint16_t code);
  // The new order number of an order reply `code` into `number`; a reply too short to hold it, or
  // whose number is not all digits, is reported as such and FALSE comes back.
  BOOL ReadOrderNumber(const vxwire::Reader& reply, const vxwire::Field& field, uint16_t code, CString* number);
  // A reply of `code` that cannot be used (`reason`: the first line of the box): a reception
  // error; for an order or a transfer also that its outcome is unknown and where to look it up.
  virtual void OnReplyLost(uint16_t code, const CString& reason);
  // A new connection replaced the old one: nothing asked on the old one will be answered. Screens
  // that pair replies with their requests forget those requests here; returns how many of them
  // were orders, whose outcome the user is then told to look up.
  virtual int OnNewConnection() { return 0; }
  // A reply that answers no request of this screen (one of the screen before, or one nobody
  // asked for): not shown as the screen's own. An order's or a transfer's result is told as what
  // it is, with where to look it up; anything else is dropped.
  virtual void OnUnaskedReply(const unsigned char* packet, CAskedRequests::Whose whose);

  // The objects the host lends.
  EE_Encrypt* m_pEncrypt = nullptr;
  const ScreenConfig& Config() const { return m_config; }
  int HeldPackets() const { return m_heldCount; }
  bool Queried() const { return m_queried; }

  // Message handlers.
  afx_msg LRESULT OnVxQuery(WPARAM, LPARAM);
  afx_msg LRESULT OnVxPacket(WPARAM, LPARAM);
  // The header of a reply too long for the receive thread: handled as that reply, through
  // the screen's own WM_VX_PACKET handler, which reports it as lost.
  afx_msg LRESULT OnVxPacketDropped(WPARAM, LPARAM);
  afx_msg LRESULT OnVxSocketStatus(WPARAM, LPARAM);
  afx_msg LRESULT OnVxCodesReady(WPARAM, LPARAM);
  // Tells the user once that `wParam` orders sent on a lost connection have no known outcome.
  afx_msg LRESULT OnOrdersLost(WPARAM, LPARAM);
  // Tells the user once that `wParam` orders and `lParam` transfers will not be answered: a
  // reply to a request sent after them came first.
  afx_msg LRESULT OnOutcomesGivenUp(WPARAM, LPARAM);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT id);

 protected:
  void OnItemEditChange();
  void OnItemComboEditChange();
  void OnItemComboSelChange();
  void OnAccountSelChange();
  // True for an edit the on-screen keypad types into once it has the focus.
  bool IsKeypadEdit(ControlId id) const;
  // Makes the combo's open list as wide as its widest item (the quick-move list names screens
  // that its narrow combo cannot show whole).
  void FitListToItems(UINT comboId);
  static constexpr int kListMargins = 24;
  void OnNumberChange(const NumberEdit& edit);
  void ShowItemName(const unsigned char* body, int len);
  void BoxCp949(const char* text, const char* caption, UINT type);

  // True on the screens whose item code is typed into edit 9909 and confirmed with its name.
  bool NameFollowsCode() const { return m_config.chain == ItemChain::Edit || m_config.chain == ItemChain::EcnDirect; }
  // The item on the screen changed: its name, the strip's line of it and what the screen adds
  // (OnItemLeft) go until the new item's quote brings its own.
  void LeaveShownItem();
  // A value the screen shows now (a price handed over with its item) belongs to the item of the
  // 5-character `code`: it goes, through OnItemLeft, when the screen's item changes, as a name does.
  void ShownFor(const CString& code);
  // The bytes that open a plain request made for the item the screen shows (the item-code field:
  // '0' and the 5-character code) into `out` (16 bytes); their count, 0 while no item is shown. A
  // reply to such a request is not shown once the screen shows another item.
  virtual int ItemKey(unsigned char* out) const;
  // The item whose name (and price) the screen shows: the request field of the quote shown last;
  // emptied when the item changes, so that no name is shown beside another item's code.
  char m_nameFor[6] = {};

  // What the tag of a request says.
  static constexpr uint32_t kTagForAccount = 1u << 28;  // sent with SendForAccount; low bits: the account epoch
  static constexpr uint32_t kTagOrder = 1u << 29;       // an order: its outcome must reach the user
  static constexpr uint32_t kTagTransfer = 1u << 30;    // a transfer: likewise
  static constexpr uint32_t kTagForItem = 1u << 31;     // a plain request made for the item shown (ItemKey)
  static constexpr uint32_t kTagEpochMask = kTagForAccount - 1;
  // Sends and records a request with its key (plain bytes that name no secret) and tag.
  BOOL SendNoted(const unsigned char* packet, int length, const unsigned char* key, int keyLen, uint32_t tag);
  // A reply to a request sent with SendForAccount: whether it was made for the account chosen now.
  enum class Tie { Untied, Current, Stale };
  Tie AnsweringTie() const;
  // Posted to the screen itself: the box about lost orders comes after the host's hand-over
  // has returned, so that the host never waits on the user.
  static constexpr UINT kOrdersLostMessage = WM_APP + 0x100;
  static constexpr UINT kOutcomesGivenUpMessage = WM_APP + 0x101;
  uint32_t m_accountEpoch = 0;  // counts changes of the chosen account
  const uint32_t m_asker;       // this screen, in the record of requests
  uint32_t m_lastSerial = 0;
  uint32_t m_sendTag = 0;    // the tag SendEncrypted gives the request it sends
  AskedRequest m_answering;  // the request the reply being handled answers

  const ScreenConfig& m_config;
  unsigned char m_recv[8192];  // decoded replies; no allocation per packet
  // Requests made before the host's query, each behind its key and tag.
  struct HeldNote {
    uint32_t tag;
    int keyLen;
    unsigned char key[CAskedRequests::kKeyBytes];
    int length;
  };
  static constexpr int kHeldBytes = 8192;
  unsigned char m_held[kHeldBytes];
  int m_heldCount = 0;
  int m_heldBytes = 0;
  bool m_queried = false;
  bool m_inItemChain = false;
  CString m_lastNumber[8];  // last accepted text of each number edit

  DECLARE_MESSAGE_MAP()
};

// ---- Module state and exports ------------------------------------------------------------------

// The plug-in's socket (INVALID_SOCKET: none) and its one dialog.
SOCKET ModuleSocket();
void SetModuleSocket(SOCKET s);
CVXScreenDlg* ModuleDialog();

void* RunMainDlg(CVXScreenDlg* dlg, void* result, HWND owner, SOCKET socket, EE_Encrypt* encrypt, CCodeManager* codes,
                 BOOL autoReceive, CMenuConfigFile* menu);
void RunEndDlg();

}  // namespace vxskel

#define VX_SCREEN_EXPORTS(DlgClass)                                                                               \
  extern "C" __attribute__((visibility("default"))) void* MainDlg(                                                \
      void* result, HWND owner, SOCKET socket, CVXSocketThread* thread, EE_Encrypt* encrypt, CCodeManager* codes, \
      BOOL autoReceive, CMenuConfigFile* menu) {                                                                  \
    (void)thread;                                                                                                 \
    if (vxskel::ModuleDialog()) vxskel::RunEndDlg();                                                              \
    return vxskel::RunMainDlg(new DlgClass, result, owner, socket, encrypt, codes, autoReceive, menu);            \
  }                                                                                                               \
  extern "C" __attribute__((visibility("default"))) void EndDlg() { vxskel::RunEndDlg(); }
