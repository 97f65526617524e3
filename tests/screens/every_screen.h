// What the every-screen tests share: the list of screens, the sample device they are hosted on
// (its configuration and code lists, a futures/options account and item) and opening a screen by
// its plug-in name with its first requests answered.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "devicedata/sample_device.h"
#include "screen_host.h"
#include "vxbase/vx_dlg.h"

namespace everyscreen {

inline const char* const kAllScreens[] = {
    "VX0521", "VX2001", "VX4110", "VX4112", "VX4140", "VX4180", "VX4190", "VX4230", "VX4240", "VX4250", "VX4300",
    "VX4600", "VX4610", "VX4620", "VX4630", "ZR4105", "ZR4130", "ZR4150", "ZR4160", "ZR4170", "ZR4200", "ZR4210",
    "ZR4220", "ZR4310", "ZR4320", "ZR4330", "ZR4340", "ZR4350", "ZR4360", "ZR4380", "ZR4400", "ZR4410", "ZR4430",
    "ZR4440", "ZR4460", "ZR5002", "ZR5100", "ZR5101", "ZR5102", "ZR5103", "ZR5104", "ZR5150", "ZR5151", "ZR5152",
    "ZR5153", "ZR5154", "ZR5155", "ZR5300", "ZR5301", "ZR5302", "ZR5303", "ZR5304", "ZR5400", "ZR5401", "ZR5500"};

inline bool IsFutOpt(const std::string& screen) {
  return screen.rfind("ZR51", 0) == 0 || screen.rfind("ZR53", 0) == 0 || screen.rfind("ZR54", 0) == 0 ||
         screen == "ZR5500";
}

// The futures/options item the sample device starts with: the finder's last pick.
inline const screentest::ScreenHost::FutOptPick kFutOptItem{u"1", u"101C3", u"KP200 선물 0703", u"201C3160",
                                                            u"콜 0703 160.0"};

// The sample device's configuration and code lists (the finders list them, the ECN screens load
// the ECN list), a futures/options account and the futures/options item last picked.
inline void UseSampleDevice(screentest::ScreenHost& h) {
  devicedata::Options o;
  o.mainPort = h.port;
  std::string err;
  ASSERT_TRUE(devicedata::CopyTo(h.root, o, err)) << err;
  h.codes.ReadStockCode();
  h.codes.ReadECNCode();
  h.StoreFutOptAccounts({u"1234567803"});
  h.StoreFutOptItem(kFutOptItem);
  CVXDlg::csLastItemCode = u"05930";
}

// What Open() waits for on a screen: its base quote and item name (the group editor asks for no
// base quote: its first request is the group's items).
inline void ExpectFirstReplies(screentest::ScreenHost& h, const std::string& name) {
  const bool editor = name == "VX4112";
  h.baseCode = IsFutOpt(name) ? 5555 : editor ? 2111 : 4101;
  h.nameStatic = editor ? 0 : 9903;
}

// Opens a screen by its plug-in name and lets its first requests be answered.
inline void OpenScreen(screentest::ScreenHost& h, const std::string& name) {
  ASSERT_TRUE(std::filesystem::exists(h.root + "/Program Files/Quorvan/Bin/" + name + ".dll")) << name;
  ExpectFirstReplies(h, name);
  h.accountCombo_ = IsFutOpt(name) ? 1006 : 1009;
  h.ScreenHost::Open(name);
  if (::testing::Test::HasFatalFailure()) return;
  h.Settled();
}

// The transactions the screen asked for after `mark`, once it has settled (the keep-alive probes
// of the settling left out).
inline std::set<uint16_t> CodesSince(screentest::ScreenHost& h, size_t mark) {
  h.Settled();
  std::set<uint16_t> out;
  for (const auto& e : h.server.requests(0, mark))
    if (e.code != TR_KEEP_ALIVE) out.insert(e.code);
  return out;
}

template <typename P>
class SampleDeviceTest : public screentest::ScreenTestWithParam<P> {
 protected:
  void SetUp() override {
    screentest::ScreenTestWithParam<P>::SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    UseSampleDevice(*this);
  }
};

}  // namespace everyscreen
