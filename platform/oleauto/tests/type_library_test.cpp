// Type information generated from dispatch tables, and type-library registration: the keys written
// under HKEY_CLASSES_ROOT, finding the library again through them, and unregistering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/registry_value.h"
#include "kernel/module.h"
#include "kernel/unicode.h"
#include "oleauto/dispatch_table.h"
#include "oleauto/type_library.h"
#include "typelib_fixture.h"

namespace {

using lumen::ComPtr;

constexpr GUID kLibId = lumen::MakeGuid("{A1B2C3D4-0000-4000-8000-00000000F001}");
constexpr IID kSheetIid = lumen::MakeGuid("{A1B2C3D4-0000-4000-8000-00000000F002}");
constexpr IID kEventsIid = lumen::MakeGuid("{A1B2C3D4-0000-4000-8000-00000000F003}");
constexpr CLSID kSheetClsid = lumen::MakeGuid("{A1B2C3D4-0000-4000-8000-00000000F004}");

// Adds no methods to IDispatch: the members of Sheet are described only by its dispatch table. The
// id equals kSheetIid, under which SheetLibrary describes that same table.
struct _DSheet : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{A1B2C3D4-0000-4000-8000-00000000F002}");
};

// The bodies are empty because the tests read descriptions and never depend on a result. What
// counts is the signatures, from which the described types follow: int32_t becomes VT_I4, double
// VT_R8, std::string VT_BSTR, and a pointer adds VT_BYREF. Changing a signature therefore means
// changing kSheetMembers too.
class Sheet : public lumen::ComObject<lumen::DispatchImpl<Sheet, _DSheet>> {
 public:
  static const lumen::DispatchTable<Sheet>& GetDispatchTable() {
    // The order of entries is the order in which members are listed later. Name has a getter and a
    // setter with one index parameter, so it yields two descriptions. An int16_t* does not say
    // whether a number or a boolean is meant, so Cancel states its type explicitly.
    static const lumen::DispatchTable<Sheet> table("_DSheet", {
        lumen::ReadOnly("Count", 1, &Sheet::GetCount),
        lumen::Property("Name", 2, &Sheet::GetName, &Sheet::SetName, {"Index"}),
        lumen::Method("Print", 3, &Sheet::Print, {"Copies", lumen::Optional("Scale", 1.0)}),
        lumen::Method("Swap", 4, &Sheet::Swap, {"Text", "Count"}),
        lumen::Method("Cancel", 5, &Sheet::Cancel, {lumen::ParamSpec("Abort").As(VT_BOOL | VT_BYREF)}),
        lumen::Method("AboutBox", DISPID_ABOUTBOX, &Sheet::AboutBox),
    });
    return table;
  }
  int32_t GetCount() { return 0; }
  std::string GetName(int32_t) { return {}; }
  void SetName(int32_t, const std::string&) {}
  int32_t Print(int32_t, double) { return 0; }
  void Swap(BSTR*, int32_t*) {}
  void Cancel(int16_t*) {}
  void AboutBox() {}
};

