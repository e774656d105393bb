// A small control in a server module of its own, for the tests of embedding: persisted properties,
// a window that paints its colour, events and the stock click.
#include "test_control.h"

#include "com/server_module.h"
#include "ui/ole_control.h"

namespace {

class CTestCtrl : public COleControl {
 public:
  CTestCtrl() : COleControl(test_control::kClsid, test_control::kEvents) {
    EnableStockEvents(STOCKEVENT_CLICK);
    SetInitialSize(200, 100);
  }

  static const lumen::DispatchTable<CTestCtrl>& GetDispatchTable() {
    static const lumen::DispatchTable<CTestCtrl> table("_DTestCtrl", {
        lumen::Property("Caption", test_control::kCaption, &CTestCtrl::GetCaption, &CTestCtrl::SetCaption),
        lumen::ReadOnly("Count", test_control::kCount, &CTestCtrl::GetCount),
        lumen::Property("BackColor", test_control::kBackColor, &CTestCtrl::GetBackColor, &CTestCtrl::SetBackColor),
        lumen::Method("Fire", test_control::kFire, &CTestCtrl::Fire, {"Text"}),
    });
    return table;
  }
  LUMEN_CONTROL_DISPATCH(CTestCtrl)

  void DoPropExchange(CPropExchange* px) override {
    ExchangeVersion(px, 0x00010000);
    PX_String(px, "Caption", caption_);
    PX_Long(px, "Count", count_);
    PX_Color(px, "BackColor", color_, RGB(0, 128, 255));
  }

  void OnDraw(CDC* dc, const CRect& bounds, const CRect&) override { dc->FillSolidRect(&bounds, color_); }

  void OnLButtonDown(UINT flags, CPoint point) override {
    FireEvent(test_control::kClicked, static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
    COleControl::OnLButtonDown(flags, point);
  }

 private:
  std::string GetCaption() { return caption_; }
  void SetCaption(std::string c) {
    caption_ = std::move(c);
    SetModifiedFlag();
  }
  int32_t GetCount() { return count_; }
  uint32_t GetBackColor() { return color_; }
  void SetBackColor(uint32_t c) {
    color_ = c;
    InvalidateControl();
  }
  void Fire(std::string text) { FireEvent(test_control::kFired, text); }

  std::string caption_;
  LONG count_ = 1;
  OLE_COLOR color_ = RGB(0, 128, 255);
};

const lumen::ServerClass kClasses[] = {
    {.clsid = test_control::kClsid,
     .progId = test_control::kProgId,
     .description = "Lumen UI Test Control",
     .threadingModel = lumen::kThreadingApartment,
     .getClassObject = &lumen::ClassFactory<CTestCtrl>::GetClassObject,
     .control = true,
     .insertable = true,
     .miscStatus = 0x20191},
};
const lumen::ServerModule kModule(kClasses);

}  // namespace

LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return kModule.GetClassObject(clsid, riid, object);
}
LUMEN_EXPORT HRESULT DllCanUnloadNow() { return lumen::ServerModule::CanUnloadNow(); }
LUMEN_EXPORT HRESULT DllRegisterServer() { return kModule.RegisterClasses(); }
LUMEN_EXPORT HRESULT DllUnregisterServer() { return kModule.UnregisterClasses(); }
