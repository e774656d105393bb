// The control framework: property exchange over property bags, the control's COM interfaces and its
// window, events and stock events.
#include "ui/ole_control.h"

#include "kernel/unicode.h"
#include "oleauto/bstr.h"
#include "oleauto/type_library.h"
#include "oleauto/variant.h"

namespace {

// The VARIANT a value of the exchange is carried in.
lumen::Variant ToVariant(VARTYPE vt, const void* value) {
  switch (vt) {
    case VT_BSTR: return lumen::Variant(*static_cast<const std::string*>(value));
    case VT_I4: return lumen::Variant(static_cast<int32_t>(*static_cast<const LONG*>(value)));
    // An unsigned value travels as a signed one with the same bits: the colour 0x80000005 becomes
    // -2147483643 here, and FromVariant casts it back to 0x80000005.
    case VT_UI4: return lumen::Variant(static_cast<int32_t>(*static_cast<const ULONG*>(value)));
    case VT_I2: return lumen::Variant(static_cast<int16_t>(*static_cast<const short*>(value)));
    // Any nonzero BOOL counts as true, so 5 and 1 are both carried as the same Boolean.
    case VT_BOOL: return lumen::Variant(*static_cast<const BOOL*>(value) != FALSE);
    case VT_R8: return lumen::Variant(*static_cast<const double*>(value));
    case VT_R4: return lumen::Variant(*static_cast<const float*>(value));
  }
  return lumen::Variant();
}

// Stores a VARIANT already of type `vt` into the value behind `value`.
void FromVariant(VARTYPE vt, const VARIANT& v, void* value) {
  // Each case reads one member of the VARIANT's union without looking at v.vt, so callers must
  // first bring v to StorageType(vt). A type outside the list leaves the target as it was.
  switch (vt) {
    case VT_BSTR: *static_cast<std::string*>(value) = lumen::Utf8FromBstr(v.bstrVal); break;
    case VT_I4: *static_cast<LONG*>(value) = v.lVal; break;
    case VT_UI4: *static_cast<ULONG*>(value) = static_cast<ULONG>(v.lVal); break;
    case VT_I2: *static_cast<short*>(value) = v.iVal; break;
    // VARIANT_TRUE is -1; the comparison turns it into the BOOL value 1.
    case VT_BOOL: *static_cast<BOOL*>(value) = v.boolVal != VARIANT_FALSE; break;
    case VT_R8: *static_cast<double*>(value) = v.dblVal; break;
    case VT_R4: *static_cast<float*>(value) = v.fltVal; break;
  }
}

// Copies between two plain C++ values of the type that vt names. Both pointers must point to
// exactly that type, since the casts are unchecked; the list of types has to stay in step with
// ToVariant and FromVariant.
void CopyDefault(VARTYPE vt, const void* from, void* to) {
  switch (vt) {
    case VT_BSTR: *static_cast<std::string*>(to) = *static_cast<const std::string*>(from); break;
    case VT_I4: *static_cast<LONG*>(to) = *static_cast<const LONG*>(from); break;
    case VT_UI4: *static_cast<ULONG*>(to) = *static_cast<const ULONG*>(from); break;
    case VT_I2: *static_cast<short*>(to) = *static_cast<const short*>(from); break;
    case VT_BOOL: *static_cast<BOOL*>(to) = *static_cast<const BOOL*>(from); break;
    case VT_R8: *static_cast<double*>(to) = *static_cast<const double*>(from); break;
    case VT_R4: *static_cast<float*>(to) = *static_cast<const float*>(from); break;
  }
}

// The type a value has inside the VARIANT. VT_UI4 is the one type that differs from its storage,
// matching the signed form ToVariant produces; both loading and ambient properties convert to this
// type before calling FromVariant.
VARTYPE StorageType(VARTYPE vt) { return vt == VT_UI4 ? static_cast<VARTYPE>(VT_I4) : vt; }

// Loads properties from a bag. The bag pointer is borrowed without a reference, so the object must
// not outlive the call that supplied the bag.
class BagLoad : public CPropExchange {
 public:
  explicit BagLoad(IPropertyBag* bag) : CPropExchange(TRUE), bag_(bag) {}
  BOOL ExchangeProp(const char* name, VARTYPE vt, void* value, const void* defaultValue) override {
    lumen::Variant v;
    // The type set before the call tells the bag which type is wanted, as IPropertyBag::Read
    // allows.
    v.vt = StorageType(vt);
    std::u16string wide = lumen::Utf8ToUtf16(name);
    HRESULT hr = bag_ ? bag_->Read(wide.c_str(), &v, nullptr) : E_INVALIDARG;
    // A bag may still answer in another type, such as the text "12" for a VT_I4 property; it is
    // converted to 12 here. A failed conversion is treated like a missing property.
    if (SUCCEEDED(hr) && v.vt != StorageType(vt)) hr = v.ChangeType(StorageType(vt));
    if (FAILED(hr)) {
      // A property the container does not have keeps its value, or takes the default when there is one.
      if (defaultValue) CopyDefault(vt, defaultValue, value);
      // FALSE means the bag supplied nothing usable, even when the default has just been stored in
      // value.
      return FALSE;
    }
    FromVariant(vt, v, value);
    return TRUE;
  }

