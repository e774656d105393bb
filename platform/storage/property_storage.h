// Property sets of structured storage: PROPVARIANT, IPropertySetStorage and IPropertyStorage, with the
// summary sets' format identifiers. Every storage object answers IPropertySetStorage; its sets are
// streams in the property-set format. Text values (VT_LPSTR) are UTF-8 inside and are stored in the
// set's code page.
#pragma once

#include "oleauto/types.h"
#include "storage/storage.h"

using PROPID = ULONG;
using FMTID = GUID;
using REFFMTID = const FMTID&;

// Property types beyond those of VARIANT.
inline constexpr VARTYPE VT_FILETIME = 64;
inline constexpr VARTYPE VT_BLOB = 65;
// The value code handles neither this type nor the next three, nor VT_BLOB_OBJECT. WriteMultiple
// refuses such a value, and one found in a stream reads as absent.
inline constexpr VARTYPE VT_STREAM = 66;
inline constexpr VARTYPE VT_STORAGE = 67;
inline constexpr VARTYPE VT_STREAMED_OBJECT = 68;
inline constexpr VARTYPE VT_STORED_OBJECT = 69;
inline constexpr VARTYPE VT_BLOB_OBJECT = 70;
inline constexpr VARTYPE VT_CF = 71;
inline constexpr VARTYPE VT_CLSID = 72;
// A flag combined with an element type: VT_VECTOR | VT_I4 is 0x1003, and the value is then a
// counted array.
inline constexpr VARTYPE VT_VECTOR = 0x1000;

// The encoder accepts a null pBlobData only together with a cbSize of 0.
struct BLOB {
  ULONG cbSize;
  BYTE* pBlobData;
};

// The data is 4 bytes shorter than cbSize: 10 bytes of data give a cbSize of 14. The value code
// refuses a cbSize below 4.
struct CLIPDATA {
  ULONG cbSize;  // the format word's 4 bytes plus the data
  LONG ulClipFmt;
  BYTE* pClipData;
};

template <class T>
struct PropCountedArray {
  // While a vector is being decoded this counts the finished elements only. The count and pointer
  // are laid out alike for each element type, which lets the encoder read both through cai
  // whatever the vector holds.
  ULONG cElems;
  T* pElems;
};

// Declared ahead because CAPROPVARIANT points to variants, which in turn contain a CAPROPVARIANT.
struct PROPVARIANT;
using CAI = PropCountedArray<SHORT>;
using CAUI = PropCountedArray<USHORT>;
using CAL = PropCountedArray<LONG>;
using CAUL = PropCountedArray<ULONG>;
using CAUB = PropCountedArray<UCHAR>;
using CADBL = PropCountedArray<DOUBLE>;
using CAFILETIME = PropCountedArray<FILETIME>;
using CALPSTR = PropCountedArray<LPSTR>;
using CALPWSTR = PropCountedArray<LPWSTR>;
using CAPROPVARIANT = PropCountedArray<PROPVARIANT>;

// Strings, arrays and blobs are allocated with CoTaskMemAlloc; PropVariantClear frees them.
struct PROPVARIANT {
  // Selects the union member that is valid. It also decides what PropVariantClear frees, so it
  // must not name a pointer type before the pointer is set.
  VARTYPE vt;
  // The three reserved words fill the header to 8 bytes, which puts the union at offset 8.
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  // Members of one width share their bytes. The value code relies on this and moves scalars
  // through bVal, uiVal, ulVal and uhVal by size alone, so a FLOAT travels as the bits of ulVal.
  union {
    CHAR cVal;
    UCHAR bVal;
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    LARGE_INTEGER hVal;
    ULARGE_INTEGER uhVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    // Two bytes wide, not one; VARIANT_TRUE is -1, with all 16 bits set.
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    FILETIME filetime;
    CLSID* puuid;
    CLIPDATA* pclipdata;
    IUnknown* punkVal;
    IStream* pStream;
    IStorage* pStorage;
    BLOB blob;
    LPSTR pszVal;
    LPWSTR pwszVal;
    CAI cai;
    CAUI caui;
    CAL cal;
    CAUL caul;
    CAUB caub;
    CADBL cadbl;
    CAFILETIME cafiletime;
    CALPSTR calpstr;
    CALPWSTR calpwstr;
    CAPROPVARIANT capropvar;
  };
};

