#include "control/core/lumen_app.h"

#include <atomic>

#include "com/component_categories.h"
#include "com/server_module.h"
#include "control/core/control_events.h"
#include "control/core/lumen_ctrl.h"
#include "kernel/module.h"
#include "ui/resources.h"

extern const unsigned char lumen_toolbox_bmp[];
extern const size_t lumen_toolbox_bmp_size;

namespace lumen::control {

namespace {

using lumen::ui::DialogTemplate;
using lumen::ui::LText;

const lumen::ui::ResourceTable kResources{
    .strings = {{IDS_LUMEN_CONTROL, "Lumen Control"},
                {IDS_LUMEN_PROPPAGE, "Lumen Property Page"},
                {IDS_PROPPAGE_CAPTION, "General"}},
    .dialogs = {{IDD_PROPPAGE_LUMEN,
                 DialogTemplate("", 0, 0, 250, 62,
                                {LText("The viewer control is set up through its persisted properties "
                                       "(SRC, LocalSRC, ISAPIURL, TextFileUrl, ...) and its automation "
                                       "interface.",
                                       IDC_STATIC, 7, 25, 236, 24)},
                                WS_CHILD | DS_SETFONT)}},
    .bitmaps = {{IDB_LUMEN_TOOLBOX, lumen_toolbox_bmp, lumen_toolbox_bmp_size}},
};
LUMEN_REGISTER_RESOURCES(kResources);

std::atomic<HINSTANCE> g_module{nullptr};

std::string FileOf(HINSTANCE module) {
  char path[4096] = {};
  DWORD length = GetModuleFileNameA(module, path, sizeof(path));
  if (length == 0 || length >= sizeof(path)) return {};
  return std::string(path, length);
}

std::string FolderOf(HINSTANCE module) {
  std::string folder = FileOf(module);
  size_t slash = folder.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

HINSTANCE ControlModule() {
  HINSTANCE module = g_module.load();
  return module ? module : lumen::ModuleHandleOf(reinterpret_cast<const void*>(&LumenModuleFolder));
}

// Both classes are registered with the apartment threading model.
lumen::ServerClass ControlClass() {
  static const std::string description = LumenResourceString(IDS_LUMEN_CONTROL);
  lumen::ServerClass entry;
  entry.clsid = CLSID_Lumen;
  entry.progId = kLumenCtrlProgId;
  entry.description = description.c_str();
  entry.threadingModel = lumen::kThreadingApartment;
  entry.typeLib = LIBID_LUMENLib;
  entry.version = "1.0";
  entry.control = true;
  entry.insertable = true;
  entry.miscStatus = kLumenMiscStatus;
  entry.toolboxBitmap = IDB_LUMEN_TOOLBOX;
  return entry;
}

lumen::ServerClass PageClass() {
  static const std::string description = LumenResourceString(IDS_LUMEN_PROPPAGE);
  lumen::ServerClass entry;
  entry.clsid = CLSID_LumenPropPage;
  entry.description = description.c_str();
  entry.threadingModel = lumen::kThreadingApartment;
  return entry;
}

lumen::DispatchParamInfo In(const char* name, VARTYPE vt) { return {name, vt}; }

// _DLumenEvents: the control's own events by position, then the stock events.
lumen::InterfaceDescription EventInterface() {
  using lumen::EventMember;
  const VARTYPE kStr = VT_BSTR, kStrRef = VT_BSTR | VT_BYREF, kLong = VT_I4, kLongRef = VT_I4 | VT_BYREF;
  const VARTYPE kShort = VT_I2, kShortRef = VT_I2 | VT_BYREF;
  const std::vector<lumen::DispatchParamInfo> print = {In("lDC", kLong), In("lLayout", kLong), In("lPage", kLong),
                                                       In("lWidth", kLong), In("lHeight", kLong)};
  const std::vector<lumen::DispatchParamInfo> mouse = {In("Button", kShort), In("Shift", kShort), In("X", kLong),
                                                       In("Y", kLong)};
  lumen::InterfaceDescription events;
  events.iid = DIID__DLumenEvents;
  events.name = "_DLumenEvents";
  events.help = "Event interface for Lumen Control";
  events.members = {
      EventMember("OpenUrl", kEventOpenUrl, {In("pszURL", kStr)}),
      EventMember("SetupComplete", kEventSetupComplete),
      EventMember("FileActivate", kEventFileActivate, {In("FileName", kStr)}),
      EventMember("FileClose", kEventFileClose, {In("FileName", kStr), In("OK", kLongRef)}),
      EventMember("FileOpen", kEventFileOpen, {In("FileName", kStr), In("OK", kLongRef)}),
      EventMember("PickElement", kEventPickElement, {In("Handle", kLong)}),
      EventMember("Progress", kEventProgress, {In("Percent", kLong), In("Abort", kLongRef)}),
      EventMember("RedlineFileOpen", kEventRedlineFileOpen,
                  {In("FileName", kStr), In("RedName", kStrRef), In("OK", kLongRef)}),
      EventMember("RedlineFileSave", kEventRedlineFileSave,
                  {In("sFileName", kStr), In("psRedName", kStrRef), In("bOK", kLongRef)}),
      EventMember("RedlineFileSaved", kEventRedlineFileSaved, {In("sFileName", kStr)}),
      EventMember("NewElement", kEventNewElement, {In("Handle", kLong)}),
      EventMember("DeleteElement", kEventDeleteElement, {In("Handle", kLong)}),
      EventMember("ChangeElement", kEventChangeElement, {In("Handle", kLong)}),
      EventMember("CustomButtonPushed", kEventCustomButtonPushed, {In("lButtonID", kLong)}),
      EventMember("ReferenceFile", kEventReferenceFile, {In("Name", kStrRef), In("Action", kLongRef)}),
      EventMember("FontFile", kEventFontFile, {In("Name", kStrRef), In("Action", kLongRef)}),
      EventMember("BeforePrint", kEventBeforePrint, print),
      EventMember("AfterPrint", kEventAfterPrint, print),
      EventMember("Initialize", kEventInitialize),
      EventMember("LoadComplete", kEventLoadComplete, {In("FileName", kStr), In("Page", kLong)}),
      EventMember("Click", kEventClick),
      EventMember("DblClick", kEventDblClick),
      EventMember("KeyDown", kEventKeyDown, {In("KeyCode", kShortRef), In("Shift", kShort)}),
      EventMember("KeyPress", kEventKeyPress, {In("KeyAscii", kShortRef)}),
      EventMember("KeyUp", kEventKeyUp, {In("KeyCode", kShortRef), In("Shift", kShort)}),
      EventMember("MouseDown", kEventMouseDown, mouse),
      EventMember("MouseMove", kEventMouseMove, mouse),
      EventMember("MouseUp", kEventMouseUp, mouse),
      EventMember("ReadyStateChange", kEventReadyStateChange),
  };
  return events;
}

}  // namespace

CLumenApp::CLumenApp() = default;

BOOL CLumenApp::InitInstance() {
  BOOL result = CWinApp::InitInstance();
  if (result) {
    m_pszAppName = "ZurerU";
    SetRegistryKey("Kelvanto");
    InitCommonControls();
  }
  return result;
}

int CLumenApp::ExitInstance() { return CWinApp::ExitInstance(); }

CLumenApp& TheLumenApp() {
  // A static of this library, so that the application object's module is this library.
  static CLumenApp app;
  static const bool initialised = app.InitInstance() != FALSE;
  (void)initialised;
  return app;
}

void SetLumenModule(HINSTANCE module) { g_module = module; }

std::string LumenModuleFolder() { return FolderOf(ControlModule()); }
std::string LumenModulePath() { return FileOf(ControlModule()); }

HINSTANCE LumenResourceInstance() { return lumen::ModuleHandleOf(&kResources); }

std::string LumenResourceString(UINT id) {
  return lumen::ui::LoadResourceString(LumenResourceInstance(), id).value_or(std::string());
}

HRESULT CreateLumenTypeLibrary(ITypeLib** lib) {
  if (!lib) return E_POINTER;
  lumen::TypeLibraryDescription library;
  library.libid = LIBID_LUMENLib;
  library.major = kTypeLibMajor;
  library.minor = kTypeLibMinor;
  library.lcid = 0;
  library.name = "LUMENLib";
  library.help = "Lumen ActiveX Control module";
  library.flags = LIBFLAG_FCONTROL;
  library.interfaces.push_back(lumen::DescribeInterface(DIID__DLumen, CLumenCtrl::GetDispatchTable()));
  library.interfaces.back().name = "_DLumen";
  library.interfaces.back().help = "Dispatch interface for Lumen Control";
  library.interfaces.push_back(EventInterface());
  lumen::CoClassDescription coclass;
  coclass.clsid = CLSID_Lumen;
  coclass.name = "Lumen";
  coclass.help = "Lumen Control";
  coclass.flags = TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL;
  coclass.interfaces = {{DIID__DLumen, IMPLTYPEFLAG_FDEFAULT},
                        {DIID__DLumenEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
  library.coclasses.push_back(coclass);
  return lumen::CreateTypeLibrary(library, lib);
}

bool RegisterControlClass(const std::string& module_path) {
  const lumen::ServerClass entry = ControlClass();
  bool ok = lumen::RegisterClassKeys(entry, module_path);
  if (SUCCEEDED(lumen::CreateComponentCategory(CATID_SafeForScripting, "Controls that are safely scriptable")))
    lumen::RegisterCLSIDInCategory(CLSID_Lumen, CATID_SafeForScripting);
  if (SUCCEEDED(lumen::CreateComponentCategory(CATID_SafeForInitializing,
                                               "Controls safely initializable from persistent data")))
    lumen::RegisterCLSIDInCategory(CLSID_Lumen, CATID_SafeForInitializing);
  return ok;
}

bool UnregisterControlClass() {
  lumen::UnRegisterCLSIDInCategory(CLSID_Lumen, CATID_SafeForInitializing);
  lumen::UnRegisterCLSIDInCategory(CLSID_Lumen, CATID_SafeForScripting);
  return lumen::UnregisterClassKeys(ControlClass());
}

bool RegisterPropertyPageClass(const std::string& module_path) {
  return lumen::RegisterClassKeys(PageClass(), module_path);
}

bool UnregisterPropertyPageClass() { return lumen::UnregisterClassKeys(PageClass()); }

}  // namespace lumen::control
