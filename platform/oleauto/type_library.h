// Type information: ITypeInfo and ITypeLib (the part of them hosts use to list members, coclasses and
// library attributes), the plain descriptions they are generated from, and type-library registration
// under HKEY_CLASSES_ROOT\TypeLib and \Interface as Windows writes it.
//
// Linux modules carry no .tlb resource: a module with a type library exports DllGetTypeLibrary, which
// hands the library out, and the registered "win32" path names that module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oleauto/types.h"
#include "oleauto/variant.h"

inline constexpr HRESULT TYPE_E_REGISTRYACCESS = ComCode(0x8002801C);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = ComCode(0x80029C4A);
inline constexpr HRESULT TYPE_E_INVALIDSTATE = ComCode(0x80028029);

inline constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

using HREFTYPE = DWORD;

enum TYPEKIND : INT {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};

enum FUNCKIND : INT {
  FUNC_VIRTUAL = 0,
  FUNC_PUREVIRTUAL = 1,
  FUNC_NONVIRTUAL = 2,
  FUNC_STATIC = 3,
  FUNC_DISPATCH = 4,
};

enum INVOKEKIND : INT {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8,
};

enum CALLCONV : INT {
  CC_FASTCALL = 0,
  CC_CDECL = 1,
  CC_PASCAL = 2,
  CC_MACPASCAL = 3,
  CC_STDCALL = 4,
};

enum SYSKIND : INT {
  SYS_WIN16 = 0,
  SYS_WIN32 = 1,
  SYS_MAC = 2,
  SYS_WIN64 = 3,
};

// TYPEATTR::wTypeFlags.
inline constexpr WORD TYPEFLAG_FAPPOBJECT = 0x0001;
inline constexpr WORD TYPEFLAG_FCANCREATE = 0x0002;
inline constexpr WORD TYPEFLAG_FLICENSED = 0x0004;
inline constexpr WORD TYPEFLAG_FPREDECLID = 0x0008;
inline constexpr WORD TYPEFLAG_FHIDDEN = 0x0010;
inline constexpr WORD TYPEFLAG_FCONTROL = 0x0020;
inline constexpr WORD TYPEFLAG_FDUAL = 0x0040;
inline constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x0080;
inline constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x0100;
inline constexpr WORD TYPEFLAG_FRESTRICTED = 0x0200;
inline constexpr WORD TYPEFLAG_FAGGREGATABLE = 0x0400;
inline constexpr WORD TYPEFLAG_FREPLACEABLE = 0x0800;
inline constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

// GetImplTypeFlags.
inline constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;
inline constexpr INT IMPLTYPEFLAG_FRESTRICTED = 0x4;
inline constexpr INT IMPLTYPEFLAG_FDEFAULTVTABLE = 0x8;

// PARAMDESC::wParamFlags.
inline constexpr USHORT PARAMFLAG_NONE = 0x00;
inline constexpr USHORT PARAMFLAG_FIN = 0x01;
inline constexpr USHORT PARAMFLAG_FOUT = 0x02;
inline constexpr USHORT PARAMFLAG_FLCID = 0x04;
inline constexpr USHORT PARAMFLAG_FRETVAL = 0x08;
inline constexpr USHORT PARAMFLAG_FOPT = 0x10;
inline constexpr USHORT PARAMFLAG_FHASDEFAULT = 0x20;

// TLIBATTR::wLibFlags.
inline constexpr WORD LIBFLAG_FRESTRICTED = 0x1;
inline constexpr WORD LIBFLAG_FCONTROL = 0x2;
inline constexpr WORD LIBFLAG_FHIDDEN = 0x4;
inline constexpr WORD LIBFLAG_FHASDISKIMAGE = 0x8;

// A by-reference type is VT_PTR pointing at its base type; an array is VT_SAFEARRAY pointing at its
// element type.
struct TYPEDESC {
  union {
    TYPEDESC* lptdesc;
    HREFTYPE hreftype;
  };
  VARTYPE vt;
};