inline constexpr ULONG PRSPEC_LPWSTR = 0;
inline constexpr ULONG PRSPEC_PROPID = 1;

// Names a property by id or by text, as ulKind says. Reading the other member would take a number
// for a pointer, so ulKind has to be tested first.
struct PROPSPEC {
  ULONG ulKind;
  union {
    PROPID propid;
    LPOLESTR lpwstr;
  };
};

// An enumerated property. lpwstrName is null if it has no name; otherwise the receiver frees it
// with CoTaskMemFree.
struct STATPROPSTG {
  LPOLESTR lpwstrName;
  PROPID propid;
  VARTYPE vt;
};

// IPropertyStorage::Stat starts from a zeroed structure and fills in the identifiers, the flags
// and the OS version.
struct STATPROPSETSTG {
  FMTID fmtid;
  CLSID clsid;
  DWORD grfFlags;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD dwOSVersion;
};

// Apart from this zero the flags are single bits and can be combined.
inline constexpr DWORD PROPSETFLAG_DEFAULT = 0;
// Refused by PropertySetCreate, which keeps each set in a stream.
inline constexpr DWORD PROPSETFLAG_NONSIMPLE = 1;
// A new set then stores its text in Windows-1252 instead of Unicode.
inline constexpr DWORD PROPSETFLAG_ANSI = 2;
inline constexpr DWORD PROPSETFLAG_UNBUFFERED = 4;
inline constexpr DWORD PROPSETFLAG_CASE_SENSITIVE = 8;

// Stands for the table of names and not for a value, so WriteMultiple rejects it.
inline constexpr PROPID PID_DICTIONARY = 0;
inline constexpr PROPID PID_CODEPAGE = 1;
// Lowest id open to ordinary properties; 0 and 1 are taken by the two above.
inline constexpr PROPID PID_FIRST_USABLE = 2;
// Lies in the upper half of the id range, which is left out when an id is chosen for a new name.
inline constexpr PROPID PID_LOCALE = 0x80000000;

// Identifiers of SummaryInformation.
inline constexpr PROPID PIDSI_TITLE = 2;
inline constexpr PROPID PIDSI_SUBJECT = 3;
inline constexpr PROPID PIDSI_AUTHOR = 4;
inline constexpr PROPID PIDSI_KEYWORDS = 5;
inline constexpr PROPID PIDSI_COMMENTS = 6;
inline constexpr PROPID PIDSI_TEMPLATE = 7;
inline constexpr PROPID PIDSI_LASTAUTHOR = 8;
// Stored as text, although it holds a number.
inline constexpr PROPID PIDSI_REVNUMBER = 9;
// A duration in a FILETIME, not a date: ten minutes are 6,000,000,000 units of 100 ns.
inline constexpr PROPID PIDSI_EDITTIME = 10;
inline constexpr PROPID PIDSI_LASTPRINTED = 11;
inline constexpr PROPID PIDSI_CREATE_DTM = 12;
inline constexpr PROPID PIDSI_LASTSAVE_DTM = 13;
inline constexpr PROPID PIDSI_PAGECOUNT = 14;
inline constexpr PROPID PIDSI_WORDCOUNT = 15;
inline constexpr PROPID PIDSI_CHARCOUNT = 16;
inline constexpr PROPID PIDSI_THUMBNAIL = 17;
inline constexpr PROPID PIDSI_APPNAME = 18;
inline constexpr PROPID PIDSI_DOC_SECURITY = 19;


inline constexpr FMTID FMTID_SummaryInformation = lumen::MakeGuid("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");
inline constexpr FMTID FMTID_DocSummaryInformation = lumen::MakeGuid("{D5CDD502-2E9C-101B-9397-08002B2CF9AE}");
// Shares a stream with FMTID_DocSummaryInformation, as its second section, so the identifier is
// needed to tell the two apart.
inline constexpr FMTID FMTID_UserDefinedProperties = lumen::MakeGuid("{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");