// The registration tests vary only version and locale. The ids stay the same, so the results count
// as variants of one library and share its registry keys.
lumen::TypeLibraryDescription SheetLibrary(WORD major = 1, WORD minor = 0, LCID lcid = 0) {
  lumen::TypeLibraryDescription library;
  library.libid = kLibId;
  library.major = major;
  library.minor = minor;
  library.lcid = lcid;
  library.name = "SHEETLib";
  library.help = "Sheet 1.0 Type Library";
  // The order matters to the tests: this interface is expected at index 0 of the library, and the
  // events interface is changed through interfaces[1].
  library.interfaces.push_back(lumen::DescribeInterface(kSheetIid, Sheet::GetDispatchTable()));
  // The events have no dispatch table behind them, so their names, ids and parameter types are
  // written out by hand.
  lumen::InterfaceDescription events;
  events.iid = kEventsIid;
  events.name = "_DSheetEvents";
  events.members = {
      lumen::EventMember("FileOpen", 5, {{"FileName", VT_BSTR}, {"OK", VT_I4 | VT_BYREF}}),
      lumen::EventMember("Click", DISPID_CLICK),
  };
  library.interfaces.push_back(events);
  lumen::CoClassDescription coclass;
  coclass.clsid = kSheetClsid;
  coclass.name = "Sheet";
  coclass.flags = TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL;
  // Both entries are defaults, but for opposite directions: the first is the interface the object
  // implements, the one marked as source is the interface it calls on its listeners.
  coclass.interfaces = {{kSheetIid, IMPLTYPEFLAG_FDEFAULT}, {kEventsIid, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  library.coclasses.push_back(coclass);
  return library;
}

ComPtr<ITypeLib> MakeLibrary(const lumen::TypeLibraryDescription& description) {
  ComPtr<ITypeLib> lib;
  // A googletest ASSERT needs a function returning void, so this only records a failure and still
  // returns the pointer. A caller that cannot go on without the library has to check it.
  EXPECT_EQ(lumen::CreateTypeLibrary(description, lib.put()), S_OK);
  return lib;
}

// Takes ownership: the string is freed once it has been copied, so the caller must not use it
// again. A null string gives an empty result, which the failing rows of the path query rely on.
std::string Text(BSTR text) {
  std::string utf8 = lumen::Utf8FromBstr(text);
  SysFreeString(text);
  return utf8;
}

// A member as a host lists it from the FUNCDESCs.
struct Listed {
  std::string name;
  MEMBERID memid;
  INVOKEKIND invkind;
  // Parameter types in declared order; for a property put the new value comes last.
  std::vector<VARTYPE> params;
  VARTYPE result;
  // Memberwise equality lets whole lists be compared in one expectation.
  bool operator==(const Listed&) const = default;
};

// googletest prints mismatching members through this operator, with types and invocation kinds as
// plain numbers.
std::ostream& operator<<(std::ostream& out, const Listed& l) {
  out << l.name << " " << l.memid << " kind " << l.invkind << " (";
  for (VARTYPE vt : l.params) out << vt << " ";
  return out << ") -> " << l.result;
}

// Walks the function descriptions by index, so a comparison with its result checks their order as
// well as their content. Descriptions and strings are given back as soon as their values are
// copied.
std::vector<Listed> ListMembers(ITypeInfo* info) {
  std::vector<Listed> listed;
  TYPEATTR* attr = nullptr;
  EXPECT_EQ(info->GetTypeAttr(&attr), S_OK);
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* desc = nullptr;
    EXPECT_EQ(info->GetFuncDesc(i, &desc), S_OK);
    // The member's own name comes first and its parameter names follow, with room for eight in
    // all. Text frees the first one, so the loop below starts at 1 to free the rest exactly once.
    BSTR names[8] = {};
    UINT count = 0;
    EXPECT_EQ(info->GetNames(desc->memid, names, 8, &count), S_OK);
    // VarTypeOf folds a pointer type into a flag: the first parameter of Swap is stored as VT_PTR
    // but listed as VT_BSTR | VT_BYREF.
    Listed item{Text(names[0]), desc->memid, desc->invkind, {}, lumen::VarTypeOf(desc->elemdescFunc.tdesc)};
    for (UINT n = 1; n < count; ++n) SysFreeString(names[n]);
    for (SHORT p = 0; p < desc->cParams; ++p) item.params.push_back(lumen::VarTypeOf(desc->lprgelemdescParam[p].tdesc));
    listed.push_back(item);
    info->ReleaseFuncDesc(desc);
  }
  info->ReleaseTypeAttr(attr);
  return listed;
}

// What the table of Sheet must produce, in its order. The two Name entries share id 2; the put has
// one parameter more, for the new value, and returns nothing.
const std::vector<Listed> kSheetMembers = {
    {"Count", 1, INVOKE_PROPERTYGET, {}, VT_I4},
    {"Name", 2, INVOKE_PROPERTYGET, {VT_I4}, VT_BSTR},
    {"Name", 2, INVOKE_PROPERTYPUT, {VT_I4, VT_BSTR}, VT_VOID},
    {"Print", 3, INVOKE_FUNC, {VT_I4, VT_R8}, VT_I4},
    {"Swap", 4, INVOKE_FUNC, {VT_BSTR | VT_BYREF, VT_I4 | VT_BYREF}, VT_VOID},
    {"Cancel", 5, INVOKE_FUNC, {VT_BOOL | VT_BYREF}, VT_VOID},
    {"AboutBox", DISPID_ABOUTBOX, INVOKE_FUNC, {}, VT_VOID},
};

TEST(TypeInfo, HostsListMembersOfTheLibrary) {
  ComPtr<ITypeLib> lib = MakeLibrary(SheetLibrary());
  ASSERT_TRUE(lib);
  // Two interfaces and one coclass.
  EXPECT_EQ(lib->GetTypeInfoCount(), 3u);
  BSTR name = nullptr;
  BSTR doc = nullptr;
  // Index -1 asks for the documentation of the library itself rather than of one of its types;
  // outputs that are not wanted may be null.
  ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(Text(name), "SHEETLib");
  EXPECT_EQ(Text(doc), "Sheet 1.0 Type Library");

  ComPtr<ITypeInfo> sheet;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kSheetIid, sheet.put()), S_OK);
  EXPECT_EQ(ListMembers(sheet.get()), kSheetMembers);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(sheet->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->guid, kSheetIid);
  sheet->ReleaseTypeAttr(attr);

  // Print's second parameter is optional with its default.
  FUNCDESC* print = nullptr;
  // The index counts descriptions, not member ids: Count, the two for Name, then Print at 3,
  // although its id happens to be 3 as well.
  ASSERT_EQ(sheet->GetFuncDesc(3, &print), S_OK);
  EXPECT_EQ(print->cParamsOpt, 1);
  const PARAMDESC& scale = print->lprgelemdescParam[1].paramdesc;
  EXPECT_EQ(scale.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT);
  // This has to be an ASSERT, since the next lines read the default value through the pointer.
  ASSERT_NE(scale.pparamdescex, nullptr);
  EXPECT_EQ(scale.pparamdescex->varDefaultValue.vt, VT_R8);
  EXPECT_EQ(scale.pparamdescex->varDefaultValue.dblVal, 1.0);
  FUNCDESC* swap = nullptr;
  ASSERT_EQ(sheet->GetFuncDesc(4, &swap), S_OK);
  // A by-reference parameter is described as a pointer to its type, and it counts as both input
  // and output.
  EXPECT_EQ(swap->lprgelemdescParam[0].tdesc.vt, VT_PTR);
  EXPECT_EQ(swap->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);

  // The case differs from the table on purpose, because lookup must ignore it. The strings are not
  // const because LPOLESTR points to writable characters.
  std::u16string member = u"NAME";
  std::u16string param = u"index";
  LPOLESTR names[] = {member.data(), param.data()};
  MEMBERID ids[2] = {};
  EXPECT_EQ(sheet->GetIDsOfNames(names, 2, ids), S_OK);
  // The first name yields the member id; the names after it yield parameter positions counted from
  // 0.
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[1], 0);

  ComPtr<ITypeLib> container;
  UINT index = 99;
  ASSERT_EQ(sheet->GetContainingTypeLib(container.put(), &index), S_OK);
  // The very same library object must come back, not an equal one.
  EXPECT_EQ(container.get(), lib.get());
  EXPECT_EQ(index, 0u);
}