struct PARAMDESCEX {
  ULONG cBytes;
  VARIANTARG varDefaultValue;
};

struct PARAMDESC {
  PARAMDESCEX* pparamdescex;  // set when wParamFlags has PARAMFLAG_FHASDEFAULT
  USHORT wParamFlags;
};

struct ELEMDESC {
  TYPEDESC tdesc;
  PARAMDESC paramdesc;
};

struct FUNCDESC {
  MEMBERID memid;
  SCODE* lprgscode;
  ELEMDESC* lprgelemdescParam;
  FUNCKIND funckind;
  INVOKEKIND invkind;
  CALLCONV callconv;
  SHORT cParams;
  SHORT cParamsOpt;
  SHORT oVft;
  SHORT cScodes;
  ELEMDESC elemdescFunc;  // the result; VT_VOID when there is none
  WORD wFuncFlags;
};

struct TYPEATTR {
  GUID guid;
  LCID lcid;
  DWORD dwReserved;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  LPOLESTR lpstrSchema;
  ULONG cbSizeInstance;
  TYPEKIND typekind;
  WORD cFuncs;
  WORD cVars;
  WORD cImplTypes;
  WORD cbSizeVft;
  WORD cbAlignment;
  WORD wTypeFlags;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  TYPEDESC tdescAlias;
};

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
};

struct ITypeLib;

// One type of a library: a dispatch interface (its members as FUNCDESCs, one per get, put or method)
// or a coclass (its interfaces as implemented types). Descriptions handed out stay valid while the
// type info lives; the Release* calls are kept for the calling pattern and free nothing.
struct ITypeInfo : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00020401-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeAttr(TYPEATTR** attr) = 0;
  virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) = 0;
  // The member's name followed by its parameter names, at most `max` of them.
  virtual HRESULT GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) = 0;
  virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) = 0;
  virtual HRESULT GetImplTypeFlags(UINT index, INT* flags) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  // MEMBERID_NIL describes the type itself. Any out pointer may be null.
  virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) = 0;
  virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{00020402-0000-0000-C000-000000000046}");
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** info) = 0;
  virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) = 0;
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) = 0;
  virtual HRESULT GetLibAttr(TLIBATTR** attr) = 0;
  // Index -1 describes the library itself. Any out pointer may be null.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;

 protected:
  ~ITypeLib() = default;
};

inline constexpr IID IID_ITypeInfo = ITypeInfo::kIid;
inline constexpr IID IID_ITypeLib = ITypeLib::kIid;

// The proxy class registered for every dispatch and dual interface.
inline constexpr CLSID CLSID_PSOAInterface = lumen::MakeGuid("{00020424-0000-0000-C000-000000000046}");

// What a module with a type library exports under the name "DllGetTypeLibrary".
using PFN_DllGetTypeLibrary = HRESULT (*)(ITypeLib** lib);

// Writes TypeLib\{libid}\<major.minor> (default: the library's help string, else its name),
// \<lcid>\win32 = full_path, \FLAGS and \HELPDIR (help_dir, else the folder of full_path), and
// Interface\{iid} for each dispatch or dual interface. TYPE_E_REGISTRYACCESS when a key cannot be
// written.
HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir);
// Removes what RegisterTypeLib wrote for that version and locale; the interface keys go with the last
// locale of the version. TYPE_E_REGISTRYACCESS when the version (or its locale) is not registered.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
// The registered path of the library with this major version and the highest registered minor
// version that is >= minor, for lcid, else its primary language, else locale 0.
// TYPE_E_LIBNOTREGISTERED when there is none.
HRESULT QueryPathOfRegTypeLib(REFGUID libid, USHORT major, USHORT minor, LCID lcid, BSTR* path);
// QueryPathOfRegTypeLib, then LoadTypeLib; TYPE_E_LIBNOTREGISTERED also when the module hands out
// another library.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib);
// Loads the module and asks its DllGetTypeLibrary; TYPE_E_CANTLOADLIBRARY when either step fails.
HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib);