 private:
  IPropertyBag* bag_;
};

// Writes properties to a bag, which it borrows just as BagLoad does. The default is ignored, so a
// property is written even when it equals its default.
class BagSave : public CPropExchange {
 public:
  explicit BagSave(IPropertyBag* bag) : CPropExchange(FALSE), bag_(bag) {}
  BOOL ExchangeProp(const char* name, VARTYPE vt, void* value, const void*) override {
    lumen::Variant v = ToVariant(vt, value);
    std::u16string wide = lumen::Utf8ToUtf16(name);
    return bag_ && SUCCEEDED(bag_->Write(wide.c_str(), &v)) ? TRUE : FALSE;
  }

 private:
  IPropertyBag* bag_;
};

// Plays a load from no source at all: each property with a default takes it, and one without keeps
// its present value. Because it reports itself as loading, DoPropExchange runs the same branches
// as for a real load.
class Reset : public CPropExchange {
 public:
  Reset() : CPropExchange(TRUE) {}
  BOOL ExchangeProp(const char*, VARTYPE vt, void* value, const void* defaultValue) override {
    if (!defaultValue) return FALSE;
    CopyDefault(vt, defaultValue, value);
    return TRUE;
  }
};

}  // namespace

// Exchanges the version as a property of its own and remembers it in version_, where later steps
// of the same exchange can consult it. When loading, a bag without the entry gives defaultVersion
// and a FALSE result; when saving, the caller's version is written unchanged.
BOOL CPropExchange::ExchangeVersion(DWORD& version, DWORD defaultVersion, BOOL) {
  ULONG v = version;
  // The caller's incoming value must not survive a load, so the default goes in before the read.
  if (loading_) v = defaultVersion;
  BOOL ok = ExchangeProp("_Version", VT_UI4, &v, loading_ ? &defaultVersion : nullptr);
  if (loading_) version = v;
  version_ = version;
  return ok;
}

// The PX_ helpers pair a C++ type with its VARTYPE, which is what makes the unchecked casts in the
// exchange classes valid. The overload without a default leaves value alone when a load finds
// nothing; the one with a default passes the address of its own parameter, valid only during the
// call.
BOOL PX_String(CPropExchange* px, const char* name, std::string& value) { return px->ExchangeProp(name, VT_BSTR, &value); }
BOOL PX_String(CPropExchange* px, const char* name, std::string& value, const std::string& def) {
  return px->ExchangeProp(name, VT_BSTR, &value, &def);
}
BOOL PX_Long(CPropExchange* px, const char* name, LONG& value) { return px->ExchangeProp(name, VT_I4, &value); }
BOOL PX_Long(CPropExchange* px, const char* name, LONG& value, LONG def) { return px->ExchangeProp(name, VT_I4, &value, &def); }
BOOL PX_ULong(CPropExchange* px, const char* name, ULONG& value) { return px->ExchangeProp(name, VT_UI4, &value); }
BOOL PX_ULong(CPropExchange* px, const char* name, ULONG& value, ULONG def) { return px->ExchangeProp(name, VT_UI4, &value, &def); }
BOOL PX_Short(CPropExchange* px, const char* name, short& value) { return px->ExchangeProp(name, VT_I2, &value); }
BOOL PX_Short(CPropExchange* px, const char* name, short& value, short def) { return px->ExchangeProp(name, VT_I2, &value, &def); }
BOOL PX_Bool(CPropExchange* px, const char* name, BOOL& value) { return px->ExchangeProp(name, VT_BOOL, &value); }
BOOL PX_Bool(CPropExchange* px, const char* name, BOOL& value, BOOL def) { return px->ExchangeProp(name, VT_BOOL, &value, &def); }
BOOL PX_Double(CPropExchange* px, const char* name, double& value) { return px->ExchangeProp(name, VT_R8, &value); }
BOOL PX_Double(CPropExchange* px, const char* name, double& value, double def) { return px->ExchangeProp(name, VT_R8, &value, &def); }
// A colour goes as VT_UI4 because system colours have the top bit set.
BOOL PX_Color(CPropExchange* px, const char* name, OLE_COLOR& value) { return px->ExchangeProp(name, VT_UI4, &value); }
BOOL PX_Color(CPropExchange* px, const char* name, OLE_COLOR& value, OLE_COLOR def) { return px->ExchangeProp(name, VT_UI4, &value, &def); }

