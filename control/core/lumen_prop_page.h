// CLumenPropPage, the control's only property page ("General"): a page of one note and no property
// controls, made by its class factory for hosts and by the control's properties verb.
#pragma once

#include "ui/ole_property_page.h"
#include "ui/dialog.h"

namespace lumen::control {

class CLumenPropPage : public CPropertyPage, public lumen::ComObject<IPropertyPage> {
 public:
  CLumenPropPage();
  ~CLumenPropPage() override;

  void DoDataExchange(CDataExchange* dx) override;
  // The COM references own the object, not its window.
  void PostNcDestroy() override {}

  // IPropertyPage.
  HRESULT SetPageSite(IPropertyPageSite* site) override;
  HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
  HRESULT Deactivate() override;
  HRESULT GetPageInfo(PROPPAGEINFO* info) override;
  HRESULT SetObjects(ULONG count, IUnknown** objects) override;
  HRESULT Show(UINT command) override;
  HRESULT Move(const RECT* rect) override;
  HRESULT IsPageDirty() override { return S_FALSE; }
  HRESULT Apply() override { return S_OK; }
  HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

  static int LiveCount();

 private:
  ULONG objects_ = 0;
};

}  // namespace lumen::control