namespace lumen {

inline constexpr const char* kTypeLibraryExport = "DllGetTypeLibrary";

// One parameter of a dispatch member. vt may carry VT_BYREF or VT_ARRAY; VT_VARIANT takes any value.
struct DispatchParamInfo {
  DispatchParamInfo() = default;
  DispatchParamInfo(std::string param_name, VARTYPE type, bool is_optional = false)
      : name(std::move(param_name)), vt(type), optional(is_optional) {}

  std::string name;
  VARTYPE vt = VT_VARIANT;
  bool optional = false;
  Variant default_value;  // VT_EMPTY: none
};

// One way of calling a member: DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. A put
// takes its index parameters first and the new value last.
struct DispatchAccessorInfo {
  WORD kind = DISPATCH_METHOD;
  VARTYPE result = VT_VOID;  // VT_VOID: nothing returned
  std::vector<DispatchParamInfo> params;
};

// A member of a dispatch interface: a method, or a property with a get, a put or both.
struct DispatchMemberInfo {
  std::string name;
  DISPID dispid = DISPID_UNKNOWN;
  std::string help;
  std::vector<DispatchAccessorInfo> accessors;

  const DispatchAccessorInfo* Find(WORD kind) const;
};

// A method member that returns nothing, as event interfaces list them.
DispatchMemberInfo EventMember(std::string name, DISPID dispid, std::vector<DispatchParamInfo> params = {});

struct InterfaceDescription {
  IID iid{};
  std::string name;
  std::string help;
  WORD flags = TYPEFLAG_FDISPATCHABLE;  // add TYPEFLAG_FDUAL for a dual interface
  std::vector<DispatchMemberInfo> members;
};

struct ImplementedInterface {
  IID iid{};
  INT flags = 0;  // IMPLTYPEFLAG_*
};

struct CoClassDescription {
  CLSID clsid{};
  std::string name;
  std::string help;
  WORD flags = TYPEFLAG_FCANCREATE;
  // Interfaces of the library; the default one has IMPLTYPEFLAG_FDEFAULT, the default event interface
  // IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE.
  std::vector<ImplementedInterface> interfaces;
};

struct TypeLibraryDescription {
  GUID libid{};
  WORD major = 1;
  WORD minor = 0;
  LCID lcid = 0;
  std::string name;
  std::string help;
  WORD flags = 0;
  std::vector<InterfaceDescription> interfaces;  // type indexes 0.., then the coclasses
  std::vector<CoClassDescription> coclasses;
};

// A library object holding a copy of the description. E_INVALIDARG for two types with one GUID, a
// coclass naming an interface the library lacks, or more members or parameters than the descriptions
// can count.
HRESULT CreateTypeLibrary(const TypeLibraryDescription& description, ITypeLib** lib);
// The type info of one interface outside any library (GetContainingTypeLib fails).
HRESULT CreateDispatchTypeInfo(const InterfaceDescription& description, ITypeInfo** info);

// RegisterTypeLib with UTF-8 paths; an empty help_dir means the folder of the module.
HRESULT RegisterTypeLibrary(ITypeLib* lib, std::string_view module_path, std::string_view help_dir = {});

// The VARTYPE a TYPEDESC stands for: VT_PTR becomes VT_BYREF, VT_SAFEARRAY becomes VT_ARRAY.
VARTYPE VarTypeOf(const TYPEDESC& desc);

// Member and parameter names match without regard to case (ASCII and Latin-1 letters); this gives the
// form they are compared in.
std::u16string FoldMemberName(std::u16string_view name);

// The GetIDsOfNames step for the parameter names after a member's name: ids[i] becomes the position
// of names[i] among the parameters (of the put, when the member has one, as it also names the value);
// DISP_E_UNKNOWNNAME, with DISPID_UNKNOWN in its place, when a name is not a parameter.
HRESULT ResolveParameterNames(const DispatchMemberInfo& member, LPOLESTR* names, UINT count, DISPID* ids);

}  // namespace lumen
