// COleControl, the base of a control that a host embeds: a COM object (IDispatch from the control's
// dispatch table, IOleObject, IOleInPlaceObject, IPersistPropertyBag, IConnectionPointContainer,
// IProvideClassInfo2) and a CWnd whose window the host's window holds. It runs the property exchange
// (DoPropExchange with PX_ calls) when the host loads, saves or resets the control, fires events and
// the stock events through its event connection point, and keeps the ready state and misc status.
//
//   class CMyCtrl : public COleControl {
//    public:
//     CMyCtrl() : COleControl(kClsid, kEventsIid) {}
//     static const lumen::DispatchTable<CMyCtrl>& GetDispatchTable();
//     LUMEN_CONTROL_DISPATCH(CMyCtrl)
//     void DoPropExchange(CPropExchange* px) override { ExchangeVersion(px, 0x00010000); PX_String(px, "SRC", src_); }
//   };
#pragma once

#include <string>

#include "com/connection_point.h"
#include "oleauto/dispatch_table.h"
#include "oleauto/event_firing.h"
#include "ui/ole_interfaces.h"
#include "ui/wnd.h"

// One run of the property exchange: loading from, saving to or resetting without a property bag.
class CPropExchange {
 public:
  virtual ~CPropExchange() = default;
  BOOL IsLoading() const { return loading_; }
  DWORD GetVersion() const { return version_; }
  // Exchanges the value behind `value` (of type `vt`: VT_BSTR for std::string, VT_I4, VT_I2, VT_BOOL
  // for BOOL, VT_R8, VT_R4, VT_UI4 for colours). With `defaultValue` a missing property takes it.
  // TRUE when the property was read (loading), written (saving) or given its default (resetting).
  virtual BOOL ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue = nullptr) = 0;
  BOOL ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL convert);

 protected:
  explicit CPropExchange(BOOL loading) : loading_(loading) {}
  BOOL loading_;
  DWORD version_ = 0;
};

BOOL PX_String(CPropExchange* px, const char* name, std::string& value);
BOOL PX_String(CPropExchange* px, const char* name, std::string& value, const std::string& defaultValue);
BOOL PX_Long(CPropExchange* px, const char* name, LONG& value);
BOOL PX_Long(CPropExchange* px, const char* name, LONG& value, LONG defaultValue);
BOOL PX_ULong(CPropExchange* px, const char* name, ULONG& value);
BOOL PX_ULong(CPropExchange* px, const char* name, ULONG& value, ULONG defaultValue);
BOOL PX_Short(CPropExchange* px, const char* name, short& value);
BOOL PX_Short(CPropExchange* px, const char* name, short& value, short defaultValue);
BOOL PX_Bool(CPropExchange* px, const char* name, BOOL& value);
BOOL PX_Bool(CPropExchange* px, const char* name, BOOL& value, BOOL defaultValue);
BOOL PX_Double(CPropExchange* px, const char* name, double& value);
BOOL PX_Double(CPropExchange* px, const char* name, double& value, double defaultValue);
BOOL PX_Color(CPropExchange* px, const char* name, OLE_COLOR& value);
BOOL PX_Color(CPropExchange* px, const char* name, OLE_COLOR& value, OLE_COLOR defaultValue);

// Which stock events a control fires from its window's input.
inline constexpr DWORD STOCKEVENT_CLICK = 0x0001;
inline constexpr DWORD STOCKEVENT_DBLCLICK = 0x0002;
inline constexpr DWORD STOCKEVENT_KEYDOWN = 0x0004;
inline constexpr DWORD STOCKEVENT_KEYUP = 0x0008;
inline constexpr DWORD STOCKEVENT_KEYPRESS = 0x0010;
inline constexpr DWORD STOCKEVENT_MOUSEDOWN = 0x0020;
inline constexpr DWORD STOCKEVENT_MOUSEMOVE = 0x0040;
inline constexpr DWORD STOCKEVENT_MOUSEUP = 0x0080;
inline constexpr DWORD STOCKEVENT_READYSTATECHANGE = 0x0100;

// Mouse buttons and shift keys of the stock mouse events.
inline constexpr short LEFT_BUTTON = 1;
inline constexpr short RIGHT_BUTTON = 2;
inline constexpr short MIDDLE_BUTTON = 4;
inline constexpr short SHIFT_MASK = 1;
inline constexpr short CTRL_MASK = 2;
inline constexpr short ALT_MASK = 4;

namespace lumen::ui {
// Counts a control among the live objects of the module that defines its class (COleControl itself
// lives in this library, whose count DllCanUnloadNow of the control's module does not see). Inline on
// purpose: it must be compiled into that module.
struct ControlModuleLock {
  ControlModuleLock() { ++::lumen::g_moduleLockCount; }
  ~ControlModuleLock() { --::lumen::g_moduleLockCount; }
  ControlModuleLock(const ControlModuleLock&) = delete;
  ControlModuleLock& operator=(const ControlModuleLock&) = delete;
};
}  // namespace lumen::ui

