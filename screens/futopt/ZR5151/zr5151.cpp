// ZR5151: the five-level order book of the option the finder picked, with the strip, kept
// live by the option trade and book pushes (the dialog is the futures book's too).
#include "vxrealtime/futopt_book_screen.h"

namespace {

// A refused query: the wait cursor ends before the server's box. A failed send is reported to the
// main program as on the futures book (the setting's default), so a lost line is never silent.
const vxskel::ScreenConfig kConfig = [] {
  vxskel::ScreenConfig c = vxskel::FutOptScreenConfig(u"ZR5151.dll", u"옵션호가", vxskel::FoForm::Options);
  c.refusalWait = vxskel::RefusalWait::BeforeBox;
  return c;
}();
const vxskel::FutOptSetup kSetup{.form = vxskel::FoForm::Options};

PLAT_RESOURCE(plat::res::Dialog, 129, &vxrt::kFutOptBookTemplate, sizeof vxrt::kFutOptBookTemplate);

class CZR5151Dlg : public vxrt::CFutOptBookDlg {
 public:
  CZR5151Dlg() : CFutOptBookDlg(kConfig, kSetup, vxrt::kOptionsBook) {}
};

}  // namespace

VX_SCREEN_EXPORTS(CZR5151Dlg)
