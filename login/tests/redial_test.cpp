// A dial-up link that drops and is dialled again, with the whole start-up in this process: VXMain's
// frame hosting the real VXLogin, the real updater (ZRUpdate's frame) against the simulated
// version server, the platform's dial-up stand-in, and a launcher window that does what the
// launcher does with the updater's result (opens the start screen, closes the updater). The user
// logs in; the link drops before or after the login is done; the tests check the bytes the
// trading server received on each connection and what the user is shown.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devicedata/sample_device.h"
#include "larkspin/shared_table.h"
#include "plat/automation.h"
#include "plat/ras.h"
#include "plat/windows.h"
#include "simserver/server.h"
#include "simver/version_server.h"
#include "test_root.h"
#include "vxbase/prop_ce.h"
#include "vxlogin/login_dlg.h"
#include "vxmain/main_frame.h"
#include "zrupdate/update_frame.h"

using namespace logintest;
using namespace vxlogin;

namespace {

constexpr UINT kQueryButton = 8110;  // the start screen's "조회"
constexpr UINT kReplyShown = 1030;   // the start screen's last reply: code, length, body

std::mutex g_lock;
std::vector<std::string> g_launcher;

// The launcher's handling of the updater's results: a normal end opens the start screen in the
// main program; in every case the updater is closed.
LRESULT LauncherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  SHARED_HWND_TABLE* t = SharedTable::Map(SharedTable::kJoin);
  switch (msg) {
    case WM_VX_UPDATE_DONE: {
      std::lock_guard<std::mutex> l(g_lock);
      g_launcher.push_back("UPDATE_DONE " + std::to_string(lParam));
    }
      if (lParam == 1) SendMessage(t->main_hwnd, WM_VX_OPEN_SCREEN, kVXStartScreenId, 0);
      if (SharedTable::Peer(t->updater_hwnd)) SendMessage(t->updater_hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_VX_SHUTDOWN:
    case WM_VX_REPLACE_CORE: {
      std::lock_guard<std::mutex> l(g_lock);
      g_launcher.push_back(msg == WM_VX_SHUTDOWN ? "SHUTDOWN" : "REPLACE_CORE");
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class RedialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = server.start(0);
    ASSERT_GT(port, 0) << server.lastError();
    // The start screen asks for 4998 as it opens.
    server.setHandler(4998, [](simsrv::HandlerContext&, const simsrv::Request&, simsrv::Reply& r) {
      r.body = {'o', 'k'};
    });
    versions = std::make_unique<simver::VersionServer>(VERSION_CURRENT_DIR);
    const int versionPort = versions->start(0);
    ASSERT_GT(versionPort, 0) << versions->lastError();
    root = MakeTempRoot();
    ASSERT_FALSE(root.empty());
    devicedata::Options o;
    o.mainPort = port;
    o.versionPort = versionPort;
    o.certificate = true;
    std::string err;
    ASSERT_TRUE(devicedata::CopyTo(root, o, err)) << err;
    namespace fs = std::filesystem;
    fs::copy_file(VXLOGIN_MODULE, root + kBin + "VXLogin.dll", fs::copy_options::overwrite_existing);
    fs::copy_file(START_SCREEN_MODULE, root + kBin + "VX2001.dll", fs::copy_options::overwrite_existing);
    plat::SetDeviceRoot(root);
    plat::win::ResetForTests();
    plat::ras::Reset();
    {
      std::lock_guard<std::mutex> l(g_lock);
      g_launcher.clear();
    }
    // Dial-up through the "SKT" carrier's phone-book entry.
    CPropCE reg;
    ASSERT_TRUE(reg.SetBaseKey(HKEY_LOCAL_MACHINE, VX_REG_STOCK));
    reg.SetValue(u"Connect Method", u"Telephone");
    reg.SetValue(u"Profile Name", u"QVDial");
    reg.SetValue(u"Mobile Name", u"SKT");
    CPropCE book;
    ASSERT_TRUE(book.SetBaseKey(HKEY_CURRENT_USER, u"Comm\\RasBook\\QVDial"));
    book.SetValue(u"DeviceType", u"modem");
    book.SetValue(u"PhoneNumber", u"1501");

    d = NewDriver();
    // The launcher's start order: the updater records itself first, then the main program.
    d->Ui([&] {
      WNDCLASS wc{};
      wc.lpfnWndProc = LauncherProc;
      wc.lpszClassName = u"RedialTestLauncher";
      RegisterClass(&wc);
      SHARED_HWND_TABLE* t = SharedTable::Map(SharedTable::kFresh);
      launcher =
          CreateWindowEx(0, u"RedialTestLauncher", u"Larkspin", WS_OVERLAPPED, 0, 0, 240, 320, 0, 0, nullptr, nullptr);
      t->launcher_mark = VX_TABLE_MARK;
      t->launcher_hwnd = launcher;
      updater = new CZRUpdateFrame();
      updater->SetQuitOnDestroy(false);
      updater->Create();
      frame = new CVXMainFrame();
      frame->SetQuitOnDestroy(false);
      frame->Create();
    });
    ASSERT_TRUE(WaitFor([&] { return !d->Text(IDC_LOGIN_CONNECT).empty(); })) << d->Tree();
  }

  void TearDown() override {
    EndDriver(d, [&] {
      delete frame;
      frame = nullptr;
      delete updater;
      updater = nullptr;
      if (launcher) DestroyWindow(launcher);
      SharedTable::Unmap();
    });
    server.stop();
    if (versions) versions->stop();
    plat::ras::Reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  template <typename F>
  bool WaitFor(F cond, int ms = 8000) {
    return d->Until(cond, ms);
  }
  template <typename T, typename F>
  T OnUi(F f) {
    T value{};
    d->Ui([&] { value = f(); });
    return value;
  }
  void Login() {
    ASSERT_TRUE(d->Type(IDC_LOGIN_ID, "demo"));
    ASSERT_TRUE(d->Type(IDC_LOGIN_PASSWORD, "1234"));
    ASSERT_TRUE(d->Tap(IDC_LOGIN_CONNECT));
  }
  std::vector<std::string> Launcher() {
    std::lock_guard<std::mutex> l(g_lock);
    return g_launcher;
  }
  // The start screen is current and the launcher has closed the updater.
  bool StartScreenUp() {
    return OnUi<bool>([&] { return frame->CurrentFile() == u"VX2001.dll" && updater->GetSafeHwnd() == 0; });
  }
  // The requests of one connection (1, 2, ... in order of acceptance).
  std::vector<simsrv::LogEntry> On(int connection, uint16_t code) {
    std::vector<simsrv::LogEntry> out;
    for (const simsrv::LogEntry& e : server.requests(code))
      if (e.connection == connection) out.push_back(e);
    return out;
  }
  // The link drops; the frame dials again after its pause.
  void DropAndRedial() {
    ASSERT_TRUE(plat::ras::DropConnection(u"QVDial"));
    ASSERT_TRUE(WaitFor([&] { return OnUi<int>([&] { return frame->RedialBudget(); }) == 1; }));
    d->Advance(kVXRedialDelayMs);
  }

  simsrv::TradingServer server;
  int port = 0;
  std::unique_ptr<simver::VersionServer> versions;
  std::string root;
  std::unique_ptr<plat::automation::Driver> d;
  CVXMainFrame* frame = nullptr;
  CZRUpdateFrame* updater = nullptr;
  HWND launcher = 0;
};

// The link drops while the login waits for its reply: the frame dials again and connects, the
// updater connects to the version server again and reports it, and the login exchanges keys and
// logs in on the new connection; the version check and the start screen follow.
TEST_F(RedialTest, ADropBeforeTheLoginIsDoneHandsTheNewConnectionToTheLogin) {
  server.setFault({simsrv::FaultKind::NoReply, 4020, 0, 1});
  Login();
  ASSERT_TRUE(server.waitForRequest(4020, 8000));
  ASSERT_EQ(On(1, 1000).size(), 1u);

  DropAndRedial();
  ASSERT_TRUE(WaitFor([&] { return StartScreenUp(); }, 15000)) << d->Tree() << ::testing::PrintToString(Launcher());

  // The key exchange and the login ran again, on the new connection only.
  EXPECT_EQ(server.acceptedCount(), 2);
  ASSERT_EQ(On(2, 1000).size(), 1u);
  EXPECT_EQ(On(2, 1000)[0].status, "00");
  auto logins = On(2, 4020);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(std::string(logins[0].plain.begin(), logins[0].plain.begin() + 4), "demo");
  EXPECT_EQ(On(1, 4020).size(), 1u);
  EXPECT_EQ(versions->connections(), 2);
  EXPECT_EQ(Launcher(), std::vector<std::string>{"UPDATE_DONE 1"});
  CPropCE reg;
  ASSERT_TRUE(reg.SetBaseKey(HKEY_LOCAL_MACHINE, VX_REG_STOCK, TRUE));
  EXPECT_EQ(reg.GetLongValue(u"Account Count"), 4);
  // The start screen asks on the connection the login ran on. Its request may still be on its way
  // when the screen is current: the screen showing the reply tells that it went and came back.
  ASSERT_TRUE(WaitFor([&] { return Utf8(d->Text(kReplyShown)) == "4998 2 ok"; })) << Utf8(d->Text(kReplyShown));
  EXPECT_EQ(On(2, 4998).size(), 1u);
  EXPECT_TRUE(On(1, 4998).empty());
  d->Settle();
  EXPECT_FALSE(plat::win::PendingMessageBox(nullptr));
}

// After the login the updater is gone: the frame dials again and connects without a word about a
// version server; the screen keeps the connection it was given, and its next request tells the
// user that the line was lost and ends the program.
TEST_F(RedialTest, ADropAfterTheLoginIsToldAsALostLine) {
  Login();
  ASSERT_TRUE(WaitFor([&] { return StartScreenUp(); }, 15000)) << d->Tree();
  ASSERT_TRUE(server.waitForRequest(4998, 5000));

  DropAndRedial();
  ASSERT_TRUE(WaitFor([&] {
    return server.acceptedCount() == 2 && OnUi<bool>([&] { return frame->ConnectedSocket() != INVALID_SOCKET; });
  }));
  d->Settle();
  EXPECT_FALSE(plat::win::PendingMessageBox(nullptr));
  EXPECT_EQ(versions->connections(), 1);

  size_t mark = server.logSize();
  ASSERT_TRUE(d->Tap(kQueryButton));
  plat::win::MessageBoxInfo b;
  ASSERT_TRUE(WaitFor([&] { return plat::win::PendingMessageBox(&b); }));
  EXPECT_EQ(Utf8(b.text), "통신연결이 끊어졌습니다. 재접속하시기 바랍니다.[9]");
  plat::win::AnswerMessageBox(IDOK, b.hwnd);
  ASSERT_TRUE(WaitFor([&] { return OnUi<bool>([&] { return frame->GetSafeHwnd() == 0; }); }));
  EXPECT_TRUE(server.requests(4101, mark).empty());
  EXPECT_TRUE(Launcher() == std::vector<std::string>{"UPDATE_DONE 1"});
}

}  // namespace
