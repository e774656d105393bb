// Monikers: names of files and of objects inside them that can be composed, compared, turned into
// display names and back, saved in streams in the form Windows programs write, and bound to the
// storage they name. File, item, anti and generic composite monikers follow Windows' rules; a file
// moniker keeps its path in Windows form ("C:\dir\file.par", "..\sub\x") and maps it to a native
// path only when it is bound.
#pragma once

#include "storage/persist.h"
#include "storage/storage.h"

struct IMoniker;
struct IEnumMoniker;
struct IEnumString;
struct IRunningObjectTable;
struct COSERVERINFO;

// What IsSystemMoniker reports.
inline constexpr DWORD MKSYS_NONE = 0;
inline constexpr DWORD MKSYS_GENERICCOMPOSITE = 1;
inline constexpr DWORD MKSYS_FILEMONIKER = 2;
inline constexpr DWORD MKSYS_ANTIMONIKER = 3;
inline constexpr DWORD MKSYS_ITEMMONIKER = 4;
inline constexpr DWORD MKSYS_POINTERMONIKER = 5;
inline constexpr DWORD MKSYS_CLASSMONIKER = 7;

// How far Reduce goes.
inline constexpr DWORD MKRREDUCE_ONE = 3 << 16;
inline constexpr DWORD MKRREDUCE_TOUSER = 2 << 16;
inline constexpr DWORD MKRREDUCE_THROUGHUSER = 1 << 16;
inline constexpr DWORD MKRREDUCE_ALL = 0;

inline constexpr DWORD BIND_MAYBOTHERUSER = 1;
inline constexpr DWORD BIND_JUSTTESTEXISTENCE = 2;

inline constexpr HRESULT MK_E_CONNECTMANUALLY = ComCode(0x800401E0);
inline constexpr HRESULT MK_E_EXCEEDEDDEADLINE = ComCode(0x800401E1);
inline constexpr HRESULT MK_E_NEEDGENERIC = ComCode(0x800401E2);
inline constexpr HRESULT MK_E_UNAVAILABLE = ComCode(0x800401E3);
inline constexpr HRESULT MK_S_MONIKERALREADYREGISTERED = ComCode(0x000401E7);
inline constexpr HRESULT MK_E_INTERMEDIATEINTERFACENOTSUPPORTED = ComCode(0x800401E7);
inline constexpr HRESULT MK_E_NOTBINDABLE = ComCode(0x800401E8);
inline constexpr HRESULT MK_E_NOTBOUND = ComCode(0x800401E9);
inline constexpr HRESULT MK_E_MUSTBOTHERUSER = ComCode(0x800401EB);
inline constexpr HRESULT MK_E_ENUMERATION_FAILED = ComCode(0x800401EF);
inline constexpr HRESULT MK_S_REDUCED_TO_SELF = ComCode(0x000401E2);

inline constexpr CLSID CLSID_FileMoniker = lumen::MakeGuid("{00000303-0000-0000-C000-000000000046}");
inline constexpr CLSID CLSID_ItemMoniker = lumen::MakeGuid("{00000304-0000-0000-C000-000000000046}");
inline constexpr CLSID CLSID_AntiMoniker = lumen::MakeGuid("{00000305-0000-0000-C000-000000000046}");
inline constexpr CLSID CLSID_CompositeMoniker = lumen::MakeGuid("{00000309-0000-0000-C000-000000000046}");

// Options of a bind: flags, the STGM mode files are opened with, and a deadline in ticks (0: none).
struct BIND_OPTS {
  DWORD cbStruct;
  DWORD grfFlags;
  DWORD grfMode;
  DWORD dwTickCountDeadline;
};
struct BIND_OPTS2 {
  DWORD cbStruct;
  DWORD grfFlags;
  DWORD grfMode;
  DWORD dwTickCountDeadline;
  DWORD dwTrackFlags;
  DWORD dwClassContext;
  LCID locale;
  COSERVERINFO* pServerInfo;
};

struct IEnumString : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000101-0000-0000-C000-000000000046}");
  // Strings are allocated with CoTaskMemAlloc and freed by the caller.
  virtual HRESULT Next(ULONG celt, LPOLESTR* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumString** ppenum) = 0;

 protected:
  ~IEnumString() = default;
};

struct IEnumMoniker : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000102-0000-0000-C000-000000000046}");
  virtual HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMoniker** ppenum) = 0;

 protected:
  ~IEnumMoniker() = default;
};

struct IRunningObjectTable : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000010-0000-0000-C000-000000000046}");
  virtual HRESULT Register(DWORD grfFlags, IUnknown* punkObject, IMoniker* pmkObjectName, DWORD* pdwRegister) = 0;
  virtual HRESULT Revoke(DWORD dwRegister) = 0;
  virtual HRESULT IsRunning(IMoniker* pmkObjectName) = 0;
  virtual HRESULT GetObject(IMoniker* pmkObjectName, IUnknown** ppunkObject) = 0;
  virtual HRESULT NoteChangeTime(DWORD dwRegister, FILETIME* pfiletime) = 0;
  virtual HRESULT GetTimeOfLastChange(IMoniker* pmkObjectName, FILETIME* pfiletime) = 0;
  virtual HRESULT EnumRunning(IEnumMoniker** ppenumMoniker) = 0;

 protected:
  ~IRunningObjectTable() = default;
};