// --- COleControl ---

COleControl::COleControl(const CLSID& clsid, const IID& eventsIid)
    : clsid_(clsid), eventsIid_(eventsIid), events_(this, eventsIid) {
  // Containers find the event source through points_, so events_ has to be registered there before
  // anyone can connect.
  points_.Add(&events_);
}

COleControl::~COleControl() {
  // Listeners are dropped before the window goes, so that events raised by its last messages do
  // not reach them from a half-destroyed control.
  events_.UnadviseAll();
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

void COleControl::DoPropExchange(CPropExchange* px) {
  // The version comes first, so that it is known to whatever is exchanged after it.
  ExchangeVersion(px, 0x00010000);
  ExchangeExtent(px);
}

void COleControl::ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert) {
  // The exchange works on a local copy; the version that was read stays available in px.
  DWORD v = version;
  px->ExchangeVersion(v, version, convert);
}

void COleControl::ExchangeExtent(CPropExchange* px) {
  // HIMETRIC: hundredths of a millimetre, at 96 pixels per inch.
  LONG cx = MulDiv(pixelSize_.cx, 2540, 96), cy = MulDiv(pixelSize_.cy, 2540, 96);
  // The current size serves as the default, so a reset or a bag without an extent keeps the size.
  // MulDiv rounds to nearest, which lets pixels survive the round trip: 100 pixels become 2646,
  // and 2646 becomes 100 again.
  LONG dx = cx, dy = cy;
  PX_Long(px, "_ExtentX", cx, dx);
  PX_Long(px, "_ExtentY", cy, dy);
  // Only a load applies the size. A zero, negative or huge extent from the bag is ignored and the
  // present size stays.
  if (px->IsLoading() && cx > 0 && cy > 0 && cx < (1 << 24) && cy < (1 << 24))
    SetInitialSize(MulDiv(cx, 96, 2540), MulDiv(cy, 96, 2540));
}

void COleControl::OnResetState() {
  Reset px;
  DoPropExchange(&px);
  InvalidateControl();
}

void COleControl::OnSetClientSite() {}

BOOL COleControl::CreateControlWindow(HWND parent, const RECT& rect) {
  // The border style may be set before there is a window; it takes effect here. No class name is
  // passed on, and PreCreateWindow fills one in.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (borderStyle_ ? WS_BORDER : 0);
  return CreateEx(0, nullptr, nullptr, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  parent, nullptr, nullptr);
}

void COleControl::OnDraw(CDC* dc, const CRect& bounds, const CRect&) {
  dc->FillSolidRect(&bounds, GetSysColor(COLOR_WINDOW));
}

DWORD COleControl::GetMiscStatusBits() const {
  // OLEMISC_SETCLIENTSITEFIRST asks the container to set the site before it loads the control, so
  // that ambient properties can already be read during the load.
  return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
         OLEMISC_RECOMPOSEONRESIZE;
}

void COleControl::OnProperties() {}

void COleControl::SetInitialSize(int cx, int cy) {
  pixelSize_ = {std::max(cx, 0), std::max(cy, 0)};
  // pixelSize_ is kept even without a window, as DoVerb uses it to create one later. An existing
  // window is resized in place, without moving or activating it.
  if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, pixelSize_.cx, pixelSize_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COleControl::SetNotSupported() { lumen::ThrowDispatchError(CTL_E_SETNOTSUPPORTED, "The property is read-only."); }

// Asks the container's site for one of its ambient properties through IDispatch. On every failure
// value is left untouched, so callers can preset it with their fallback. The type behind value
// must match vt.
BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vt, void* value) {
  if (!site_ || !value) return FALSE;
  lumen::ComPtr<IDispatch> ambient;
  if (FAILED(site_.As(&ambient))) return FALSE;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  lumen::Variant result;
  if (FAILED(ambient->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr))) return FALSE;
  if (result.vt != StorageType(vt) && FAILED(result.ChangeType(StorageType(vt)))) return FALSE;
  FromVariant(vt, result, value);
  return TRUE;
}

