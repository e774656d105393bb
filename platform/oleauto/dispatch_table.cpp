#include "oleauto/dispatch_table.h"

#include <new>

#include "kernel/unicode.h"
#include "oleauto/error_info.h"

namespace lumen {

void ThrowDispatchError(HRESULT hr, std::string_view description, std::string_view source) {
  throw DispatchError(hr, std::string(description), std::string(source));
}

ParamSpec Optional(std::string name) {
  ParamSpec spec(std::move(name));
  spec.optional = true;
  return spec;
}

ParamSpec Optional(std::string name, int32_t default_value) {
  ParamSpec spec = Optional(std::move(name));
  spec.default_value = Variant(default_value);
  return spec;
}

ParamSpec Optional(std::string name, double default_value) {
  ParamSpec spec = Optional(std::move(name));
  spec.default_value = Variant(default_value);
  return spec;
}

ParamSpec Optional(std::string name, bool default_value) {
  ParamSpec spec = Optional(std::move(name));
  spec.default_value = Variant(default_value);
  return spec;
}

ParamSpec Optional(std::string name, const char* default_value) {
  ParamSpec spec = Optional(std::move(name));
  spec.default_value = Variant(std::string_view(default_value ? default_value : ""));
  return spec;
}

ParamSpec RetVal(std::string name) {
  ParamSpec spec(std::move(name));
  spec.retval = true;
  return spec;
}

namespace dispatch_detail {

void Ret<std::string>::To(VARIANT& out, const std::string& value) {
  BSTR text = BstrFromUtf8(value);
  if (!text) throw std::bad_alloc();
  out.vt = VT_BSTR;
  out.bstrVal = text;
}

void Ret<std::u16string>::To(VARIANT& out, const std::u16string& value) {
  BSTR text = BstrFromUtf16(value);
  if (!text) throw std::bad_alloc();
  out.vt = VT_BSTR;
  out.bstrVal = text;
}

namespace {

// Types that share a representation in the VARIANT union.
int StorageClass(VARTYPE vt) {
  if (vt & VT_ARRAY) return 100;
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_HRESULT:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
      return 8;
    case VT_R8:
    case VT_DATE:
      return 9;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return 10;
    default:
      return 1000 + vt;
  }
}

}  // namespace

bool SameStorage(VARTYPE a, VARTYPE b) {
  if ((a & VT_BYREF) != (b & VT_BYREF)) return false;
  return StorageClass(static_cast<VARTYPE>(a & ~VT_BYREF)) == StorageClass(static_cast<VARTYPE>(b & ~VT_BYREF));
}

DispatchAccessorInfo MakeAccessorInfo(std::string_view member, WORD kind, VARTYPE result, std::vector<VARTYPE> vts,
                                      std::span<const ParamSpec> specs) {
  auto fail = [&](const std::string& why) { throw std::logic_error(std::string(member) + ": " + why); };
  const size_t n = vts.size();
  const bool put = kind == DISPATCH_PROPERTYPUT;
  if (!specs.empty() && specs.size() != n && !(put && specs.size() + 1 == n))
    fail("the parameter names do not match the handler's parameters");
  DispatchAccessorInfo info;
  info.kind = kind;
  info.result = result;
  std::vector<std::u16string> seen;
  for (size_t i = 0; i < n; ++i) {
    DispatchParamInfo param;
    param.vt = vts[i];
    if (i < specs.size()) {
      const ParamSpec& spec = specs[i];
      if (spec.retval) fail("RetVal() must be the last parameter of a COM-style method");
      param.name = spec.name;
      param.optional = spec.optional;
      param.default_value = spec.default_value;
      if (spec.vt != VT_EMPTY) {
        if (!SameStorage(spec.vt, vts[i])) fail("parameter " + spec.name + " is declared with a type of other storage");
        param.vt = spec.vt;
      }
    } else {
      param.name = put && i + 1 == n ? "Value" : "Param" + std::to_string(i + 1);
    }
    if (param.name.empty()) fail("a parameter has no name");
    // A by-reference argument must name the caller's storage; only a VARIANT* can stand in for a
    // missing one.
    if (param.optional && (param.vt & VT_BYREF) && param.vt != (VT_VARIANT | VT_BYREF))
      fail("parameter " + param.name + " is by reference and cannot be optional");
    if (param.default_value.vt != VT_EMPTY && (param.vt & VT_BYREF))
      fail("parameter " + param.name + " is by reference and cannot have a default");
    std::u16string folded = FoldMemberName(Utf8ToUtf16(param.name));
    for (const std::u16string& other : seen)
      if (other == folded) fail("two parameters are named " + param.name);
    seen.push_back(std::move(folded));
    info.params.push_back(std::move(param));
  }
  if (n > 0x7FFF) fail("too many parameters");
  return info;
}

DispatchMember JoinAccessors(std::string name, std::vector<Accessor> accessors) {
  DispatchMember member;
  member.info.name = std::move(name);
  for (Accessor& accessor : accessors) {
    member.info.accessors.push_back(std::move(accessor.first));
    member.invokers.push_back(std::move(accessor.second));
  }
  return member;
}

}  // namespace dispatch_detail

