// The filter interface family: the source of a document (IKvDataObject), the engine's document and
// filter registry (IKvDocument, IKvFilters), the interfaces a format filter implements (IKvFilter,
// IKvFilterEx, IKvFilterSetup) and the events it fires (_IKvFilterEvents). Members stand in their slot
// order; property accessors are get_/put_ methods, as dual interfaces lay them out.
#pragma once

#include "oleauto/types.h"

enum KV_STORAGE_TYPE : int32_t {
  KV_STORAGE_NONE = 0,
  KV_STORAGE_STREAM = 1,
  KV_STORAGE_STRUCTURED = 2,
};

enum KV_STORAGE_SCHEME : int32_t {
  KV_STORAGE_SCHEME_UNKNOWN = 0,
  KV_STORAGE_SCHEME_FILE = 1,
  KV_STORAGE_SCHEME_FTP = 2,
  KV_STORAGE_SCHEME_GOPHER = 3,
  KV_STORAGE_SCHEME_HTTP = 4,
};

enum KV_REGISTRY_KEY : int32_t {
  KV_REGKEY_CURRENT_USER = 0,
  KV_REGKEY_DEFAULT_USER = 1,
  KV_REGKEY_LOCAL_MACHINE = 2,
};

// The source of a document: a file, a compound file or a downloaded URL, bound by name or attached.
// Dual; DISPIDs in the comments.
struct IKvDataObject : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{1ACCB221-D83A-4D5E-BF59-E9EB0FD3D7CC}");
  virtual HRESULT AttachToStorage(IUnknown* Storage) = 0;                               // 1
  virtual HRESULT BindToStorage(BSTR DisplayName, VARIANT_BOOL AllowTempFile) = 0;      // 2
  virtual HRESULT ResetStorage() = 0;                                                   // 4
  virtual HRESULT get_Storage(IUnknown** Storage) = 0;                                  // 10
  virtual HRESULT get_StorageName(BSTR* Name) = 0;                                      // 11
  virtual HRESULT get_TemporaryName(BSTR* Name) = 0;                                    // 12
  virtual HRESULT get_StorageType(KV_STORAGE_TYPE* Type) = 0;                           // 13
  virtual HRESULT get_StorageScheme(KV_STORAGE_SCHEME* Scheme) = 0;                     // 14
  virtual HRESULT get_FileSize(VARIANT_BOOL HighVal, LONG* Size) = 0;                   // 15
  virtual HRESULT get_CreationTime(VARIANT_BOOL HighVal, LONG* Time) = 0;               // 16
  virtual HRESULT get_LastAccessTime(VARIANT_BOOL HighVal, LONG* Time) = 0;             // 17
  virtual HRESULT get_LastWriteTime(VARIANT_BOOL HighVal, LONG* Time) = 0;              // 18
  virtual HRESULT BindToStorageWrite(BSTR DisplayName, KV_STORAGE_TYPE StorageType) = 0;  // 3

 protected:
  ~IKvDataObject() = default;
};