// What one binding operation keeps: the objects bound on the way, its options and named parameters.
struct IBindCtx : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000000E-0000-0000-C000-000000000046}");
  virtual HRESULT RegisterObjectBound(IUnknown* punk) = 0;
  virtual HRESULT RevokeObjectBound(IUnknown* punk) = 0;
  virtual HRESULT ReleaseBoundObjects() = 0;
  virtual HRESULT SetBindOptions(BIND_OPTS* pbindopts) = 0;
  virtual HRESULT GetBindOptions(BIND_OPTS* pbindopts) = 0;
  virtual HRESULT GetRunningObjectTable(IRunningObjectTable** pprot) = 0;
  virtual HRESULT RegisterObjectParam(LPOLESTR pszKey, IUnknown* punk) = 0;
  virtual HRESULT GetObjectParam(LPOLESTR pszKey, IUnknown** ppunk) = 0;
  virtual HRESULT EnumObjectParam(IEnumString** ppenum) = 0;
  virtual HRESULT RevokeObjectParam(LPOLESTR pszKey) = 0;

 protected:
  ~IBindCtx() = default;
};
using LPBC = IBindCtx*;

struct IMoniker : IPersistStream {
  LUMEN_INTERFACE(IPersistStream, "{0000000F-0000-0000-C000-000000000046}");
  virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
  virtual HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) = 0;
  virtual HRESULT Reduce(IBindCtx* pbc, DWORD dwReduceHowFar, IMoniker** ppmkToLeft, IMoniker** ppmkReduced) = 0;
  // With fOnlyIfNotGeneric set, MK_E_NEEDGENERIC where only a generic composite would do.
  virtual HRESULT ComposeWith(IMoniker* pmkRight, BOOL fOnlyIfNotGeneric, IMoniker** ppmkComposite) = 0;
  // A composite's parts; simple monikers give S_OK with a null enumerator.
  virtual HRESULT Enum(BOOL fForward, IEnumMoniker** ppenumMoniker) = 0;
  virtual HRESULT IsEqual(IMoniker* pmkOtherMoniker) = 0;
  virtual HRESULT Hash(DWORD* pdwHash) = 0;
  virtual HRESULT IsRunning(IBindCtx* pbc, IMoniker* pmkToLeft, IMoniker* pmkNewlyRunning) = 0;
  virtual HRESULT GetTimeOfLastChange(IBindCtx* pbc, IMoniker* pmkToLeft, FILETIME* pFileTime) = 0;
  virtual HRESULT Inverse(IMoniker** ppmk) = 0;
  // S_OK, or MK_S_US (equal), MK_S_ME (this is the prefix), MK_S_HIM (the other is), MK_E_NOPREFIX.
  virtual HRESULT CommonPrefixWith(IMoniker* pmkOther, IMoniker** ppmkPrefix) = 0;
  // The moniker that composed onto this one gives pmkOther; MK_S_HIM (and pmkOther itself) when
  // there is none.
  virtual HRESULT RelativePathTo(IMoniker* pmkOther, IMoniker** ppmkRelPath) = 0;
  // The name is allocated with CoTaskMemAlloc and freed by the caller.
  virtual HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR* ppszDisplayName) = 0;
  virtual HRESULT ParseDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, LPOLESTR pszDisplayName, ULONG* pchEaten,
                                   IMoniker** ppmkOut) = 0;
  virtual HRESULT IsSystemMoniker(DWORD* pdwMksys) = 0;

 protected:
  ~IMoniker() = default;
};
using LPMONIKER = IMoniker*;

inline constexpr IID IID_IEnumString = IEnumString::kIid;
inline constexpr IID IID_IEnumMoniker = IEnumMoniker::kIid;
inline constexpr IID IID_IRunningObjectTable = IRunningObjectTable::kIid;
inline constexpr IID IID_IBindCtx = IBindCtx::kIid;
inline constexpr IID IID_IMoniker = IMoniker::kIid;

// A file moniker for a Windows path; leading "..\" parts count as steps up, as Windows keeps them.
HRESULT CreateFileMoniker(LPCOLESTR lpszPathName, IMoniker** ppmk);
// An item moniker: display name delimiter + item (for instance "!" and a storage name).
HRESULT CreateItemMoniker(LPCOLESTR lpszDelim, LPCOLESTR lpszItem, IMoniker** ppmk);
HRESULT CreateAntiMoniker(IMoniker** ppmk);
// pmkFirst then pmkRest; where the two meet, parts that combine are combined (two file monikers,
// a moniker and an anti moniker), so the result may be a simple moniker or nothing at all (S_OK
// with null).
HRESULT CreateGenericComposite(IMoniker* pmkFirst, IMoniker* pmkRest, IMoniker** ppmkComposite);
// reserved must be 0. The bind options start with mode STGM_READWRITE.
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** ppbc);
// The process's running object table (reserved must be 0). It holds its objects weakly: an object
// revokes its registrations before it is destroyed.
HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** pprot);
// A display name of an existing file, optionally followed by "!" and an item: the file moniker of
// the longest prefix that names a file, composed with one item moniker (delimiter "!") for the rest.
// MK_E_SYNTAX when no prefix names a file.
HRESULT MkParseDisplayName(IBindCtx* pbc, LPCOLESTR szUserName, ULONG* pchEaten, IMoniker** ppmk);
// The rules monikers use for the parts of composites.
HRESULT MonikerRelativePathTo(IMoniker* pmkSrc, IMoniker* pmkDest, IMoniker** ppmkRelPath, BOOL dwReserved);
HRESULT MonikerCommonPrefixWith(IMoniker* pmkThis, IMoniker* pmkOther, IMoniker** ppmkCommon);

// The object's class identifier, then what its IPersistStream::Save writes. A null object writes
// CLSID_NULL.
HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm);
// Reads a class identifier and loads an object of that class from what follows. Only the system
// monikers (file, item, anti, generic composite) are made this way: a stream from a file must not
// choose which code runs, so any other class gives REGDB_E_CLASSNOTREG.
HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj);