DispatchMembers::DispatchMembers(std::string name, std::string error_source)
    : name_(std::move(name)), error_source_(error_source.empty() ? name_ : std::move(error_source)) {}

void DispatchMembers::Add(DispatchMember member) {
  auto fail = [&](const std::string& why) { throw std::logic_error(name_ + "." + member.info.name + ": " + why); };
  if (member.info.name.empty()) fail("a member has no name");
  if (member.info.accessors.empty() || member.info.accessors.size() != member.invokers.size())
    fail("a member needs an invoker for each of its accessors");
  std::u16string folded = FoldMemberName(Utf8ToUtf16(member.info.name));
  auto same_id = by_dispid_.find(member.info.dispid);
  auto same_name = by_name_.find(folded);
  if (same_id == by_dispid_.end()) {
    if (same_name != by_name_.end()) fail("the name is taken by DISPID " + std::to_string(members_[same_name->second].info.dispid));
    by_dispid_.emplace(member.info.dispid, members_.size());
    by_name_.emplace(std::move(folded), members_.size());
    members_.push_back(std::move(member));
    return;
  }
  // The get and put of one property may be declared as two entries (COM-style tables do).
  DispatchMember& existing = members_[same_id->second];
  if (same_name == by_name_.end() || same_name->second != same_id->second)
    fail("DISPID " + std::to_string(member.info.dispid) + " is taken by " + existing.info.name);
  for (size_t i = 0; i < member.info.accessors.size(); ++i) {
    WORD kind = member.info.accessors[i].kind;
    bool method = kind == DISPATCH_METHOD;
    for (const DispatchAccessorInfo& have : existing.info.accessors) {
      if (have.kind == kind) fail("declared twice");
      if ((have.kind == DISPATCH_METHOD) != method) fail("both a method and a property");
    }
    existing.info.accessors.push_back(std::move(member.info.accessors[i]));
    existing.invokers.push_back(std::move(member.invokers[i]));
  }
  // Keep the get first, so that names and type information list a property as hosts expect.
  auto& acc = existing.info.accessors;
  if (acc.size() == 2 && acc[0].kind == DISPATCH_PROPERTYPUT) {
    std::swap(acc[0], acc[1]);
    std::swap(existing.invokers[0], existing.invokers[1]);
  }
}

const DispatchMember* DispatchMembers::Find(DISPID dispid) const {
  auto it = by_dispid_.find(dispid);
  return it == by_dispid_.end() ? nullptr : &members_[it->second];
}

const DispatchMember* DispatchMembers::FindByName(std::u16string_view name) const {
  auto it = by_name_.find(FoldMemberName(name));
  return it == by_name_.end() ? nullptr : &members_[it->second];
}

std::vector<DispatchMemberInfo> DispatchMembers::Describe() const {
  std::vector<DispatchMemberInfo> infos;
  infos.reserve(members_.size());
  for (const DispatchMember& member : members_) infos.push_back(member.info);
  return infos;
}

InterfaceDescription DescribeInterface(const IID& iid, const DispatchMembers& members, WORD flags) {
  InterfaceDescription description;
  description.iid = iid;
  description.name = members.name();
  description.flags = flags;
  description.members = members.Describe();
  return description;
}

HRESULT DispatchMembers::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* dispids) const {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (!names || !dispids) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) dispids[i] = DISPID_UNKNOWN;
  const DispatchMember* member = names[0] ? FindByName(std::u16string_view(names[0], Utf16Length(names[0]))) : nullptr;
  if (!member) return DISP_E_UNKNOWNNAME;
  dispids[0] = member->info.dispid;
  return ResolveParameterNames(member->info, names, count, dispids);
}

