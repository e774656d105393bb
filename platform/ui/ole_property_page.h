// The property-page interfaces, with their standard IIDs and slot orders: IPropertyPage, through
// which a host shows an object's page inside a frame of its own, the frame's IPropertyPageSite that
// the page tells of its changes, and ISpecifyPropertyPages, through which an object names its pages.
#pragma once

#include "com/unknown.h"
#include "ui/winuser.h"

inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

struct IPropertyPageSite : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B28C-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT OnStatusChange(DWORD flags) = 0;
  virtual HRESULT GetLocaleID(LCID* locale) = 0;
  virtual HRESULT GetPageContainer(IUnknown** container) = 0;
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

 protected:
  ~IPropertyPageSite() = default;
};

// A counted array of class ids in task memory, freed by the caller.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B28B-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetPages(CAUUID* pages) = 0;

 protected:
  ~ISpecifyPropertyPages() = default;
};

struct PROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;  // task memory, freed by the caller
  SIZE size;          // pixels
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};

struct IPropertyPage : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B28D-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
  // Creates the page's window as a child of `parent` at `rect`.
  virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  virtual HRESULT Show(UINT command) = 0;
  virtual HRESULT Move(const RECT* rect) = 0;
  virtual HRESULT IsPageDirty() = 0;
  virtual HRESULT Apply() = 0;
  virtual HRESULT Help(LPCOLESTR help_dir) = 0;
  virtual HRESULT TranslateAccelerator(MSG* msg) = 0;

 protected:
  ~IPropertyPage() = default;
};

inline constexpr IID IID_IPropertyPage = IPropertyPage::kIid;