// The DispatchImpl-like members a control class gets from its dispatch table, and the count that
// keeps the control's module loaded while the control lives.
#define LUMEN_CONTROL_DISPATCH(class_name)                                                          \
 protected:                                                                                         \
  const ::lumen::DispatchMembers& ControlDispatchMembers() const override { return GetDispatchTable(); } \
  void* ControlDispatchObject() override { return static_cast<class_name*>(this); }                \
                                                                                                    \
 private:                                                                                           \
  ::lumen::ui::ControlModuleLock lumen_control_module_lock_;                                        \
                                                                                                    \
 public:

class COleControl : public CWnd,
                    public lumen::ComObject<IDispatch, IOleObject, IOleInPlaceObject, IPersistPropertyBag,
                                            IConnectionPointContainer, IProvideClassInfo2> {
 public:
  COleControl(const CLSID& clsid, const IID& eventsIid);
  ~COleControl() override;

  // The class library's part.
  virtual void DoPropExchange(CPropExchange* px);
  void ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert = TRUE);
  // The extent as the container keeps it ("_ExtentX", "_ExtentY" in HIMETRIC).
  void ExchangeExtent(CPropExchange* px);
  virtual void OnResetState();
  virtual void OnSetClientSite();
  // Creation of the window inside `parent`, before it is shown.
  virtual BOOL CreateControlWindow(HWND parent, const RECT& rect);
  virtual void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid);
  virtual DWORD GetMiscStatusBits() const;
  virtual void OnProperties();

  void SetInitialSize(int cx, int cy);
  void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }
  BOOL IsModified() const { return modified_; }
  // Fails a property put of a read-only property (CTL_E_SETNOTSUPPORTED).
  [[noreturn]] void SetNotSupported();
  void InvalidateControl(const RECT* rect = nullptr) { if (m_hWnd) InvalidateRect(rect, TRUE); }
  IOleClientSite* GetClientSite() const { return site_.get(); }
  // An ambient property of the container; FALSE when it has none.
  BOOL GetAmbientProperty(DISPID dispid, VARTYPE vt, void* value);
  BOOL AmbientUserMode();

  LONG GetReadyState() const { return readyState_; }
  void InternalSetReadyState(LONG state);
  void EnableStockEvents(DWORD events) { stockEvents_ = events; }
  short BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(short style);

  // Firing events to the hosts that advised the event interface.
  template <class... Args>
  uint32_t FireEvent(DISPID dispid, Args&&... args) {
    if (freezeEvents_ > 0) return 0;
    return lumen::FireEvent(&events_, dispid, std::forward<Args>(args)...);
  }
  void FireClick();
  void FireDblClick();
  void FireKeyDown(short* keyCode, short shift);
  void FireKeyUp(short* keyCode, short shift);
  void FireKeyPress(short* ascii);
  void FireMouseDown(short button, short shift, LONG x, LONG y);
  void FireMouseUp(short button, short shift, LONG x, LONG y);
  void FireMouseMove(short button, short shift, LONG x, LONG y);
  lumen::ConnectionPoint& EventPoint() { return events_; }

  // Window.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;

  // IDispatch, from the table of the derived class.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispids) override;
  HRESULT Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepinfo, UINT* argError) override;
  // IOleObject.
  HRESULT SetClientSite(IOleClientSite* site) override;
  HRESULT GetClientSite(IOleClientSite** site) override;
  HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT Close(DWORD saveOption) override;
  HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent, const RECT* position) override;
  HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT Update() override { return S_OK; }
  HRESULT IsUpToDate() override { return S_OK; }
  HRESULT GetUserClassID(CLSID* clsid) override;
  HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT SetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override;
  HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
  // IOleInPlaceObject.
  using CWnd::GetWindow;
  HRESULT GetWindow(HWND* hwnd) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT InPlaceDeactivate() override;
  HRESULT UIDeactivate() override { return S_OK; }
  HRESULT SetObjectRects(const RECT* position, const RECT* clip) override;
  HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
  // IPersistPropertyBag.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT InitNew() override;
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;
  // IConnectionPointContainer.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
  // IProvideClassInfo2.
  HRESULT GetClassInfo(ITypeInfo** info) override;
  HRESULT GetGUID(DWORD kind, GUID* guid) override;

  // The control's own object gets no delete from its window: the COM references own it.
  void PostNcDestroy() override {}

 protected:
  virtual const lumen::DispatchMembers& ControlDispatchMembers() const = 0;
  virtual void* ControlDispatchObject() = 0;
  HRESULT Exchange(CPropExchange* px);
  short ShiftState() const;

  CLSID clsid_;
  IID eventsIid_;
  lumen::ComPtr<IOleClientSite> site_;
  lumen::ConnectionPoint events_;
  lumen::ConnectionPointList points_;
  SIZE pixelSize_{200, 200};
  LONG readyState_ = READYSTATE_UNINITIALIZED;
  DWORD stockEvents_ = 0;
  BOOL modified_ = FALSE;
  short borderStyle_ = 0;
  int freezeEvents_ = 0;
  bool closing_ = false;
};