// The root of the engine's document tree. Dual; DISPIDs in the comments. Optional arguments may be
// null pointers (out) or VT_EMPTY / VT_ERROR (in).
struct IKvDocument : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{87718CEA-6D76-11D2-9388-00A0C9442BDF}");
  virtual HRESULT get_Attributes(IDispatch** Attributes) = 0;                                     // 20
  virtual HRESULT get_AttributeCount(LONG* Count) = 0;                                            // 21
  virtual HRESULT get_ProtectAttributes(VARIANT_BOOL* Protect) = 0;                               // 22
  virtual HRESULT put_ProtectAttributes(VARIANT_BOOL Protect) = 0;                                // 22
  virtual HRESULT GetAttribute(BSTR Name, VARIANT* Type, VARIANT* Value) = 0;                     // 23
  virtual HRESULT PutAttribute(BSTR Name, VARIANT Value, LONG Type) = 0;                          // 24
  virtual HRESULT RemoveAttribute(BSTR Name) = 0;                                                 // 25
  virtual HRESULT RemoveAllAttributes() = 0;                                                      // 26
  virtual HRESULT get_EnumChildren(IUnknown** Enum) = 0;                                          // DISPID_NEWENUM
  virtual HRESULT GetChild(VARIANT Index, VARIANT* Descriptor, VARIANT* ParentIndex, IDispatch** Child) = 0;  // 0
  virtual HRESULT AddChild(VARIANT Index, IDispatch* Child, VARIANT_BOOL Protected, VARIANT* Descriptor) = 0;  // 1
  virtual HRESULT CreateChild(VARIANT Index, VARIANT Type, VARIANT_BOOL Protected, VARIANT* Descriptor,
                              IDispatch** Child) = 0;                                              // 2
  virtual HRESULT RemoveChild(VARIANT Index) = 0;                                                 // 3
  virtual HRESULT RemoveAllChildren() = 0;                                                        // 4
  virtual HRESULT get_ChildCount(LONG* Count) = 0;                                                // 8
  virtual HRESULT get_ProtectChildren(VARIANT_BOOL* Protect) = 0;                                 // 9
  virtual HRESULT put_ProtectChildren(VARIANT_BOOL Protect) = 0;                                  // 9
  virtual HRESULT get_Parents(IDispatch** Parents) = 0;                                           // 10
  virtual HRESULT get_ParentCount(LONG* Count) = 0;                                               // 11
  virtual HRESULT GetParent(LONG Index, VARIANT* Descriptor, VARIANT* ChildIndex, IDispatch** Parent) = 0;  // 12
  virtual HRESULT LoadDocument(VARIANT* Source, IDispatch* Filters) = 0;                          // 100
  virtual HRESULT SaveDocument(VARIANT* Target, IDispatch* Filters, IDispatch* Descriptor) = 0;   // 101
  virtual HRESULT Close() = 0;                                                                    // 110
  virtual HRESULT Open(VARIANT* Source, IDispatch* Filters) = 0;                                  // 111
  virtual HRESULT ReleaseDoc() = 0;                                                               // 112

 protected:
  ~IKvDocument() = default;
};

// The engine's registry of filters. Dual; the first members repeat IKvDocument's with the same DISPIDs.
struct IKvFilters : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{5B9B76A7-0392-11D3-B664-F7B660AA4720}");
  virtual HRESULT get_Attributes(IDispatch** Attributes) = 0;
  virtual HRESULT get_AttributeCount(LONG* Count) = 0;
  virtual HRESULT get_ProtectAttributes(VARIANT_BOOL* Protect) = 0;
  virtual HRESULT put_ProtectAttributes(VARIANT_BOOL Protect) = 0;
  virtual HRESULT GetAttribute(BSTR Name, VARIANT* Type, VARIANT* Value) = 0;
  virtual HRESULT PutAttribute(BSTR Name, VARIANT Value, LONG Type) = 0;
  virtual HRESULT RemoveAttribute(BSTR Name) = 0;
  virtual HRESULT RemoveAllAttributes() = 0;
  virtual HRESULT get_EnumChildren(IUnknown** Enum) = 0;
  virtual HRESULT GetChild(VARIANT Index, VARIANT* Descriptor, VARIANT* ParentIndex, IDispatch** Child) = 0;
  virtual HRESULT AddChild(VARIANT Index, IDispatch* Child, VARIANT_BOOL Protected, VARIANT* Descriptor) = 0;
  virtual HRESULT CreateChild(VARIANT Index, VARIANT Type, VARIANT_BOOL Protected, VARIANT* Descriptor,
                              IDispatch** Child) = 0;
  virtual HRESULT RemoveChild(VARIANT Index) = 0;
  virtual HRESULT RemoveAllChildren() = 0;
  virtual HRESULT get_ChildCount(LONG* Count) = 0;
  virtual HRESULT get_ProtectChildren(VARIANT_BOOL* Protect) = 0;
  virtual HRESULT put_ProtectChildren(VARIANT_BOOL Protect) = 0;
  virtual HRESULT LocateFilter(IKvDataObject* DataObject, IKvDocument* Document, IUnknown** Filter) = 0;    // 100
  virtual HRESULT ShowFilterSetup(LONG ParentWindow, LONG PosX, LONG PosY, BSTR Caption) = 0;              // 101
  virtual HRESULT Update() = 0;                                                                             // 200
  virtual HRESULT RegisterFilterExtensions(IDispatch* FilterInfo) = 0;                                      // 300
  virtual HRESULT LoadFilterSettings() = 0;                                                                 // 350
  virtual HRESULT SaveFilterSettings() = 0;                                                                 // 351
  virtual HRESULT get_FilterMainKey(KV_REGISTRY_KEY* Key) = 0;                                              // 500
  virtual HRESULT put_FilterMainKey(KV_REGISTRY_KEY Key) = 0;                                               // 500
  virtual HRESULT get_FilterBaseKey(BSTR* Key) = 0;                                                         // 501
  virtual HRESULT put_FilterBaseKey(BSTR Key) = 0;                                                          // 501
  virtual HRESULT LocateSaveFilter(BSTR SaveFormat, KV_STORAGE_TYPE* StorageType, IUnknown** Filter) = 0;  // 102
  virtual HRESULT ShowFilterSetup2(LONG ParentWindow, LONG PosX, LONG PosY, BSTR Caption, LONG FilterType) = 0;  // 103
  virtual HRESULT ShowFilterSetup3(LONG ParentWindow, LONG PosX, LONG PosY, BSTR Caption, BSTR FilterName) = 0;  // 104
  virtual HRESULT GetFilterSet(LONG FilterType, IDispatch** FilterSet) = 0;                                // 105
  virtual HRESULT GetSaveFilters(IDispatch* Document, LONG IgnoreBlocks, IDispatch** FilterSet) = 0;       // 106

 protected:
  ~IKvFilters() = default;
};