TEST(TypeInfo, CoclassNamesItsDefaultAndSourceInterfaces) {
  ComPtr<ITypeLib> lib = MakeLibrary(SheetLibrary());
  ComPtr<ITypeInfo> coclass;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kSheetClsid, coclass.put()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  ASSERT_EQ(attr->cImplTypes, 2);
  coclass->ReleaseTypeAttr(attr);
  const std::pair<const char*, INT> expected[] = {
      {"_DSheet", IMPLTYPEFLAG_FDEFAULT}, {"_DSheetEvents", IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  // An implemented interface is reached in two steps: its index gives a reference handle, which
  // this type info then resolves to the other type info.
  for (UINT i = 0; i < 2; ++i) {
    INT flags = 0;
    HREFTYPE ref = 0;
    ASSERT_EQ(coclass->GetImplTypeFlags(i, &flags), S_OK);
    ASSERT_EQ(coclass->GetRefTypeOfImplType(i, &ref), S_OK);
    ComPtr<ITypeInfo> implemented;
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, implemented.put()), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(implemented->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text(name), expected[i].first);
    EXPECT_EQ(flags, expected[i].second);
  }
  HREFTYPE ref = 0;
  // Valid indices are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(coclass->GetRefTypeOfImplType(2, &ref), TYPE_E_ELEMENTNOTFOUND);

  ComPtr<ITypeInfo> events;
  ASSERT_EQ(lib->GetTypeInfoOfGuid(kEventsIid, events.put()), S_OK);
  const std::vector<Listed> expected_events = {
      {"FileOpen", 5, INVOKE_FUNC, {VT_BSTR, VT_I4 | VT_BYREF}, VT_VOID},
      {"Click", DISPID_CLICK, INVOKE_FUNC, {}, VT_VOID},
  };
  EXPECT_EQ(ListMembers(events.get()), expected_events);
}

TEST(TypeInfo, DispatchObjectsHandOutTheTypeInfoOfTheirTable) {
  ComPtr<Sheet> sheet = lumen::MakeComObject<Sheet>();
  UINT count = 0;
  ASSERT_EQ(sheet->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> info;
  // With a count of 1, index 0 is the only valid one.
  EXPECT_EQ(sheet->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
  ASSERT_EQ(sheet->GetTypeInfo(0, 0, info.put()), S_OK);
  EXPECT_EQ(ListMembers(info.get()), kSheetMembers);
  // Made from the table alone, it belongs to no library.
  ComPtr<ITypeLib> container;
  // Any failure code will do here; the test does not fix a particular one.
  EXPECT_TRUE(FAILED(info->GetContainingTypeLib(container.put(), nullptr)));
}

TEST(TypeInfo, InconsistentDescriptionsAreRefused) {
  ComPtr<ITypeLib> lib;
  lumen::TypeLibraryDescription missing = SheetLibrary();
  // Lets the coclass name an interface that the library does not describe.
  missing.coclasses[0].interfaces.push_back({lumen::MakeGuid("{00000000-0000-0000-0000-0000000000AA}"), 0});
  EXPECT_EQ(lumen::CreateTypeLibrary(missing, lib.put()), E_INVALIDARG);
  lumen::TypeLibraryDescription twice = SheetLibrary();
  // Gives the events interface the id of the first one, so a lookup by id would have two
  // candidates.
  twice.interfaces[1].iid = kSheetIid;
  EXPECT_EQ(lumen::CreateTypeLibrary(twice, lib.put()), E_INVALIDARG);
  EXPECT_EQ(lib.get(), nullptr);
}

// ---- Registration (each test has a fresh registry) ----

std::string Read(const std::string& key, const char* value = nullptr) {
  // A null value name reads the key's default value. An absent value becomes a visible marker, so
  // the comparison fails with readable text and cannot be mistaken for an empty string.
  return lumen::RegReadString(HKEY_CLASSES_ROOT, key, value).value_or("<missing>");
}

// These paths repeat kLibId, kSheetIid and kEventsIid as text and must change along with them.
const std::string kLibKey = "TypeLib\\{A1B2C3D4-0000-4000-8000-00000000F001}";
const std::string kSheetKey = "Interface\\{A1B2C3D4-0000-4000-8000-00000000F002}";
const std::string kEventsKey = "Interface\\{A1B2C3D4-0000-4000-8000-00000000F003}";

TEST(TypeLibRegistration, WritesTheKeysWindowsWrites) {
  ComPtr<ITypeLib> lib = MakeLibrary(SheetLibrary());
  ASSERT_EQ(lumen::RegisterTypeLibrary(lib.get(), "/opt/lumen/lib/Sheet.so"), S_OK);
  // Registering again leaves the same single registration.
  ASSERT_EQ(lumen::RegisterTypeLibrary(lib.get(), "/opt/lumen/lib/Sheet.so"), S_OK);
  EXPECT_EQ(lumen::RegSubKeyNames(HKEY_CLASSES_ROOT, kLibKey), std::vector<std::string>{"1.0"});
  EXPECT_EQ(Read(kLibKey + "\\1.0"), "Sheet 1.0 Type Library");
  // Below the version come the locale, 0 being neutral, and then the platform.
  EXPECT_EQ(Read(kLibKey + "\\1.0\\0\\win32"), "/opt/lumen/lib/Sheet.so");
  EXPECT_EQ(Read(kLibKey + "\\1.0\\FLAGS"), "0");
  // No help directory was passed, so the directory of the module is used; the later library passes
  // one explicitly.
  EXPECT_EQ(Read(kLibKey + "\\1.0\\HELPDIR"), "/opt/lumen/lib");
  for (const auto& [key, name] : {std::pair{kSheetKey, "_DSheet"}, std::pair{kEventsKey, "_DSheetEvents"}}) {
    EXPECT_EQ(Read(key), name);
    // This is the class id of Automation's type-library marshaler, which finds the library through
    // the TypeLib key and version checked next.
    EXPECT_EQ(Read(key + "\\ProxyStubClsid32"), "{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(Read(key + "\\TypeLib"), "{A1B2C3D4-0000-4000-8000-00000000F001}");
    EXPECT_EQ(Read(key + "\\TypeLib", "Version"), "1.0");
  }
  // Coclasses are registered by their module, not by the type library.
  EXPECT_FALSE(lumen::RegKeyExists(HKEY_CLASSES_ROOT, "Interface\\{A1B2C3D4-0000-4000-8000-00000000F004}"));

  // Versions and locales are written in hexadecimal.
  ComPtr<ITypeLib> later = MakeLibrary(SheetLibrary(10, 11, 0x409));
  ASSERT_EQ(lumen::RegisterTypeLibrary(later.get(), "/opt/lumen/lib/Sheet10.so", "/opt/help"), S_OK);
  // Version 10.11 turns into "a.b", and locale 0x409 into "409" without a prefix.
  EXPECT_EQ(Read(kLibKey + "\\a.b\\409\\win32"), "/opt/lumen/lib/Sheet10.so");
  EXPECT_EQ(Read(kLibKey + "\\a.b\\HELPDIR"), "/opt/help");

  EXPECT_EQ(lumen::RegisterTypeLibrary(nullptr, "/x.so"), E_INVALIDARG);
  EXPECT_EQ(RegisterTypeLib(lib.get(), nullptr, nullptr), E_INVALIDARG);
}

TEST(TypeLibRegistration, UnregisteringTwiceFailsTheSecondTime) {
  ComPtr<ITypeLib> lib = MakeLibrary(SheetLibrary());
  ASSERT_EQ(lumen::RegisterTypeLibrary(lib.get(), "/opt/lumen/lib/Sheet.so"), S_OK);
  // An interface of another library stays.
  ASSERT_TRUE(lumen::RegWriteString(HKEY_CLASSES_ROOT, "Interface\\{0B70E782-0000-4000-8000-000000000001}\\TypeLib",
                                    nullptr, "{0B70E782-0000-4000-8000-0000000000FF}"));
  ASSERT_TRUE(lumen::RegWriteString(HKEY_CLASSES_ROOT, "Interface\\{0B70E782-0000-4000-8000-000000000001}\\TypeLib",
                                    "Version", "1.0"));

  EXPECT_EQ(UnRegisterTypeLib(kLibId, 1, 0, 0, SYS_WIN32), S_OK);
  // The version removed was the only one, so the key of the whole library goes with it.
  EXPECT_FALSE(lumen::RegKeyExists(HKEY_CLASSES_ROOT, kLibKey));
  EXPECT_FALSE(lumen::RegKeyExists(HKEY_CLASSES_ROOT, kSheetKey));
  EXPECT_FALSE(lumen::RegKeyExists(HKEY_CLASSES_ROOT, kEventsKey));
  // Removal goes by the library id stored under each interface, and this one names another
  // library.
  EXPECT_TRUE(lumen::RegKeyExists(HKEY_CLASSES_ROOT, "Interface\\{0B70E782-0000-4000-8000-000000000001}"));

  EXPECT_EQ(UnRegisterTypeLib(kLibId, 1, 0, 0, SYS_WIN32), TYPE_E_REGISTRYACCESS);
  // HRESULT is signed, so the cast is needed to compare it with the familiar hexadecimal form.
  EXPECT_EQ(static_cast<uint32_t>(TYPE_E_REGISTRYACCESS), 0x8002801Cu);
}

TEST(TypeLibRegistration, AnotherLocaleKeepsTheVersionAndItsInterfaces) {
  ComPtr<ITypeLib> neutral = MakeLibrary(SheetLibrary(1, 0, 0));
  ComPtr<ITypeLib> german = MakeLibrary(SheetLibrary(1, 0, 0x407));
  ASSERT_EQ(lumen::RegisterTypeLibrary(neutral.get(), "/lib/neutral.so"), S_OK);
  ASSERT_EQ(lumen::RegisterTypeLibrary(german.get(), "/lib/german.so"), S_OK);
  // Unregistering demands the exact locale: 0x409 must not fall back to the neutral entry, as a
  // path query would, and remove that instead.
  EXPECT_EQ(UnRegisterTypeLib(kLibId, 1, 0, 0x409, SYS_WIN32), TYPE_E_REGISTRYACCESS);
  EXPECT_EQ(UnRegisterTypeLib(kLibId, 1, 0, 0x407, SYS_WIN32), S_OK);
  EXPECT_EQ(Read(kLibKey + "\\1.0\\0\\win32"), "/lib/neutral.so");
  EXPECT_TRUE(lumen::RegKeyExists(HKEY_CLASSES_ROOT, kSheetKey));
}

TEST(TypeLibRegistration, QueryPathPicksVersionAndLocale) {
  ComPtr<ITypeLib> first = MakeLibrary(SheetLibrary(1, 0, 0));
  ComPtr<ITypeLib> newer = MakeLibrary(SheetLibrary(1, 5, 0));
  ComPtr<ITypeLib> english = MakeLibrary(SheetLibrary(1, 5, 0x9));
  ASSERT_EQ(lumen::RegisterTypeLibrary(first.get(), "/lib/v10.so"), S_OK);
  ASSERT_EQ(lumen::RegisterTypeLibrary(newer.get(), "/lib/v15.so"), S_OK);
  ASSERT_EQ(lumen::RegisterTypeLibrary(english.get(), "/lib/v15-en.so"), S_OK);
  // Garbage beside the versions is skipped.
  ASSERT_TRUE(lumen::RegCreatePath(HKEY_CLASSES_ROOT, kLibKey + "\\zz.1\\0"));
  // The minor version has too many digits for a WORD. Cut down to 16 bits it would read as 0xFFFF,
  // beat 5 and make /lib/bad.so win.
  ASSERT_TRUE(lumen::RegWriteString(HKEY_CLASSES_ROOT, kLibKey + "\\1.ffffffffff\\0\\win32", nullptr, "/lib/bad.so"));
  struct Case {
    WORD major, minor;
    LCID lcid;
    HRESULT hr;
    const char* path;
  };
  // The version is settled before the locale. The first row asks for 1.0, which is registered, yet
  // gets 1.5, because the highest minor version not below the requested one wins within the same
  // major version. For the locale, 0x809 & 0x3FF = 9 finds the English entry, while 0x407 reduces
  // to 7, which is not registered, and ends at the neutral one.
  const Case cases[] = {
      {1, 0, 0, S_OK, "/lib/v15.so"},          // the highest compatible minor version
      {1, 5, 0x9, S_OK, "/lib/v15-en.so"},     // the exact locale
      {1, 5, 0x809, S_OK, "/lib/v15-en.so"},   // its primary language (English, 9)
      {1, 5, 0x407, S_OK, "/lib/v15.so"},      // else the neutral locale
      {1, 6, 0, TYPE_E_LIBNOTREGISTERED, ""},  // no minor version that high
      {2, 0, 0, TYPE_E_LIBNOTREGISTERED, ""},  // another major version
  };
  for (const Case& c : cases) {
    BSTR path = nullptr;
    EXPECT_EQ(QueryPathOfRegTypeLib(kLibId, c.major, c.minor, c.lcid, &path), c.hr) << c.minor << " " << c.lcid;
    EXPECT_EQ(Text(path), c.path) << c.minor << " " << c.lcid;
  }
}

TEST(TypeLibRegistration, LoadRegTypeLibFindsTheModulesLibrary) {
  std::u16string module = lumen::Utf8ToUtf16(TYPELIB_FIXTURE_MODULE);
  ComPtr<ITypeLib> direct;
  // Loading by path registers nothing, which the failing lookup by id below confirms.
  ASSERT_EQ(LoadTypeLib(module.c_str(), direct.put()), S_OK);
  ComPtr<ITypeLib> lib;
  EXPECT_EQ(LoadRegTypeLib(typelib_fixture::kLibId, 1, 0, 0, lib.put()), TYPE_E_LIBNOTREGISTERED);

  ASSERT_EQ(lumen::RegisterTypeLibrary(direct.get(), TYPELIB_FIXTURE_MODULE), S_OK);
  ASSERT_EQ(LoadRegTypeLib(typelib_fixture::kLibId, 1, 0, 0x409, lib.put()), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->guid, typelib_fixture::kLibId);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  lib->ReleaseTLibAttr(attr);
  BSTR name = nullptr;
  ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Text(name), typelib_fixture::kName);
  // Registering the library loaded from the module also wrote the key of its interface.
  EXPECT_EQ(Read("Interface\\" + lumen::FormatGuid(typelib_fixture::kInterfaceId)), "IFixture");

  // A path registered for a library whose module is gone, or that has no library, fails to load.
  ASSERT_TRUE(lumen::RegWriteString(HKEY_CLASSES_ROOT, kLibKey + "\\1.0\\0\\win32", nullptr, "/no/such/module.so"));
  // The registry lookup succeeds here and only loading the file fails, so the code differs from
  // the one for an unregistered library.
  EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 0, 0, lib.put()), TYPE_E_CANTLOADLIBRARY);
  // The address of a function yields the path of the module containing it: a file that exists but
  // carries no type library.
  std::u16string plain = lumen::Utf8ToUtf16(lumen::ModulePathOf(reinterpret_cast<const void*>(&lumen::CreateTypeLibrary)));
  EXPECT_EQ(LoadTypeLib(plain.c_str(), lib.put()), TYPE_E_CANTLOADLIBRARY);
  // A module that hands out another library than the one registered under the id.
  ASSERT_TRUE(lumen::RegWriteString(HKEY_CLASSES_ROOT, kLibKey + "\\1.0\\0\\win32", nullptr, TYPELIB_FIXTURE_MODULE));
  // The module loads, but its library has the fixture's id instead of kLibId. The id is compared
  // after loading, and a mismatch is reported as if nothing were registered.
  EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 0, 0, lib.put()), TYPE_E_LIBNOTREGISTERED);
}

}  // namespace