BOOL COleControl::AmbientUserMode() {
  // The fallback when there is no site or it does not know the property: the control then behaves
  // as running, not as being designed.
  BOOL user = TRUE;
  GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &user);
  return user;
}

void COleControl::InternalSetReadyState(LONG state) {
  // Listeners hear only real changes. A control already loaded stays silent on InitNew, while Load
  // takes it through loading and back and so fires twice.
  if (state == readyState_) return;
  readyState_ = state;
  FireEvent(DISPID_READYSTATECHANGE, static_cast<int32_t>(state));
}

void COleControl::SetBorderStyle(short style) {
  borderStyle_ = style ? 1 : 0;
  // Windows caches the frame's measurements; SWP_FRAMECHANGED makes it work them out again, so
  // that the border shows or goes at once.
  if (m_hWnd) ModifyStyle(borderStyle_ ? 0 : WS_BORDER, borderStyle_ ? WS_BORDER : 0, SWP_FRAMECHANGED);
}

void COleControl::FireClick() { FireEvent(DISPID_CLICK); }
void COleControl::FireDblClick() { FireEvent(DISPID_DBLCLICK); }
// The key code goes by reference, so a handler can write to the caller's variable, which must
// therefore live until FireEvent returns.
void COleControl::FireKeyDown(short* keyCode, short shift) { FireEvent(DISPID_KEYDOWN, lumen::ByRef(*keyCode), shift); }
void COleControl::FireKeyUp(short* keyCode, short shift) { FireEvent(DISPID_KEYUP, lumen::ByRef(*keyCode), shift); }
void COleControl::FireKeyPress(short* ascii) { FireEvent(DISPID_KEYPRESS, lumen::ByRef(*ascii)); }
void COleControl::FireMouseDown(short button, short shift, LONG x, LONG y) {
  FireEvent(DISPID_MOUSEDOWN, button, shift, static_cast<int32_t>(x), static_cast<int32_t>(y));
}
void COleControl::FireMouseUp(short button, short shift, LONG x, LONG y) {
  FireEvent(DISPID_MOUSEUP, button, shift, static_cast<int32_t>(x), static_cast<int32_t>(y));
}
void COleControl::FireMouseMove(short button, short shift, LONG x, LONG y) {
  FireEvent(DISPID_MOUSEMOVE, button, shift, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Builds the shift argument of the stock events from the keyboard state. GetKeyState sets the high
// bit of its short for a held key, hence the test for a negative value; Shift and Ctrl together
// give SHIFT_MASK | CTRL_MASK.
short COleControl::ShiftState() const {
  short s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= SHIFT_MASK;
  if (GetKeyState(VK_CONTROL) < 0) s |= CTRL_MASK;
  if (GetKeyState(VK_MENU) < 0) s |= ALT_MASK;
  return s;
}

BOOL COleControl::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = "AfxWnd";
  return TRUE;
}

void COleControl::OnPaint() {
  CPaintDC dc(this);
  CRect bounds;
  GetClientRect(&bounds);
  // Drawing gets the whole client area as its bounds and the part that needs repainting
  // separately, so an override can lay out by the first and skip work by the second.
  OnDraw(&dc, bounds, CRect(dc.m_ps.rcPaint));
}

namespace {
// Translates the button flags of a mouse message into the masks the events use. The two sets
// differ: MK_MBUTTON is 0x10 while the event mask for the middle button is 4, so the flags cannot
// be passed through.
short Buttons(UINT flags) {
  short b = 0;
  if (flags & MK_LBUTTON) b |= LEFT_BUTTON;
  if (flags & MK_RBUTTON) b |= RIGHT_BUTTON;
  if (flags & MK_MBUTTON) b |= MIDDLE_BUTTON;
  return b;
}
}  // namespace

void COleControl::OnLButtonDown(UINT flags, CPoint point) {
  // Stock events fire only when their bit is set in stockEvents_, and before the base class
  // handles the message. The same pattern holds for the other input handlers.
  if (stockEvents_ & STOCKEVENT_MOUSEDOWN) FireMouseDown(LEFT_BUTTON, ShiftState(), point.x, point.y);
  CWnd::OnLButtonDown(flags, point);
}

void COleControl::OnLButtonUp(UINT flags, CPoint point) {
  if (stockEvents_ & STOCKEVENT_MOUSEUP) FireMouseUp(LEFT_BUTTON, ShiftState(), point.x, point.y);
  // The click follows the mouse-up event, so listeners see the release first.
  if (stockEvents_ & STOCKEVENT_CLICK) FireClick();
  CWnd::OnLButtonUp(flags, point);
}

void COleControl::OnLButtonDblClk(UINT flags, CPoint point) {
  if (stockEvents_ & STOCKEVENT_DBLCLICK) FireDblClick();
  CWnd::OnLButtonDblClk(flags, point);
}

void COleControl::OnRButtonDown(UINT flags, CPoint point) {
  if (stockEvents_ & STOCKEVENT_MOUSEDOWN) FireMouseDown(RIGHT_BUTTON, ShiftState(), point.x, point.y);
  CWnd::OnRButtonDown(flags, point);
}

void COleControl::OnRButtonUp(UINT flags, CPoint point) {
  if (stockEvents_ & STOCKEVENT_MOUSEUP) FireMouseUp(RIGHT_BUTTON, ShiftState(), point.x, point.y);
  CWnd::OnRButtonUp(flags, point);
}

void COleControl::OnMouseMove(UINT flags, CPoint point) {
  // A move has no button of its own, so the event reports all the buttons held, where the down and
  // up events name the single one that changed.
  if (stockEvents_ & STOCKEVENT_MOUSEMOVE) FireMouseMove(Buttons(flags), ShiftState(), point.x, point.y);
  CWnd::OnMouseMove(flags, point);
}

void COleControl::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  if (stockEvents_ & STOCKEVENT_KEYDOWN) {
    short key = static_cast<short>(vk);
    FireKeyDown(&key, ShiftState());
  }
  CWnd::OnKeyDown(vk, repeat, flags);
}

