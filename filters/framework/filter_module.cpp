#include "filter_module.h"

#include <cstdio>
#include <vector>

#include "interfaces/kv_filter.h"
#include "kernel/version_info.h"
#include "registry_script.h"

namespace lumen {

std::string ModuleProductVersion(std::string_view path) {
  std::string version = "0.0.0.0";
  std::string file(path);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return version;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoA(file.c_str(), handle, size, block.data())) return version;
  void* data = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", &data, &length) || !data || length < sizeof(VS_FIXEDFILEINFO)) return version;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(data);
  char text[48];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", info->dwProductVersionMS >> 16, info->dwProductVersionMS & 0xFFFF,
                info->dwProductVersionLS >> 16, info->dwProductVersionLS & 0xFFFF);
  return text;
}

namespace {

DispatchParamInfo P(const char* name, VARTYPE vt, bool optional = false) { return DispatchParamInfo(name, vt, optional); }

DispatchMemberInfo Member(const char* name, DISPID id, WORD kind, std::vector<DispatchParamInfo> params,
                          VARTYPE result = VT_HRESULT) {
  DispatchMemberInfo m;
  m.name = name;
  m.dispid = id;
  DispatchAccessorInfo a;
  a.kind = kind;
  a.result = result;
  a.params = std::move(params);
  m.accessors.push_back(std::move(a));
  return m;
}

// A property with a get and, when `put`, a put of the same type.
DispatchMemberInfo Property(const char* name, DISPID id, VARTYPE type, bool put, std::vector<DispatchParamInfo> index = {}) {
  DispatchMemberInfo m = Member(name, id, DISPATCH_PROPERTYGET, index, type);
  if (put) {
    DispatchAccessorInfo a;
    a.kind = DISPATCH_PROPERTYPUT;
    a.result = VT_HRESULT;
    a.params = index;
    a.params.push_back(P("Value", type));
    m.accessors.push_back(std::move(a));
  }
  return m;
}

constexpr VARTYPE kByRef = VT_BYREF;
constexpr WORD kMethod = DISPATCH_METHOD;

std::vector<DispatchMemberInfo> TreeMembers() {
  return {
      Property("Attributes", 20, VT_DISPATCH, false),
      Property("AttributeCount", 21, VT_I4, false),
      Property("ProtectAttributes", 22, VT_BOOL, true),
      Member("GetAttribute", 23, kMethod, {P("Name", VT_BSTR), P("Type", VT_VARIANT | kByRef, true)}, VT_VARIANT),
      Member("PutAttribute", 24, kMethod, {P("Name", VT_BSTR), P("Value", VT_VARIANT), P("Type", VT_I4, true)}),
      Member("RemoveAttribute", 25, kMethod, {P("Name", VT_BSTR)}),
      Member("RemoveAllAttributes", 26, kMethod, {}),
      Property("_EnumChildren", DISPID_NEWENUM, VT_UNKNOWN, false),
      Member("GetChild", 0, kMethod,
             {P("Index", VT_VARIANT), P("Descriptor", VT_VARIANT | kByRef, true), P("ParentIndex", VT_VARIANT | kByRef, true)},
             VT_DISPATCH),
      Member("AddChild", 1, kMethod,
             {P("Index", VT_VARIANT), P("Child", VT_DISPATCH), P("Protected", VT_BOOL, true),
              P("Descriptor", VT_VARIANT | kByRef, true)}),
      Member("CreateChild", 2, kMethod,
             {P("Index", VT_VARIANT), P("Type", VT_VARIANT), P("Protected", VT_BOOL, true),
              P("Descriptor", VT_VARIANT | kByRef, true)},
             VT_DISPATCH),
      Member("RemoveChild", 3, kMethod, {P("Index", VT_VARIANT)}),
      Member("RemoveAllChildren", 4, kMethod, {}),
      Property("ChildCount", 8, VT_I4, false),
      Property("ProtectChildren", 9, VT_BOOL, true),
  };
}

InterfaceDescription DataObjectInterface() {
  InterfaceDescription d;
  d.iid = IKvDataObject::kIid;
  d.name = "IKvDataObject";
  d.help = "IKvDataObject Interface";
  d.flags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
  d.members = {
      Member("AttachToStorage", 1, kMethod, {P("Storage", VT_UNKNOWN)}),
      Member("BindToStorage", 2, kMethod, {P("DisplayName", VT_BSTR), P("AllowTempFile", VT_BOOL)}),
      Member("ResetStorage", 4, kMethod, {}),
      Property("Storage", 10, VT_UNKNOWN, false),
      Property("StorageName", 11, VT_BSTR, false),
      Property("TemporaryName", 12, VT_BSTR, false),
      Property("StorageType", 13, VT_I4, false),
      Property("StorageScheme", 14, VT_I4, false),
      Property("FileSize", 15, VT_I4, false, {P("HighVal", VT_BOOL)}),
      Property("CreationTime", 16, VT_I4, false, {P("HighVal", VT_BOOL)}),
      Property("LastAccessTime", 17, VT_I4, false, {P("HighVal", VT_BOOL)}),
      Property("LastWriteTime", 18, VT_I4, false, {P("HighVal", VT_BOOL)}),
      Member("BindToStorageWrite", 3, kMethod, {P("DisplayName", VT_BSTR), P("eStorageType", VT_I4)}),
  };
  return d;
}

InterfaceDescription DocumentInterface() {
  InterfaceDescription d;
  d.iid = IKvDocument::kIid;
  d.name = "IKvDocument";
  d.help = "IKvDocument Interface";
  d.flags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
  d.members = TreeMembers();
  d.members.push_back(Property("Parents", 10, VT_DISPATCH, false));
  d.members.push_back(Property("ParentCount", 11, VT_I4, false));
  d.members.push_back(Member("GetParent", 12, kMethod,
                             {P("Index", VT_I4), P("Descriptor", VT_VARIANT | kByRef, true),
                              P("ChildIndex", VT_VARIANT | kByRef, true)},
                             VT_DISPATCH));
  d.members.push_back(Member("LoadDocument", 100, kMethod, {P("Source", VT_VARIANT | kByRef), P("Filters", VT_DISPATCH)}));
  d.members.push_back(Member("SaveDocument", 101, kMethod,
                             {P("Target", VT_VARIANT | kByRef), P("Filters", VT_DISPATCH), P("Descriptor", VT_DISPATCH)}));
  d.members.push_back(Member("Close", 110, kMethod, {}));
  d.members.push_back(Member("Open", 111, kMethod, {P("Source", VT_VARIANT | kByRef), P("Filters", VT_DISPATCH)}));
  DispatchMemberInfo release = Member("ReleaseDoc", 112, kMethod, {});
  release.help = "method Release";
  d.members.push_back(release);
  return d;
}

InterfaceDescription FiltersInterface() {
  InterfaceDescription d;
  d.iid = IKvFilters::kIid;
  d.name = "IKvFilters";
  d.help = "IKvFilters Interface";
  d.flags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION;
  d.members = TreeMembers();
  auto setup = [](std::vector<DispatchParamInfo> extra) {
    std::vector<DispatchParamInfo> p = {P("ParentWindow", VT_I4), P("PosX", VT_I4), P("PosY", VT_I4), P("Caption", VT_BSTR)};
    p.insert(p.end(), extra.begin(), extra.end());
    return p;
  };
  d.members.push_back(Member("LocateFilter", 100, kMethod, {P("DataObject", VT_DISPATCH), P("Document", VT_DISPATCH)}, VT_UNKNOWN));
  d.members.push_back(Member("ShowFilterSetup", 101, kMethod, setup({})));
  d.members.push_back(Member("Update", 200, kMethod, {}));
  d.members.push_back(Member("RegisterFilterExtensions", 300, kMethod, {P("FilterInfo", VT_DISPATCH)}));
  d.members.push_back(Member("LoadFilterSettings", 350, kMethod, {}));
  d.members.push_back(Member("SaveFilterSettings", 351, kMethod, {}));
  d.members.push_back(Property("FilterMainKey", 500, VT_I4, true));
  d.members.push_back(Property("FilterBaseKey", 501, VT_BSTR, true));
  d.members.push_back(Member("LocateSaveFilter", 102, kMethod, {P("SaveFormat", VT_BSTR), P("peStorageType", VT_I4 | kByRef)}, VT_UNKNOWN));
  d.members.push_back(Member("ShowFilterSetup2", 103, kMethod, setup({P("FilterType", VT_I4)})));
  d.members.push_back(Member("ShowFilterSetup3", 104, kMethod, setup({P("FilterName", VT_BSTR)})));
  d.members.push_back(Member("GetFilterSet", 105, kMethod, {P("FilterType", VT_I4)}, VT_DISPATCH));
  d.members.push_back(Member("GetSaveFilters", 106, kMethod, {P("Document", VT_DISPATCH), P("IgnoreBlocks", VT_I4, true)}, VT_DISPATCH));
  return d;
}

// The custom interfaces get the member ids a compiler of interface definitions gives them.
InterfaceDescription FilterInterface() {
  InterfaceDescription d;
  d.iid = IKvFilter::kIid;
  d.name = "IKvFilter";
  d.help = "IKvFilter Interface";
  d.flags = 0;
  d.members = {
      Member("OpenDocument", 0x60010000, kMethod,
             {P("DataObject", VT_DISPATCH), P("Document", VT_DISPATCH), P("Filters", VT_DISPATCH)}),
      Member("GetNode", 0x60010001, kMethod, {P("NodeSpec", VT_VARIANT), P("Load", VT_BOOL)}, VT_DISPATCH),
  };
  return d;
}

InterfaceDescription EventsInterface() {
  InterfaceDescription d;
  d.iid = DIID__IKvFilterEvents;
  d.name = "_IKvFilterEvents";
  d.help = "_IKvFilterEvents Interface";
  d.flags = 0;
  d.members = {
      Member("Progress", 0x60010000, kMethod, {P("Progress", VT_I4), P("Abort", VT_BOOL | kByRef)}),
      Member("FontPath", 0x60010001, kMethod, {P("FontPath", VT_BSTR | kByRef), P("Action", VT_I4 | kByRef)}),
      Member("XrefPath", 0x60010002, kMethod, {P("XrefPath", VT_BSTR | kByRef), P("Action", VT_I4 | kByRef)}),
  };
  return d;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

HRESULT FilterModule::TypeLibrary(ITypeLib** lib) const {
  if (!lib) return E_POINTER;
  TypeLibraryDescription d;
  d.libid = description_.libraryId;
  d.major = 1;
  d.minor = 0;
  d.lcid = 0;
  d.name = Upper(description_.moduleName) + "Lib";
  d.help = std::string(description_.moduleName) + " 1.0 Type Library";
  d.interfaces = {FilterInterface(), EventsInterface(), DataObjectInterface(), DocumentInterface(), FiltersInterface()};
  CoClassDescription coclass;
  coclass.clsid = description_.classId;
  coclass.name = description_.className;
  coclass.help = std::string(description_.className) + " Class";
  coclass.interfaces = {{IKvFilter::kIid, IMPLTYPEFLAG_FDEFAULT},
                        {DIID__IKvFilterEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  d.coclasses.push_back(std::move(coclass));
  return CreateTypeLibrary(d, lib);
}

HRESULT FilterModule::UpdateRegistry(bool install) const {
  const std::string path = classes_.ModulePath();
  if (path.empty()) return E_FAIL;
  return RunRegistryScript(description_.registryScript, install,
                           {{"MODULE", path}, {"VERSION", ModuleProductVersion(path)}});
}

HRESULT FilterModule::Register() const {
  ComPtr<ITypeLib> lib;
  if (FAILED(TypeLibrary(lib.put())) || FAILED(RegisterTypeLibrary(lib.get(), classes_.ModulePath())))
    return SELFREG_E_TYPELIB;
  if (FAILED(UpdateRegistry(true))) return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT FilterModule::Unregister() const {
  HRESULT classes = UpdateRegistry(false);
  HRESULT library = UnRegisterTypeLib(description_.libraryId, 1, 0, 0, SYS_WIN32);
  if (FAILED(classes)) return SELFREG_E_CLASS;
  if (FAILED(library)) return SELFREG_E_TYPELIB;
  return S_OK;
}

}  // namespace lumen
