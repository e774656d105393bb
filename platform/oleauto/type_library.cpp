// Type libraries built in memory from descriptions: their ITypeLib and ITypeInfo objects, and the
// parameter names a member's ids resolve.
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