namespace {

bool IsMissing(const VARIANT& arg) { return arg.vt == VT_ERROR && arg.scode == DISP_E_PARAMNOTFOUND; }

// Makes `out` (VT_EMPTY) the argument as the parameter declares it: a value of exactly that type, or
// a by-reference VARIANT pointing at the caller's storage.
HRESULT Coerce(VARIANT& arg, VARTYPE vt, VARIANT& out) {
  if (vt & VT_BYREF) {
    const VARTYPE base = static_cast<VARTYPE>(vt & ~VT_BYREF);
    if (base == VT_VARIANT) {
      // Any value can stand for a VARIANT*: the callee then sees (and may change) the argument itself.
      VARIANT* target = arg.vt == (VT_VARIANT | VT_BYREF) ? arg.pvarVal : &arg;
      if (!target) return DISP_E_TYPEMISMATCH;
      out.vt = VT_VARIANT | VT_BYREF;
      out.pvarVal = target;
      return S_OK;
    }
    if (arg.vt == vt) {
      if (!arg.byref) return DISP_E_TYPEMISMATCH;
      out.vt = vt;
      out.byref = arg.byref;
      return S_OK;
    }
    // Scripts pass their variables as VARIANT*; the value inside must already be of the type.
    if (arg.vt == (VT_VARIANT | VT_BYREF) && arg.pvarVal) {
      VARIANT& inner = *arg.pvarVal;
      if (inner.vt == base) {
        out.vt = vt;
        out.byref = &inner.llVal;
        return S_OK;
      }
      if (inner.vt == vt && inner.byref) {
        out.vt = vt;
        out.byref = inner.byref;
        return S_OK;
      }
    }
    return DISP_E_TYPEMISMATCH;
  }
  Variant value;
  if (FAILED(VariantCopyInd(&value, &arg))) return DISP_E_TYPEMISMATCH;
  if (vt == VT_VARIANT || value.vt == vt) return value.Detach(&out);
  // Unsigned 32-bit parameters (colours) take the bits of a signed value, as hosts pass them.
  if (vt == VT_UI4 && (value.vt == VT_I4 || value.vt == VT_INT || value.vt == VT_I2)) {
    out.vt = VT_UI4;
    out.ulVal = value.vt == VT_I2 ? static_cast<uint32_t>(static_cast<int32_t>(value.iVal)) : static_cast<uint32_t>(value.lVal);
    return S_OK;
  }
  HRESULT hr = VariantChangeType(&out, &value, 0, vt);
  if (SUCCEEDED(hr)) return S_OK;
  VariantInit(&out);
  return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
}

// The value of an optional parameter the caller left out.
HRESULT MissingValue(const DispatchParamInfo& param, VARIANT& scratch, VARIANT& out) {
  if (param.default_value.vt != VT_EMPTY) {
    VARIANT copy;
    VariantInit(&copy);
    HRESULT hr = VariantCopy(&copy, &param.default_value);
    if (FAILED(hr)) return hr;
    hr = Coerce(copy, param.vt, out);
    VariantClear(&copy);
    return hr;
  }
  if (param.vt == (VT_VARIANT | VT_BYREF)) {
    scratch.vt = VT_ERROR;
    scratch.scode = DISP_E_PARAMNOTFOUND;
    out.vt = VT_VARIANT | VT_BYREF;
    out.pvarVal = &scratch;
  } else if (param.vt == VT_VARIANT) {
    out.vt = VT_ERROR;
    out.scode = DISP_E_PARAMNOTFOUND;
  } else {
    out.vt = param.vt;
    out.llVal = 0;
  }
  return S_OK;
}

struct BoundArgs {
  explicit BoundArgs(size_t n) : values(n), scratch(n) {}
  std::vector<Variant> values;
  std::vector<Variant> scratch;  // what a missing VARIANT* argument points at
};

HRESULT Bind(const DispatchAccessorInfo& accessor, DISPPARAMS& params, BoundArgs& bound, UINT* arg_error) {
  const size_t n = accessor.params.size();
  const UINT named = params.cNamedArgs;
  const UINT positional = params.cArgs - named;
  auto blame = [&](UINT index, HRESULT hr) {
    if (arg_error) *arg_error = index;
    return hr;
  };
  if (positional > n) return DISP_E_BADPARAMCOUNT;
  constexpr UINT kNone = ~0u;
  std::vector<UINT> source(n, kNone);  // index in rgvarg of each parameter's argument
  for (UINT i = 0; i < positional; ++i) source[i] = params.cArgs - 1 - i;
  for (UINT j = 0; j < named; ++j) {
    DISPID id = params.rgdispidNamedArgs[j];
    size_t index;
    if (id == DISPID_PROPERTYPUT) {
      if (accessor.kind != DISPATCH_PROPERTYPUT || n == 0) return blame(j, DISP_E_PARAMNOTFOUND);
      index = n - 1;
    } else {
      if (id < 0 || static_cast<size_t>(id) >= n) return blame(j, DISP_E_PARAMNOTFOUND);
      index = static_cast<size_t>(id);
    }
    if (source[index] != kNone) return blame(j, DISP_E_PARAMNOTFOUND);
    source[index] = j;
  }
  for (size_t i = 0; i < n; ++i) {
    const DispatchParamInfo& param = accessor.params[i];
    const UINT from = source[i];
    const bool missing = from == kNone || IsMissing(params.rgvarg[from]);
    HRESULT hr;
    if (missing) {
      if (!param.optional) {
        if (from != kNone) return blame(from, DISP_E_PARAMNOTOPTIONAL);
        return named == 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTOPTIONAL;
      }
      hr = MissingValue(param, bound.scratch[i], bound.values[i]);
      if (FAILED(hr)) return hr;
      continue;
    }
    hr = Coerce(params.rgvarg[from], param.vt, bound.values[i]);
    if (FAILED(hr)) return blame(from, hr);
  }
  return S_OK;
}

HRESULT Raise(const DispatchMembers& table, HRESULT hr, std::string_view description, std::string_view source,
              const GUID& guid, EXCEPINFO* excepinfo) {
  std::string_view from = source.empty() ? std::string_view(table.error_source()) : source;
  ErrorDetails details;
  details.guid = guid;
  details.source = from;
  details.description = description;
  SetErrorDetails(details);
  if (excepinfo) {
    *excepinfo = EXCEPINFO{};
    excepinfo->scode = hr;
    excepinfo->bstrSource = BstrFromUtf8(from);
    excepinfo->bstrDescription = BstrFromUtf8(description);
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

HRESULT DispatchMembers::Invoke(void* object, DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* excepinfo, UINT* arg_error) const {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!params) return E_INVALIDARG;
  if ((params->cArgs > 0 && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
    return E_INVALIDARG;
  if (result) VariantInit(result);
  const DispatchMember* member = Find(dispid);
  if (!member) return DISP_E_MEMBERNOTFOUND;
  const DispatchMemberInfo& info = member->info;

  // Which accessor the flags ask for. Scripts send METHOD | PROPERTYGET when they cannot tell.
  size_t chosen = info.accessors.size();
  auto find = [&](WORD kind) {
    for (size_t i = 0; i < info.accessors.size(); ++i)
      if (info.accessors[i].kind == kind) return i;
    return info.accessors.size();
  };
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    chosen = find(DISPATCH_PROPERTYPUT);
    if (chosen == info.accessors.size()) {
      if (info.Find(DISPATCH_PROPERTYGET))
        return Raise(*this, CTL_E_SETNOTSUPPORTED, "Property is read-only.", {}, GUID_NULL, excepinfo);
      return DISP_E_MEMBERNOTFOUND;
    }
  } else {
    if (flags & DISPATCH_METHOD) chosen = find(DISPATCH_METHOD);
    if (chosen == info.accessors.size() && (flags & DISPATCH_PROPERTYGET)) chosen = find(DISPATCH_PROPERTYGET);
    if (chosen == info.accessors.size()) {
      if ((flags & DISPATCH_PROPERTYGET) && info.Find(DISPATCH_PROPERTYPUT))
        return Raise(*this, CTL_E_GETNOTSUPPORTED, "Property is write-only.", {}, GUID_NULL, excepinfo);
      return DISP_E_MEMBERNOTFOUND;
    }
  }
  const DispatchAccessorInfo& accessor = info.accessors[chosen];

  try {
    BoundArgs bound(accessor.params.size());
    HRESULT hr = Bind(accessor, *params, bound, arg_error);
    if (FAILED(hr)) return hr;
    Variant value;
    // Error information left by an earlier call must not be taken for this one's.
    SetErrorInfo(0, nullptr);
    hr = member->invokers[chosen](object, bound.values.data(), &value);
    if (FAILED(hr)) {
      value.Clear();
      std::optional<ErrorDetails> details = TakeErrorDetails();
      if (details) return Raise(*this, hr, details->description, details->source, details->guid, excepinfo);
      return Raise(*this, hr, {}, {}, GUID_NULL, excepinfo);
    }
    if (result) value.Detach(result);
    return hr;
  } catch (const DispatchError& error) {
    return Raise(*this, error.hr(), error.description(), error.source(), error.guid(), excepinfo);
  } catch (const std::bad_alloc&) {
    return Raise(*this, E_OUTOFMEMORY, "Out of memory.", {}, GUID_NULL, excepinfo);
  } catch (const std::exception& error) {
    return Raise(*this, E_FAIL, error.what(), {}, GUID_NULL, excepinfo);
  } catch (...) {
    return Raise(*this, E_UNEXPECTED, "Unexpected failure.", {}, GUID_NULL, excepinfo);
  }
}

}  // namespace lumen