struct IEnumSTATPROPSTG : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000139-0000-0000-C000-000000000046}");
  virtual HRESULT Next(ULONG celt, STATPROPSTG* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATPROPSTG** ppenum) = 0;

 protected:
  // Protected, so that an interface pointer cannot be deleted directly; lifetime goes through
  // Release.
  ~IEnumSTATPROPSTG() = default;
};

struct IEnumSTATPROPSETSTG : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000013B-0000-0000-C000-000000000046}");
  virtual HRESULT Next(ULONG celt, STATPROPSETSTG* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATPROPSETSTG** ppenum) = 0;

 protected:
  ~IEnumSTATPROPSETSTG() = default;
};

// The order of the methods fixes their vtable slots and is part of the COM contract, as is the
// interface identifier. New methods cannot be inserted.
struct IPropertyStorage : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00000138-0000-0000-C000-000000000046}");
  virtual HRESULT ReadMultiple(ULONG cpspec, const PROPSPEC rgpspec[], PROPVARIANT rgpropvar[]) = 0;
  // propidNameFirst is the lowest id that may be given to a name the set does not know yet.
  virtual HRESULT WriteMultiple(ULONG cpspec, const PROPSPEC rgpspec[], const PROPVARIANT rgpropvar[],
                                PROPID propidNameFirst) = 0;
  virtual HRESULT DeleteMultiple(ULONG cpspec, const PROPSPEC rgpspec[]) = 0;
  virtual HRESULT ReadPropertyNames(ULONG cpropid, const PROPID rgpropid[], LPOLESTR rglpwstrName[]) = 0;
  virtual HRESULT WritePropertyNames(ULONG cpropid, const PROPID rgpropid[], const LPOLESTR rglpwstrName[]) = 0;
  virtual HRESULT DeletePropertyNames(ULONG cpropid, const PROPID rgpropid[]) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT Enum(IEnumSTATPROPSTG** ppenum) = 0;
  virtual HRESULT SetTimes(const FILETIME* pctime, const FILETIME* patime, const FILETIME* pmtime) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  virtual HRESULT Stat(STATPROPSETSTG* pstatpsstg) = 0;

 protected:
  ~IPropertyStorage() = default;
};

struct IPropertySetStorage : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0000013A-0000-0000-C000-000000000046}");
  // pclsid may be null, which leaves the set's class id zero.
  virtual HRESULT Create(REFFMTID rfmtid, const CLSID* pclsid, DWORD grfFlags, DWORD grfMode,
                         IPropertyStorage** ppprstg) = 0;
  virtual HRESULT Open(REFFMTID rfmtid, DWORD grfMode, IPropertyStorage** ppprstg) = 0;
  virtual HRESULT Delete(REFFMTID rfmtid) = 0;
  virtual HRESULT Enum(IEnumSTATPROPSETSTG** ppenum) = 0;

 protected:
  ~IPropertySetStorage() = default;
};

inline constexpr IID IID_IPropertyStorage = IPropertyStorage::kIid;
inline constexpr IID IID_IPropertySetStorage = IPropertySetStorage::kIid;
inline constexpr IID IID_IEnumSTATPROPSTG = IEnumSTATPROPSTG::kIid;
inline constexpr IID IID_IEnumSTATPROPSETSTG = IEnumSTATPROPSETSTG::kIid;

HRESULT PropVariantClear(PROPVARIANT* pvar);
HRESULT PropVariantCopy(PROPVARIANT* pvarDest, const PROPVARIANT* pvarSrc);
// Clears the first cVariants elements; ReadMultiple uses it to undo a partly filled result.
HRESULT FreePropVariantArray(ULONG cVariants, PROPVARIANT* rgvars);
// Overwrites without freeing, so it is meant for a variant that holds nothing yet. One that owns
// memory needs PropVariantClear.
inline void PropVariantInit(PROPVARIANT* pvar) { *pvar = PROPVARIANT{}; }

// The property-set storage of any storage object.
HRESULT StgCreatePropSetStg(IStorage* pStorage, DWORD dwReserved, IPropertySetStorage** ppPropSetStg);
// The stream name of a property set ("\005SummaryInformation" and the like), and back.
HRESULT FmtIdToPropStgName(const FMTID* pfmtid, LPOLESTR oszName);
HRESULT PropStgNameToFmtId(const LPOLESTR oszName, FMTID* pfmtid);