// What every format filter implements: recognise a source and describe it, then load nodes on demand.
struct IKvFilter : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6B55B456-8847-11D2-9388-00A0C9442BDF}");
  virtual HRESULT OpenDocument(IKvDataObject* DataObject, IKvDocument* Document, IKvFilters* Filters) = 0;
  virtual HRESULT GetNode(VARIANT NodeSpec, VARIANT_BOOL Load, IDispatch** NodeObject) = 0;

 protected:
  ~IKvFilter() = default;
};

// A filter whose documents have further contents nodes: GetNodeOf loads a node of a given one.
struct IKvFilterEx : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{1307FDC3-7B74-4626-8034-32FFD6B06C43}");
  virtual HRESULT OpenDocument(IKvDataObject* DataObject, IKvDocument* Document, IKvFilters* Filters) = 0;
  virtual HRESULT GetNode(VARIANT NodeSpec, VARIANT_BOOL Load, IDispatch** NodeObject) = 0;
  virtual HRESULT GetNodeOf(IDispatch* Contents, VARIANT NodeSpec, VARIANT_BOOL Load, IDispatch** NodeObject) = 0;

 protected:
  ~IKvFilterEx() = default;
};

// The user settings of a filter with a setup page, as an attribute set (VemEngine.KvAttribute).
struct IKvFilterSetup : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{2600645D-AC0F-40AD-BFD6-F55170C0D16F}");
  virtual HRESULT GetSettings(IDispatch** Settings) = 0;
  virtual HRESULT PutSettings(IDispatch* Settings) = 0;
  virtual HRESULT GetFilterClassId(BSTR* ClassId) = 0;

 protected:
  ~IKvFilterSetup() = default;
};

// The events of a filter, through its one connection point. A Progress sink that sets *Abort to
// VARIANT_TRUE asks the load to stop; FontPath and XrefPath let the host answer an Action (the filter
// presets 3; 2 skips, 4 takes the returned path).
struct _IKvFilterEvents : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{F72B8CA5-78F6-485A-A269-3386D857E2E3}");
  virtual HRESULT Progress(LONG Progress, VARIANT_BOOL* Abort) = 0;
  virtual HRESULT FontPath(BSTR* FontPath, LONG* Action) = 0;
  virtual HRESULT XrefPath(BSTR* XrefPath, LONG* Action) = 0;

 protected:
  ~_IKvFilterEvents() = default;
};

inline constexpr IID IID_IKvDataObject = IKvDataObject::kIid;
inline constexpr IID IID_IKvDocument = IKvDocument::kIid;
inline constexpr IID IID_IKvFilters = IKvFilters::kIid;
inline constexpr IID IID_IKvFilter = IKvFilter::kIid;
inline constexpr IID IID_IKvFilterEx = IKvFilterEx::kIid;
inline constexpr IID IID_IKvFilterSetup = IKvFilterSetup::kIid;
inline constexpr IID DIID__IKvFilterEvents = _IKvFilterEvents::kIid;
