// A temporary device root per test, with the helpers the login tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "plat/automation.h"
#include "plat/windows.h"

namespace logintest {

inline std::string MakeTempRoot() {
  char tmpl[] = "/tmp/login_test_XXXXXX";
  char* dir = mkdtemp(tmpl);
  return dir ? std::string(dir) : std::string();
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string Utf8(const std::u16string& s) {
  char buf[2048];
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, buf, sizeof buf, nullptr, nullptr);
  return n > 0 ? std::string(buf) : std::string();
}

inline const char kBin[] = "/Program Files/Quorvan/Bin/";

// The driver of a login test: a command that fails is a test failure; a box is awaited up to 8 s.
inline std::unique_ptr<plat::automation::Driver> NewDriver() {
  plat::automation::Driver::Options o;
  o.onFailure = [](const std::string& what) { ADD_FAILURE() << what; };
  o.boxTimeoutMs = 8000;
  return std::make_unique<plat::automation::Driver>(o);
}

// The end of a login test, as the program ends: a box left open is a failure (and is answered),
// then the loop ends (unwinding any box a handler runs) and `afterLoop` deletes the frame and its
// windows on that thread, so that no teardown runs inside a handler it would wait for.
inline void EndDriver(std::unique_ptr<plat::automation::Driver>& d, const std::function<void()>& afterLoop) {
  if (!d) return;
  plat::win::MessageBoxInfo b;
  while (plat::win::PendingMessageBox(&b)) {
    ADD_FAILURE() << "box left open: " << Utf8(b.text);
    plat::win::AnswerMessageBox(b.buttons.front(), b.hwnd);
    d->Settle();
  }
  d->End(afterLoop);
  d.reset();
}

}  // namespace logintest
