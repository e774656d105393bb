#include "oleauto/type_library.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <set>

#include "com/registry_value.h"
#include "kernel/module.h"
#include "kernel/unicode.h"
#include "oleauto/bstr.h"

namespace lumen {

const DispatchAccessorInfo* DispatchMemberInfo::Find(WORD kind) const {
  for (const DispatchAccessorInfo& accessor : accessors)
    if (accessor.kind == kind) return &accessor;
  return nullptr;
}

DispatchMemberInfo EventMember(std::string name, DISPID dispid, std::vector<DispatchParamInfo> params) {
  DispatchMemberInfo member;
  member.name = std::move(name);
  member.dispid = dispid;
  DispatchAccessorInfo accessor;
  accessor.kind = DISPATCH_METHOD;
  accessor.result = VT_VOID;
  accessor.params = std::move(params);
  member.accessors.push_back(std::move(accessor));
  return member;
}

std::u16string FoldMemberName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
  }
  return folded;
}

HRESULT ResolveParameterNames(const DispatchMemberInfo& member, LPOLESTR* names, UINT count, DISPID* ids) {
  if (count > 1 && (!names || !ids)) return E_INVALIDARG;
  const DispatchAccessorInfo* naming = member.Find(DISPATCH_PROPERTYPUT);
  if (!naming && !member.accessors.empty()) naming = &member.accessors.front();
  HRESULT hr = S_OK;
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (names[i] && naming) {
      std::u16string wanted = FoldMemberName(std::u16string_view(names[i], Utf16Length(names[i])));
      for (size_t p = 0; p < naming->params.size(); ++p) {
        if (FoldMemberName(Utf8ToUtf16(naming->params[p].name)) == wanted) {
          ids[i] = static_cast<DISPID>(p);
          break;
        }
      }
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

VARTYPE VarTypeOf(const TYPEDESC& desc) {
  // Bounded: descriptions of our own never nest more than twice.
  const TYPEDESC* d = &desc;
  VARTYPE flags = 0;
  for (int depth = 0; depth < 4 && d; ++depth) {
    if (d->vt == VT_PTR) {
      flags |= VT_BYREF;
    } else if (d->vt == VT_SAFEARRAY) {
      flags |= VT_ARRAY;
    } else {
      return static_cast<VARTYPE>(d->vt | flags);
    }
    d = d->lptdesc;
  }
  return VT_EMPTY;
}

}  // namespace lumen

namespace {

using lumen::ComPtr;
using lumen::DispatchAccessorInfo;
using lumen::DispatchMemberInfo;

// One FUNCDESC with the storage its pointers point into.
struct FuncData {
  FuncData() = default;
  FuncData(const FuncData&) = delete;
  FuncData& operator=(const FuncData&) = delete;
  ~FuncData() {
    for (PARAMDESCEX& d : defaults) VariantClear(&d.varDefaultValue);
  }

  FUNCDESC desc{};
  std::vector<ELEMDESC> params;
  std::deque<TYPEDESC> nodes;
  std::deque<PARAMDESCEX> defaults;
  const DispatchMemberInfo* member = nullptr;
  const DispatchAccessorInfo* accessor = nullptr;
};

struct TypeData {
  TYPEATTR attr{};
  std::string name;
  std::string help;
  std::vector<DispatchMemberInfo> members;
  std::vector<std::unique_ptr<FuncData>> funcs;
  std::vector<std::pair<HREFTYPE, INT>> impls;
};

struct LibraryData {
  TLIBATTR attr{};
  std::string name;
  std::string help;
  std::vector<std::unique_ptr<TypeData>> types;
};

void FillTypeDesc(TYPEDESC& desc, VARTYPE vt, std::deque<TYPEDESC>& nodes) {
  desc.lptdesc = nullptr;
  if (vt & (VT_BYREF | VT_ARRAY)) {
    desc.vt = (vt & VT_BYREF) ? VT_PTR : VT_SAFEARRAY;
    nodes.emplace_back();
    TYPEDESC& inner = nodes.back();
    FillTypeDesc(inner, static_cast<VARTYPE>(vt & ((vt & VT_BYREF) ? ~VT_BYREF : ~VT_ARRAY)), nodes);
    desc.lptdesc = &inner;
  } else {
    desc.vt = vt;
  }
}

INVOKEKIND InvokeKindOf(WORD kind) {
  switch (kind) {
    case DISPATCH_PROPERTYGET:
      return INVOKE_PROPERTYGET;
    case DISPATCH_PROPERTYPUT:
      return INVOKE_PROPERTYPUT;
    case DISPATCH_PROPERTYPUTREF:
      return INVOKE_PROPERTYPUTREF;
    default:
      return INVOKE_FUNC;
  }
}

// The FUNCDESCs of an interface, one per accessor. Pointers into `type.members` stay valid: the vector
// is complete before this runs.
HRESULT BuildFunctions(TypeData& type) {
  std::set<DISPID> ids;
  for (const DispatchMemberInfo& member : type.members) {
    if (!ids.insert(member.dispid).second) return E_INVALIDARG;
    for (const DispatchAccessorInfo& accessor : member.accessors) {
      if (accessor.params.size() > 0x7FFF) return E_INVALIDARG;
      auto func = std::make_unique<FuncData>();
      func->member = &member;
      func->accessor = &accessor;
      FUNCDESC& d = func->desc;
      d.memid = member.dispid;
      d.funckind = FUNC_DISPATCH;
      d.invkind = InvokeKindOf(accessor.kind);
      d.callconv = CC_STDCALL;
      d.cParams = static_cast<SHORT>(accessor.params.size());
      FillTypeDesc(d.elemdescFunc.tdesc, accessor.result == VT_EMPTY ? static_cast<VARTYPE>(VT_VOID) : accessor.result, func->nodes);
      func->params.resize(accessor.params.size());
      SHORT optional = 0;
      for (size_t i = 0; i < accessor.params.size(); ++i) {
        const lumen::DispatchParamInfo& param = accessor.params[i];
        ELEMDESC& e = func->params[i];
        FillTypeDesc(e.tdesc, param.vt, func->nodes);
        e.paramdesc.wParamFlags = (param.vt & VT_BYREF) ? (PARAMFLAG_FIN | PARAMFLAG_FOUT) : PARAMFLAG_FIN;
        e.paramdesc.pparamdescex = nullptr;
        if (param.optional) {
          e.paramdesc.wParamFlags |= PARAMFLAG_FOPT;
          ++optional;
        }
        if (param.default_value.vt != VT_EMPTY) {
          func->defaults.emplace_back();
          PARAMDESCEX& ex = func->defaults.back();
          ex.cBytes = sizeof(PARAMDESCEX);
          VariantInit(&ex.varDefaultValue);
          VARTYPE base = static_cast<VARTYPE>(param.vt & ~VT_BYREF);
          if (base == VT_VARIANT || FAILED(VariantChangeType(&ex.varDefaultValue, &param.default_value, 0, base)))
            VariantCopy(&ex.varDefaultValue, &param.default_value);
          e.paramdesc.pparamdescex = &ex;
          e.paramdesc.wParamFlags |= PARAMFLAG_FHASDEFAULT;
        }
      }
      d.cParamsOpt = optional;
      d.lprgelemdescParam = func->params.empty() ? nullptr : func->params.data();
      type.funcs.push_back(std::move(func));
    }
  }
  if (type.funcs.size() > 0xFFFF) return E_INVALIDARG;
  type.attr.cFuncs = static_cast<WORD>(type.funcs.size());
  return S_OK;
}

// A type of the library with what every kind has: names, identity, the library's locale and version.
std::unique_ptr<TypeData> NewType(const std::string& name, const std::string& help, const GUID& guid, TYPEKIND kind,
                                  WORD flags, const TLIBATTR& lib) {
  auto type = std::make_unique<TypeData>();
  type->name = name;
  type->help = help;
  TYPEATTR& a = type->attr;
  a.guid = guid;
  a.lcid = lib.lcid;
  a.memidConstructor = MEMBERID_NIL;
  a.memidDestructor = MEMBERID_NIL;
  a.typekind = kind;
  a.cbAlignment = static_cast<WORD>(alignof(void*));
  a.wTypeFlags = flags;
  a.wMajorVerNum = lib.wMajorVerNum;
  a.wMinorVerNum = lib.wMinorVerNum;
  a.tdescAlias.vt = VT_EMPTY;
  return type;
}

std::unique_ptr<TypeData> DispatchType(const lumen::InterfaceDescription& d, const TLIBATTR& lib) {
  auto type = NewType(d.name, d.help, d.iid, TKIND_DISPATCH, static_cast<WORD>(d.flags | TYPEFLAG_FDISPATCHABLE), lib);
  type->members = d.members;
  type->attr.cbSizeInstance = sizeof(void*);
  type->attr.cbSizeVft = static_cast<WORD>(7 * sizeof(void*));
  if (FAILED(BuildFunctions(*type))) return nullptr;
  return type;
}

std::string Utf8Of(LPCOLESTR text) { return text ? lumen::Utf16ToUtf8(std::u16string_view(text, lumen::Utf16Length(text))) : std::string(); }

// Out BSTRs of GetDocumentation and GetNames; an empty help text is handed out as null, as Windows does.
HRESULT PutText(BSTR* out, const std::string& text, bool null_when_empty = false) {
  if (!out) return S_OK;
  *out = nullptr;
  if (text.empty() && null_when_empty) return S_OK;
  *out = lumen::BstrFromUtf8(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT Describe(const std::string& name, const std::string& help, BSTR* name_out, BSTR* doc, DWORD* help_context,
                 BSTR* help_file) {
  if (help_context) *help_context = 0;
  if (help_file) *help_file = nullptr;
  if (doc) *doc = nullptr;
  HRESULT hr = PutText(name_out, name);
  if (SUCCEEDED(hr)) hr = PutText(doc, help, true);
  return hr;
}

class TypeInfoObject final : public lumen::ComObject<ITypeInfo> {
 public:
  // `owner` is the library the type belongs to; null for a type info made on its own.
  TypeInfoObject(std::shared_ptr<const LibraryData> data, size_t index, ComPtr<ITypeLib> owner)
      : data_(std::move(data)), index_(index), owner_(std::move(owner)) {}

  HRESULT GetTypeAttr(TYPEATTR** attr) override {
    if (!attr) return E_INVALIDARG;
    *attr = const_cast<TYPEATTR*>(&type().attr);
    return S_OK;
  }

  HRESULT GetFuncDesc(UINT index, FUNCDESC** desc) override {
    if (!desc) return E_INVALIDARG;
    *desc = nullptr;
    if (index >= type().funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
    *desc = const_cast<FUNCDESC*>(&type().funcs[index]->desc);
    return S_OK;
  }

  HRESULT GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) override {
    if (!names || !count) return E_INVALIDARG;
    *count = 0;
    for (const auto& func : type().funcs) {
      if (func->desc.memid != memid) continue;
      std::vector<const std::string*> all{&func->member->name};
      for (const lumen::DispatchParamInfo& param : func->accessor->params) all.push_back(&param.name);
      UINT n = 0;
      for (; n < max && n < all.size(); ++n) {
        names[n] = lumen::BstrFromUtf8(*all[n]);
        if (!names[n]) {
          for (UINT k = 0; k < n; ++k) SysFreeString(names[k]);
          return E_OUTOFMEMORY;
        }
      }
      *count = n;
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
    if (!ref) return E_INVALIDARG;
    if (index >= type().impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *ref = type().impls[index].first;
    return S_OK;
  }

  HRESULT GetImplTypeFlags(UINT index, INT* flags) override {
    if (!flags) return E_INVALIDARG;
    if (index >= type().impls.size()) return TYPE_E_ELEMENTNOTFOUND;
    *flags = type().impls[index].second;
    return S_OK;
  }

  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    if (count == 0) return S_OK;
    if (!names || !ids) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i) ids[i] = MEMBERID_NIL;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    std::u16string wanted = lumen::FoldMemberName(std::u16string_view(names[0], lumen::Utf16Length(names[0])));
    for (const DispatchMemberInfo& member : type().members) {
      if (lumen::FoldMemberName(lumen::Utf8ToUtf16(member.name)) != wanted) continue;
      ids[0] = member.dispid;
      return lumen::ResolveParameterNames(member, names, count, ids);
    }
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) override {
    if (memid == MEMBERID_NIL) return Describe(type().name, type().help, name, doc, help_context, help_file);
    for (const DispatchMemberInfo& member : type().members)
      if (member.dispid == memid) return Describe(member.name, member.help, name, doc, help_context, help_file);
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (!owner_ || ref >= data_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    auto* raw = new (std::nothrow) TypeInfoObject(data_, ref, owner_);
    if (!raw) return E_OUTOFMEMORY;
    *info = raw;
    return S_OK;
  }

  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override {
    if (lib) *lib = nullptr;
    if (!owner_) return E_NOTIMPL;
    if (lib) *lib = owner_.CopyOut();
    if (index) *index = static_cast<UINT>(index_);
    return S_OK;
  }

  void ReleaseTypeAttr(TYPEATTR*) override {}
  void ReleaseFuncDesc(FUNCDESC*) override {}

 private:
  const TypeData& type() const { return *data_->types[index_]; }

  std::shared_ptr<const LibraryData> data_;
  size_t index_;
  ComPtr<ITypeLib> owner_;
};

class TypeLibObject final : public lumen::ComObject<ITypeLib> {
 public:
  explicit TypeLibObject(std::shared_ptr<const LibraryData> data) : data_(std::move(data)) {}

  UINT GetTypeInfoCount() override { return static_cast<UINT>(data_->types.size()); }

  HRESULT GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    if (index >= data_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    auto* raw = new (std::nothrow) TypeInfoObject(data_, index, ComPtr<ITypeLib>(this));
    if (!raw) return E_OUTOFMEMORY;
    *info = raw;
    return S_OK;
  }

  HRESULT GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (!kind) return E_INVALIDARG;
    if (index >= data_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = data_->types[index]->attr.typekind;
    return S_OK;
  }

  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (!info) return E_INVALIDARG;
    *info = nullptr;
    for (size_t i = 0; i < data_->types.size(); ++i)
      if (data_->types[i]->attr.guid == guid) return GetTypeInfo(static_cast<UINT>(i), info);
    return TYPE_E_ELEMENTNOTFOUND;
  }

  HRESULT GetLibAttr(TLIBATTR** attr) override {
    if (!attr) return E_INVALIDARG;
    *attr = const_cast<TLIBATTR*>(&data_->attr);
    return S_OK;
  }

  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) override {
    if (index == -1) return Describe(data_->name, data_->help, name, doc, help_context, help_file);
    if (index < 0 || static_cast<size_t>(index) >= data_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    const TypeData& type = *data_->types[static_cast<size_t>(index)];
    return Describe(type.name, type.help, name, doc, help_context, help_file);
  }

  void ReleaseTLibAttr(TLIBATTR*) override {}

 private:
  std::shared_ptr<const LibraryData> data_;
};

}  // namespace

namespace lumen {

HRESULT CreateTypeLibrary(const TypeLibraryDescription& description, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  try {
    auto data = std::make_shared<LibraryData>();
    data->name = description.name;
    data->help = description.help;
    TLIBATTR& attr = data->attr;
    attr.guid = description.libid;
    attr.lcid = description.lcid;
    attr.syskind = SYS_WIN32;
    attr.wMajorVerNum = description.major;
    attr.wMinorVerNum = description.minor;
    attr.wLibFlags = description.flags;
    std::set<GUID> guids;
    for (const InterfaceDescription& d : description.interfaces) {
      if (!guids.insert(d.iid).second) return E_INVALIDARG;
      std::unique_ptr<TypeData> type = DispatchType(d, attr);
      if (!type) return E_INVALIDARG;
      data->types.push_back(std::move(type));
    }
    for (const CoClassDescription& d : description.coclasses) {
      if (!guids.insert(d.clsid).second) return E_INVALIDARG;
      auto type = NewType(d.name, d.help, d.clsid, TKIND_COCLASS, d.flags, attr);
      for (const ImplementedInterface& implemented : d.interfaces) {
        size_t index = 0;
        while (index < description.interfaces.size() && !(description.interfaces[index].iid == implemented.iid)) ++index;
        if (index == description.interfaces.size()) return E_INVALIDARG;
        type->impls.emplace_back(static_cast<HREFTYPE>(index), implemented.flags);
      }
      if (type->impls.size() > 0xFFFF) return E_INVALIDARG;
      type->attr.cImplTypes = static_cast<WORD>(type->impls.size());
      data->types.push_back(std::move(type));
    }
    auto* raw = new TypeLibObject(std::move(data));
    *lib = raw;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CreateDispatchTypeInfo(const InterfaceDescription& description, ITypeInfo** info) {
  if (!info) return E_INVALIDARG;
  *info = nullptr;
  try {
    auto data = std::make_shared<LibraryData>();
    data->attr.syskind = SYS_WIN32;
    std::unique_ptr<TypeData> type = DispatchType(description, data->attr);
    if (!type) return E_INVALIDARG;
    data->types.push_back(std::move(type));
    *info = new TypeInfoObject(std::move(data), 0, nullptr);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace lumen

// ---- Registration ----

namespace {

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

std::string VersionText(WORD major, WORD minor) { return Hex(major) + "." + Hex(minor); }

std::string LibraryKey(REFGUID libid) { return "TypeLib\\" + lumen::FormatGuid(libid); }

std::string VersionKey(REFGUID libid, WORD major, WORD minor) {
  return LibraryKey(libid) + "\\" + VersionText(major, minor);
}

const char* PlatformName(SYSKIND syskind) {
  switch (syskind) {
    case SYS_WIN16:
      return "win16";
    case SYS_MAC:
      return "mac";
    case SYS_WIN64:
      return "win64";
    default:
      return "win32";
  }
}

std::optional<uint32_t> ParseHex(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string FolderOf(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string TakeText(BSTR text) {
  std::string utf8 = lumen::Utf8FromBstr(text);
  SysFreeString(text);
  return utf8;
}

// The registered module path for the best matching version and locale; empty when there is none.
std::string FindRegisteredPath(REFGUID libid, WORD major, WORD minor, LCID lcid) {
  std::optional<uint32_t> best_minor;
  std::string best_name;
  for (const std::string& name : lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, LibraryKey(libid))) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    std::optional<uint32_t> maj = ParseHex(std::string_view(name).substr(0, dot));
    std::optional<uint32_t> min = ParseHex(std::string_view(name).substr(dot + 1));
    if (!maj || !min || *maj != major || *min < minor) continue;
    if (!best_minor || *min > *best_minor) {
      best_minor = *min;
      best_name = name;
    }
  }
  if (!best_minor) return {};
  const std::string version_key = LibraryKey(libid) + "\\" + best_name;
  for (LCID candidate : {lcid, static_cast<LCID>(lcid & 0x3FF), static_cast<LCID>(0)}) {
    std::optional<std::string> path =
        lumen::RegReadString(HKEY_CLASSES_ROOT, version_key + "\\" + Hex(candidate) + "\\win32");
    if (path && !path->empty()) return *path;
  }
  return {};
}

bool IsRegisteredInterface(const TYPEATTR& attr) {
  return attr.typekind == TKIND_DISPATCH ||
         (attr.typekind == TKIND_INTERFACE && (attr.wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION)));
}

}  // namespace

namespace lumen {

HRESULT RegisterTypeLibrary(ITypeLib* lib, std::string_view module_path, std::string_view help_dir) {
  if (!lib || module_path.empty()) return E_INVALIDARG;
  TLIBATTR* attr_ptr = nullptr;
  HRESULT hr = lib->GetLibAttr(&attr_ptr);
  if (FAILED(hr) || !attr_ptr) return FAILED(hr) ? hr : E_FAIL;
  const TLIBATTR attr = *attr_ptr;
  lib->ReleaseTLibAttr(attr_ptr);
  BSTR name_text = nullptr;
  BSTR doc_text = nullptr;
  hr = lib->GetDocumentation(-1, &name_text, &doc_text, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  const std::string name = TakeText(name_text);
  const std::string doc = TakeText(doc_text);

  const std::string version = VersionText(attr.wMajorVerNum, attr.wMinorVerNum);
  const std::string version_key = VersionKey(attr.guid, attr.wMajorVerNum, attr.wMinorVerNum);
  bool ok = RegWriteString(HKEY_CLASSES_ROOT, version_key, nullptr, doc.empty() ? name : doc);
  ok = RegWriteString(HKEY_CLASSES_ROOT, version_key + "\\" + Hex(attr.lcid) + "\\" + PlatformName(attr.syskind),
                      nullptr, module_path) && ok;
  ok = RegWriteString(HKEY_CLASSES_ROOT, version_key + "\\FLAGS", nullptr, std::to_string(attr.wLibFlags)) && ok;
  ok = RegWriteString(HKEY_CLASSES_ROOT, version_key + "\\HELPDIR", nullptr,
                      help_dir.empty() ? FolderOf(module_path) : std::string(help_dir)) && ok;

  const std::string libid_text = FormatGuid(attr.guid);
  const std::string proxy = FormatGuid(CLSID_PSOAInterface);
  for (UINT i = 0, n = lib->GetTypeInfoCount(); i < n; ++i) {
    ComPtr<ITypeInfo> info;
    if (FAILED(lib->GetTypeInfo(i, info.put())) || !info) {
      ok = false;
      continue;
    }
    TYPEATTR* type_attr = nullptr;
    if (FAILED(info->GetTypeAttr(&type_attr)) || !type_attr) {
      ok = false;
      continue;
    }
    const TYPEATTR type = *type_attr;
    info->ReleaseTypeAttr(type_attr);
    if (!IsRegisteredInterface(type)) continue;
    BSTR type_name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &type_name, nullptr, nullptr, nullptr);
    const std::string key = "Interface\\" + FormatGuid(type.guid);
    ok = RegWriteString(HKEY_CLASSES_ROOT, key, nullptr, TakeText(type_name)) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid", nullptr, proxy) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid32", nullptr, proxy) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\TypeLib", nullptr, libid_text) && ok;
    ok = RegWriteString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", version) && ok;
  }
  return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace lumen

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir) {
  if (!full_path) return E_INVALIDARG;
  return lumen::RegisterTypeLibrary(lib, Utf8Of(full_path), Utf8Of(help_dir));
}

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind) {
  const std::string version = VersionText(major, minor);
  const std::string version_key = VersionKey(libid, major, minor);
  const std::string locale_key = version_key + "\\" + Hex(lcid);
  const std::string platform_key = locale_key + "\\" + PlatformName(syskind);
  if (!lumen::RegKeyExists(HKEY_CLASSES_ROOT, platform_key)) return TYPE_E_REGISTRYACCESS;
  bool ok = lumen::RegRemoveTree(HKEY_CLASSES_ROOT, platform_key) == ERROR_SUCCESS;
  lumen::RegRemoveIfEmpty(HKEY_CLASSES_ROOT, locale_key);

  // The version stays while another locale of it is registered.
  for (const std::string& name : lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, version_key))
    if (!EqualNoCase(name, "FLAGS") && !EqualNoCase(name, "HELPDIR")) return ok ? S_OK : TYPE_E_REGISTRYACCESS;

  for (const std::string& iid : lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, "Interface")) {
    const std::string key = "Interface\\" + iid + "\\TypeLib";
    std::optional<std::string> owner = lumen::RegReadString(HKEY_CLASSES_ROOT, key);
    if (!owner) continue;
    std::optional<GUID> owner_id = lumen::ParseGuid(*owner);
    std::optional<std::string> owner_version = lumen::RegReadString(HKEY_CLASSES_ROOT, key, "Version");
    if (!owner_id || !(*owner_id == libid) || !owner_version || !EqualNoCase(*owner_version, version)) continue;
    LONG result = lumen::RegRemoveTree(HKEY_CLASSES_ROOT, "Interface\\" + iid);
    ok = (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && ok;
  }
  LONG result = lumen::RegRemoveTree(HKEY_CLASSES_ROOT, version_key);
  ok = (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) && ok;
  lumen::RegRemoveIfEmpty(HKEY_CLASSES_ROOT, LibraryKey(libid));
  return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT QueryPathOfRegTypeLib(REFGUID libid, USHORT major, USHORT minor, LCID lcid, BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = nullptr;
  std::string found = FindRegisteredPath(libid, major, minor, lcid);
  if (found.empty()) return TYPE_E_LIBNOTREGISTERED;
  *path = lumen::BstrFromUtf8(found);
  return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  if (!file || !*file) return E_INVALIDARG;
  const std::string path = Utf8Of(file);
  HMODULE module = LoadLibrary(path.c_str());
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  auto get = reinterpret_cast<PFN_DllGetTypeLibrary>(GetProcAddress(module, lumen::kTypeLibraryExport));
  if (!get) {
    FreeLibrary(module);
    return TYPE_E_CANTLOADLIBRARY;
  }
  ITypeLib* loaded = nullptr;
  HRESULT hr = get(&loaded);
  if (FAILED(hr) || !loaded) {
    if (loaded) loaded->Release();
    FreeLibrary(module);
    return FAILED(hr) ? hr : TYPE_E_CANTLOADLIBRARY;
  }
  // The module stays loaded: the library it handed out may be its own code.
  *lib = loaded;
  return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** lib) {
  if (!lib) return E_INVALIDARG;
  *lib = nullptr;
  std::string path = FindRegisteredPath(libid, major, minor, lcid);
  if (path.empty()) return TYPE_E_LIBNOTREGISTERED;
  std::u16string wide = lumen::Utf8ToUtf16(path);
  ComPtr<ITypeLib> loaded;
  HRESULT hr = LoadTypeLib(wide.c_str(), loaded.put());
  if (FAILED(hr)) return hr;
  TLIBATTR* attr = nullptr;
  if (FAILED(loaded->GetLibAttr(&attr)) || !attr) return TYPE_E_LIBNOTREGISTERED;
  const bool same = attr->guid == libid;
  loaded->ReleaseTLibAttr(attr);
  if (!same) return TYPE_E_LIBNOTREGISTERED;
  *lib = loaded.Detach();
  return S_OK;
}
