// The interfaces between a control and the host that embeds it, in their standard slot order and
// with their standard IIDs: the client site, the object and its in-place window, persistence through
// a property bag, and the class information that names the control's event interface.
#pragma once

#include "com/unknown.h"
#include "oleauto/types.h"
#include "ui/winuser.h"

// These types appear in the signatures below only as pointers, so declaring their names is enough
// here; code that calls through such a pointer needs the full definition.
struct IMoniker;
struct IOleContainer;
struct IDataObject;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IErrorLog;


// Verbs for IOleObject::DoVerb. OLE predefines zero and the negative numbers, and leaves the
// positive ones to each object, so a control's own verbs must be numbered from 1 up.
inline constexpr LONG OLEIVERB_PRIMARY = 0;
inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_OPEN = -2;
inline constexpr LONG OLEIVERB_HIDE = -3;
inline constexpr LONG OLEIVERB_UIACTIVATE = -4;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

// Bits of the word that IOleObject::GetMiscStatus fills in, combined with OR: OLEMISC_INSIDEOUT
// with OLEMISC_ACTIVATEWHENVISIBLE gives 0x80 | 0x100 = 0x180. Hosts test these exact values, so
// they must not be renumbered.
inline constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
inline constexpr DWORD OLEMISC_ONLYICONIC = 0x2;
inline constexpr DWORD OLEMISC_INSERTNOTREPLACE = 0x4;
inline constexpr DWORD OLEMISC_STATIC = 0x8;
inline constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
inline constexpr DWORD OLEMISC_CANLINKBYOLE1 = 0x20;
inline constexpr DWORD OLEMISC_ISLINKOBJECT = 0x40;
inline constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
inline constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
inline constexpr DWORD OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
inline constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
inline constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
inline constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
inline constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
inline constexpr DWORD OLEMISC_ALIGNABLE = 0x8000;
inline constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
inline constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

inline constexpr DWORD DVASPECT_CONTENT = 1;
// The saveOption values of IOleObject::Close are alternatives, not bits. OLECLOSE_SAVEIFDIRTY is
// 0, so it has to be compared with == because masking with it gives zero for any input.
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;
inline constexpr DWORD OLECLOSE_PROMPTSAVE = 2;
// The kind passed to IProvideClassInfo2::GetGUID to ask for the IID of the object's default event
// dispinterface, which a host needs to find the matching connection point.
inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

inline constexpr HRESULT OLE_E_NOTRUNNING = ComCode(0x80040005);
// A success code: its top bit is clear, so SUCCEEDED accepts it. A caller that cares whether the
// verb was known must compare with this value, not test for failure.
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = 0x00040180;

// Ready states of a control.
inline constexpr LONG READYSTATE_UNINITIALIZED = 0;
// The states are numbered in order of progress, so code can test for having reached at least a
// given state with >=.
inline constexpr LONG READYSTATE_LOADING = 1;
inline constexpr LONG READYSTATE_LOADED = 2;
inline constexpr LONG READYSTATE_INTERACTIVE = 3;
inline constexpr LONG READYSTATE_COMPLETE = 4;

// Ambient properties a container answers through its site's IDispatch.
inline constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
inline constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
inline constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
inline constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
// TRUE while the container runs the control for a user, FALSE while it is being designed.
inline constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
inline constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;

// The host implements this and the control calls it. The methods take vtable slots in the order
// they are declared, after the three of IUnknown, so adding, removing or moving one here or in the
// interfaces below would send calls from code built on the standard layout to the wrong method.
struct IOleClientSite : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000118-0000-0000-C000-000000000046}");
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

 protected:
  // Protected and not virtual: an interface pointer cannot be deleted, only released, and no
  // destructor takes up a vtable slot. The other interfaces here do the same.
  ~IOleClientSite() = default;
};

struct IOleObject : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000112-0000-0000-C000-000000000046}");
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  // By the COM rules for out parameters, a site handed back carries a reference that the caller
  // must release.
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
  virtual HRESULT Close(DWORD saveOption) = 0;
  virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
  virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
  // Activating in place with `parent` creates the control's window as a child of it at `position`.
  virtual HRESULT DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                         const RECT* position) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  virtual HRESULT GetUserType(DWORD form, LPOLESTR* userType) = 0;
  // HIMETRIC is a hundredth of a millimetre, 2540 to the inch, so at 96 dpi a width of 96 pixels
  // is passed as 2540.
  virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;  // HIMETRIC
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT Unadvise(DWORD connection) = 0;
  virtual HRESULT EnumAdvise(IEnumSTATDATA** advise) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;

 protected:
  ~IOleObject() = default;
};

struct IOleWindow : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000114-0000-0000-C000-000000000046}");
  // Shares its name with CWnd::GetWindow, which is why COleControl, deriving from both, needs a
  // using declaration to keep the CWnd overload callable.
  virtual HRESULT GetWindow(HWND* hwnd) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;

 protected:
  ~IOleWindow() = default;
};

// Derives from IOleWindow, so GetWindow and ContextSensitiveHelp fill the slots before the methods
// declared here.
struct IOleInPlaceObject : IOleWindow {
  LUMEN_INTERFACE(IOleWindow, "{00000113-0000-0000-C000-000000000046}");
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

struct IPropertyBag : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{55272A00-42CB-11CE-8135-00AA004BB851}");
  // `value` comes in with the type wanted (VT_EMPTY: any) and goes out holding the value.
  virtual HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) = 0;
  virtual HRESULT Write(LPCOLESTR name, VARIANT* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

struct IPersist : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000010C-0000-0000-C000-000000000046}");
  virtual HRESULT GetClassID(CLSID* clsid) = 0;

 protected:
  ~IPersist() = default;
};

// A host starts a new control with InitNew or restores one with Load, one or the other. In Save,
// clearDirty says whether the control should count itself unmodified afterwards, which is FALSE
// when the host only writes a copy.
struct IPersistPropertyBag : IPersist {
  LUMEN_INTERFACE(IPersist, "{37D84F60-42CB-11CE-8135-00AA004BB851}");
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
  virtual HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAllProperties) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

struct IProvideClassInfo : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B283-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;

 protected:
  ~IProvideClassInfo() = default;
};

// Extends IProvideClassInfo, so GetClassInfo keeps its slot and GetGUID follows it.
struct IProvideClassInfo2 : IProvideClassInfo {
  LUMEN_INTERFACE(IProvideClassInfo, "{A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851}");
  virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;

 protected:
  ~IProvideClassInfo2() = default;
};
