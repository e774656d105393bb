#include "com/component_categories.h"

#include <algorithm>
#include <cstdio>

#include "com/activation.h"
#include "com/class_factory.h"
#include "com/registry_value.h"
#include "kernel/unicode.h"

namespace lumen {

namespace {

constexpr const char* kCategoriesKey = "Component Categories";
constexpr const char* kImplementedKey = "Implemented Categories";
constexpr const char* kRequiredKey = "Required Categories";

std::string CategoryKeyOf(REFCATID catid) { return std::string(kCategoriesKey) + "\\" + FormatGuid(catid); }

std::string ClassListKeyOf(REFCLSID clsid, const char* list) { return "CLSID\\" + FormatGuid(clsid) + "\\" + list; }

std::string LocaleValueName(LCID lcid) {
  char name[16];
  std::snprintf(name, sizeof name, "%x", lcid);
  return name;
}

// The description of a record that may lack its NUL: never read past the array.
std::u16string DescriptionOf(const CATEGORYINFO& info) {
  constexpr size_t kCapacity = sizeof info.szDescription / sizeof info.szDescription[0];
  size_t length = 0;
  while (length < kCapacity && info.szDescription[length] != 0) ++length;
  if (length == kCapacity) length = kMaxCategoryDescription;
  return std::u16string(info.szDescription, length);
}

class CategoryManager final : public ComObject<ICatRegister> {
 public:
  HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) override {
    if (count > 0 && !categories) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
      const CATEGORYINFO& info = categories[i];
      if (!RegWriteString(HKEY_CLASSES_ROOT, CategoryKeyOf(info.catid), LocaleValueName(info.lcid).c_str(),
                          Utf16ToUtf8(DescriptionOf(info))))
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
  }

  HRESULT UnRegisterCategories(ULONG count, CATID* catids) override {
    if (count > 0 && !catids) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
      LONG rc = RegRemoveTree(HKEY_CLASSES_ROOT, CategoryKeyOf(catids[i]));
      if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return REGDB_E_WRITEREGDB;
    }
    return S_OK;
  }

  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return AddToList(clsid, kImplementedKey, count, catids);
  }
  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return RemoveFromList(clsid, kImplementedKey, count, catids);
  }
  HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return AddToList(clsid, kRequiredKey, count, catids);
  }
  HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) override {
    return RemoveFromList(clsid, kRequiredKey, count, catids);
  }

 private:
  static HRESULT AddToList(REFCLSID clsid, const char* list, ULONG count, const CATID* catids) {
    if (count > 0 && !catids) return E_POINTER;
    const std::string listKey = ClassListKeyOf(clsid, list);
    for (ULONG i = 0; i < count; ++i)
      if (!RegCreatePath(HKEY_CLASSES_ROOT, listKey + "\\" + FormatGuid(catids[i]))) return REGDB_E_WRITEREGDB;
    return S_OK;
  }

  static HRESULT RemoveFromList(REFCLSID clsid, const char* list, ULONG count, const CATID* catids) {
    if (count > 0 && !catids) return E_POINTER;
    const std::string listKey = ClassListKeyOf(clsid, list);
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < count; ++i) {
      LONG rc = RegRemoveTree(HKEY_CLASSES_ROOT, listKey + "\\" + FormatGuid(catids[i]));
      if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) hr = REGDB_E_WRITEREGDB;
    }
    RegRemoveIfEmpty(HKEY_CLASSES_ROOT, listKey);
    return hr;
  }
};

HRESULT CreateCategoryManager(REFIID riid, void** object) { return CreateComInstance<CategoryManager>(riid, object); }

HRESULT OpenCatRegister(ComPtr<ICatRegister>* manager) {
  return CreateInstance(CLSID_StdComponentCategoriesMgr, CLSCTX_INPROC_SERVER, manager);
}

}  // namespace

HRESULT GetComponentCategoriesManagerClassObject(REFIID riid, void** object) {
  return FunctionClassFactory::GetClassObject(&CreateCategoryManager, riid, object);
}

HRESULT CreateComponentCategory(REFCATID catid, std::string_view description) {
  ComPtr<ICatRegister> manager;
  HRESULT hr = OpenCatRegister(&manager);
  if (FAILED(hr)) return hr;
  CATEGORYINFO info{};
  info.catid = catid;
  info.lcid = kCategoryLocale;
  std::u16string text = Utf8ToUtf16(description);
  size_t length = std::min(text.size(), kMaxCategoryDescription);
  // A cut between the halves of a surrogate pair would leave half a character.
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  text.copy(info.szDescription, length);
  info.szDescription[length] = 0;
  return manager->RegisterCategories(1, &info);
}

HRESULT RegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid) {
  ComPtr<ICatRegister> manager;
  HRESULT hr = OpenCatRegister(&manager);
  if (FAILED(hr)) return hr;
  CATID ids[] = {catid};
  return manager->RegisterClassImplCategories(clsid, 1, ids);
}

HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid) {
  ComPtr<ICatRegister> manager;
  HRESULT hr = OpenCatRegister(&manager);
  if (FAILED(hr)) return hr;
  CATID ids[] = {catid};
  return manager->UnRegisterClassImplCategories(clsid, 1, ids);
}

}  // namespace lumen
