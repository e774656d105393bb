// Component categories: ICatRegister of the standard component categories manager, which keeps the
// categories under HKCR\Component Categories and the categories of each class under its CLSID key;
// and the three helpers a server's registration calls.
#pragma once

#include <string_view>

#include "com/unknown.h"

struct CATEGORYINFO {
  CATID catid;
  LCID lcid;
  OLECHAR szDescription[128];
};

// Methods in their slot order. Count and array go together: a null array with a non-zero count is
// E_POINTER.
struct ICatRegister : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0002E012-0000-0000-C000-000000000046}");
  // Writes Component Categories\{catid}, value "<lcid in hex>" = description (at most 127 characters
  // are read from a description that lacks its NUL).
  virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) = 0;
  // Removes the category keys; categories that are not registered are no error.
  virtual HRESULT UnRegisterCategories(ULONG count, CATID* catids) = 0;
  // CLSID\{clsid}\Implemented Categories\{catid}; removing the last one removes the list key too.
  virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  // CLSID\{clsid}\Required Categories\{catid}.
  virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;
  virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* catids) = 0;

 protected:
  ~ICatRegister() = default;
};

inline constexpr IID IID_ICatRegister = ICatRegister::kIid;
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = lumen::MakeGuid("{0002E005-0000-0000-C000-000000000046}");
// "Controls that are safely scriptable" and "Controls safely initializable from persistent data".
inline constexpr CATID CATID_SafeForScripting = lumen::MakeGuid("{7DD95801-9882-11CF-9FA9-00AA006C42C4}");
inline constexpr CATID CATID_SafeForInitializing = lumen::MakeGuid("{7DD95802-9882-11CF-9FA9-00AA006C42C4}");

namespace lumen {

// Locale under which servers register their category descriptions (English, United States).
inline constexpr LCID kCategoryLocale = 0x409;
// Characters of a category description; a longer one is cut.
inline constexpr size_t kMaxCategoryDescription = 127;

// The class object of the standard component categories manager (built into the COM library).
HRESULT GetComponentCategoriesManagerClassObject(REFIID riid, void** object);

// Creates the manager, registers one category with locale 0x409 and the description cut to 127
// characters, and releases the manager; the HRESULT of the creation when that fails.
HRESULT CreateComponentCategory(REFCATID catid, std::string_view description);
// The class as implementing one category, and the reverse.
HRESULT RegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid);
HRESULT UnRegisterCLSIDInCategory(REFCLSID clsid, REFCATID catid);

}  // namespace lumen