void COleControl::OnKeyUp(UINT vk, UINT repeat, UINT flags) {
  if (stockEvents_ & STOCKEVENT_KEYUP) {
    short key = static_cast<short>(vk);
    FireKeyUp(&key, ShiftState());
  }
  CWnd::OnKeyUp(vk, repeat, flags);
}

void COleControl::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (stockEvents_ & STOCKEVENT_KEYPRESS) {
    short c = static_cast<short>(ch);
    FireKeyPress(&c);
  }
  CWnd::OnChar(ch, repeat, flags);
}

// --- IDispatch ---

HRESULT COleControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT COleControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  // The type information is built from the dispatch member table, the same one that serves
  // GetIDsOfNames and Invoke, so the three agree on names and ids.
  return lumen::CreateDispatchTypeInfo(lumen::DescribeInterface(IID_IDispatch, ControlDispatchMembers()), info);
}

HRESULT COleControl::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispids) {
  return ControlDispatchMembers().GetIDsOfNames(riid, names, count, lcid, dispids);
}

HRESULT COleControl::Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* excepinfo, UINT* argError) {
  // The member table and the object it acts on are fetched separately; the two must belong
  // together, as the table calls its members on that object.
  return ControlDispatchMembers().Invoke(ControlDispatchObject(), dispid, riid, lcid, flags, params, result, excepinfo,
                                         argError);
}

// --- IOleObject ---

HRESULT COleControl::SetClientSite(IOleClientSite* site) {
  site_ = lumen::ComPtr<IOleClientSite>(site);
  // Runs after site_ is stored, so an override can read ambient properties from the new site. It
  // also runs when the site is cleared with null, so an override must allow for having none.
  OnSetClientSite();
  return S_OK;
}

HRESULT COleControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = site_.CopyOut();
  return S_OK;
}

HRESULT COleControl::Close(DWORD) {
  // Destroying the window sends messages synchronously, and a handler may call Close again; the
  // flag makes that inner call return at once.
  if (closing_) return S_OK;
  closing_ = true;
  InPlaceDeactivate();
  closing_ = false;
  return S_OK;
}

