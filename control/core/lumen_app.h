// The module-wide part of the Lumen control: its identities (class ids, ProgIDs, the type library),
// the application object CLumenApp with the name and profile the control's messages and settings use,
// the resources, and the registration of the control and property page classes.
#pragma once

#include <string>

#include "com/guid.h"
#include "oleauto/type_library.h"
#include "ui/app.h"

namespace lumen::control {

// {E12DC790-3A8E-456B-AFDE-CA8F570E740B}
inline constexpr GUID LIBID_LUMENLib = lumen::MakeGuid("{E12DC790-3A8E-456B-AFDE-CA8F570E740B}");
inline constexpr WORD kTypeLibMajor = 1;
inline constexpr WORD kTypeLibMinor = 0;
// The coclass Lumen.
inline constexpr CLSID CLSID_Lumen = lumen::MakeGuid("{86702DD4-6E0B-4D72-8715-C963F1BA38B3}");
inline constexpr IID DIID__DLumen = lumen::MakeGuid("{58F3ACF0-C55F-4A52-8F8C-309315BF2A73}");
inline constexpr CLSID CLSID_LumenPropPage = lumen::MakeGuid("{AFE4E8B0-E1EC-40B5-BEE2-CB165002DAF6}");
inline constexpr const char* kLumenCtrlProgId = "LUMEN.LumenCtrl.1";
inline constexpr const char* kLumenPropPageProgId = "LUMEN.LumenPropPage.1";
// OLEMISC: activate when visible, set client site first, inside-out, cannot link inside, recompose on
// resize.
inline constexpr DWORD kLumenMiscStatus = 0x20191;

// Resource numbers.
inline constexpr UINT IDS_LUMEN_CONTROL = 1;     // the control's user-type name
inline constexpr UINT IDS_LUMEN_PROPPAGE = 2;    // the property page's type name
inline constexpr UINT IDB_LUMEN_TOOLBOX = 1;     // the toolbox bitmap
inline constexpr UINT IDD_PROPPAGE_LUMEN = 200;  // the property page's dialog
inline constexpr UINT IDS_PROPPAGE_CAPTION = 200;

class CLumenApp : public CWinApp {
 public:
  CLumenApp();
  // The control module's initialisation: application name "ZurerU", registry key "Kelvanto" (so the
  // profile is HKEY_CURRENT_USER\Software\Kelvanto\ZurerU) and the common controls.
  BOOL InitInstance() override;
  int ExitInstance() override;
};

// The module object, made and initialised on first use.
CLumenApp& TheLumenApp();
// Tells the library which module serves the control (the shared library hosts load); its folder holds
// the control's data files. Until then, and for code that made a control without the module, the
// folder of this library counts.
void SetLumenModule(HINSTANCE module);
std::string LumenModuleFolder();
// The file of that module, whose version the control shows.
std::string LumenModulePath();
// The module whose resource table holds the control's strings, dialogs and bitmaps, and a string of it.
HINSTANCE LumenResourceInstance();
std::string LumenResourceString(UINT id);

// The type library LUMENLib: _DLumen from the control's dispatch table, _DLumenEvents and the coclass.
HRESULT CreateLumenTypeLibrary(ITypeLib** lib);

// The class-registration steps of the two class factories, for the module at `module_path`: the
// control (class, ProgID, control keys, then the two component categories, whose failures are not
// reported) and the property page. False when the class keys could not be written or removed.
bool RegisterControlClass(const std::string& module_path);
bool UnregisterControlClass();
bool RegisterPropertyPageClass(const std::string& module_path);
bool UnregisterPropertyPageClass();

// Live controls and property pages, for the module's DllCanUnloadNow.
int LiveLumenObjects();

}  // namespace lumen::control
