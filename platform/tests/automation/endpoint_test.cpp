// The process's endpoint when the device root changes under it: the registration moves while the
// endpoint's thread waits on the old socket, and a stop after that ends the thread at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "plat/automation.h"
#include "plat/kernel.h"
#include "plat/windows.h"

namespace pa = plat::automation;

namespace {

std::string TempRoot() {
  char tmpl[] = "/tmp/larkspin-endpoint-XXXXXX";
  char* dir = mkdtemp(tmpl);
  return dir ? std::string(dir) : std::string();
}

// A window of the device root set last: its creation registers the process there.
HWND MakeWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"EndpointTestWindow";
  RegisterClass(&wc);
  return CreateWindowEx(0, u"EndpointTestWindow", u"", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
}

socklen_t Abstract(const std::string& name, sockaddr_un* a) {
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  std::memcpy(a->sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

TEST(EndpointTest, ARegistrationMovedWhileTheThreadWaitsLeavesOtherSocketsAloneAndStops) {
  const std::string first = TempRoot(), second = TempRoot();
  ASSERT_FALSE(first.empty() || second.empty());
  plat::SetDeviceRoot(first);
  plat::win::ResetForTests();
  pa::StartEndpoint();  // as the first window would (again, after a stop)
  ASSERT_NE(MakeWindow(), 0u);
  auto before = pa::client::ListPrograms(first);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_TRUE(pa::client::Call(before[0], "windows", 5000).ok);

  // The device root changes while the endpoint's thread waits for a command: the next window
  // registers the process there.
  plat::SetDeviceRoot(second);
  plat::win::ResetForTests();
  ASSERT_NE(MakeWindow(), 0u);
  auto after = pa::client::ListPrograms(second);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(pa::client::ListPrograms(first).empty()) << "the old registration is gone";
  // (The system's own socket calls: the platform's names stand for its sockets.)
  // Another part of the program listens right away (the window manager's server does): its
  // socket may get the number the old registration's socket had. A connection to it stays its own.
  int other = (::socket)(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un a;
  const socklen_t len = Abstract("larkspin-endpoint-test/" + std::to_string(getpid()), &a);
  ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), len), 0);
  ASSERT_EQ((::listen)(other, 4), 0);
  int peer = (::socket)(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ((::connect)(peer, reinterpret_cast<sockaddr*>(&a), len), 0);
  // The endpoint answers on its new socket (its thread has gone round since), not on the old.
  EXPECT_TRUE(pa::client::Call(after[0], "windows", 5000).ok);
  EXPECT_FALSE(pa::client::Call(before[0], "windows", 5000).ok);
  int taken = accept4(other, nullptr, nullptr, SOCK_CLOEXEC);
  EXPECT_GE(taken, 0) << "the endpoint took a connection that was not its own";
  if (taken >= 0) close(taken);
  close(peer);
  close(other);

  // The stop wakes the thread through its own descriptor and returns once it has ended.
  pa::StopEndpoint();
  EXPECT_EQ(pa::EndpointFile(), "");
  EXPECT_TRUE(pa::client::ListPrograms(second).empty());
  EXPECT_FALSE(pa::client::Call(after[0], "windows", 2000).ok);

  plat::win::ResetForTests();
  std::error_code ec;
  std::filesystem::remove_all(first, ec);
  std::filesystem::remove_all(second, ec);
}

}  // namespace