// Properties, hide and discard-undo are handled without activating the control. Every other verb
// shows it, creating its window on first use and moving an existing one only when a position is
// given.
HRESULT COleControl::DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND parent, const RECT* position) {
  switch (verb) {
    case OLEIVERB_PROPERTIES:
      OnProperties();
      return S_OK;
    case OLEIVERB_HIDE:
      if (m_hWnd) ShowWindow(SW_HIDE);
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      break;
  }
  // A site set through SetClientSite wins; the one passed with the verb is used only when there is
  // none.
  if (!site_ && activeSite) site_ = lumen::ComPtr<IOleClientSite>(activeSite);
  RECT rect = position ? *position : RECT{0, 0, pixelSize_.cx, pixelSize_.cy};
  if (!m_hWnd) {
    // Only windowed, in-place activation exists: the control needs a window to live in.
    if (!parent || !::IsWindow(parent)) return E_INVALIDARG;
    if (!CreateControlWindow(parent, rect)) return E_FAIL;
  } else if (position) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
  if (m_hWnd) ShowWindow(SW_SHOW);
  if (site_) site_->ShowObject();
  // As OLE expects, an unknown positive verb still activates the control but reports
  // OLEOBJ_S_INVALIDVERB, which is a success code; negative verbs and the primary verb 0 give
  // S_OK.
  return verb > 0 ? OLEOBJ_S_INVALIDVERB : S_OK;
}

HRESULT COleControl::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

HRESULT COleControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
  // The limits are checked in HIMETRIC, before conversion; 5080 by 2540 passes and becomes 192 by
  // 96 pixels.
  if (size->cx < 0 || size->cy < 0 || size->cx > (1 << 24) || size->cy > (1 << 24)) return E_INVALIDARG;
  SetInitialSize(MulDiv(size->cx, 96, 2540), MulDiv(size->cy, 96, 2540));
  return S_OK;
}

HRESULT COleControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
  size->cx = MulDiv(pixelSize_.cx, 2540, 96);
  size->cy = MulDiv(pixelSize_.cy, 2540, 96);
  return S_OK;
}

HRESULT COleControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = GetMiscStatusBits();
  return S_OK;
}

// --- IOleInPlaceObject ---

HRESULT COleControl::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = m_hWnd;
  // Without a window the caller gets both a null handle and E_FAIL.
  return m_hWnd ? S_OK : E_FAIL;
}

HRESULT COleControl::InPlaceDeactivate() {
  // Deactivation destroys the window instead of hiding it; the site and the property values stay,
  // ready for the next DoVerb.
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  return S_OK;
}

HRESULT COleControl::SetObjectRects(const RECT* position, const RECT*) {
  if (!position) return E_POINTER;
  if (m_hWnd) ::MoveWindow(m_hWnd, position->left, position->top, position->right - position->left, position->bottom - position->top, TRUE);
  return S_OK;
}

// --- IPersistPropertyBag ---

HRESULT COleControl::GetClassID(CLSID* clsid) { return GetUserClassID(clsid); }

// The boundary between exchange code, which may throw, and the COM methods, which must return an
// HRESULT. A property missing from the bag is not an error here, since the base DoPropExchange
// ignores the individual results.
HRESULT COleControl::Exchange(CPropExchange* px) {
  try {
    DoPropExchange(px);
  } catch (const lumen::DispatchError& e) {
    return e.hr();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT COleControl::InitNew() {
  Reset px;
  HRESULT hr = Exchange(&px);
  InternalSetReadyState(READYSTATE_LOADED);
  // Cleared last, so that changes made by the defaults or by a ready-state handler do not leave a
  // new control marked as modified.
  modified_ = FALSE;
  return hr;
}

HRESULT COleControl::Load(IPropertyBag* bag, IErrorLog*) {
  if (!bag) return E_POINTER;
  InternalSetReadyState(READYSTATE_LOADING);
  BagLoad px(bag);
  HRESULT hr = Exchange(&px);
  // Reached even when the exchange failed, so that listeners are not left waiting in the loading
  // state; the failure is reported through hr.
  InternalSetReadyState(READYSTATE_LOADED);
  modified_ = FALSE;
  return hr;
}

HRESULT COleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
  if (!bag) return E_POINTER;
  BagSave px(bag);
  HRESULT hr = Exchange(&px);
  // A container saving a copy passes FALSE for clearDirty, and the control then stays modified.
  if (SUCCEEDED(hr) && clearDirty) modified_ = FALSE;
  return hr;
}

// --- IConnectionPointContainer and IProvideClassInfo2 ---

HRESULT COleControl::EnumConnectionPoints(IEnumConnectionPoints** points) { return points_.EnumConnectionPoints(points); }

HRESULT COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  return points_.FindConnectionPoint(iid, point);
}

HRESULT COleControl::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT COleControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The one GUID on offer is the default event interface, the same id events_ was built with, so a
  // container can pass it to FindConnectionPoint.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = eventsIid_;
  return S_OK;
}
