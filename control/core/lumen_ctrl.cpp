#include "control/core/lumen_ctrl.h"

#include <atomic>
#include <mutex>

#include "control/content/document_file.h"
#include "control/content/document_services.h"
#include "control/core/lumen_app.h"
#include "control/core/lumen_prop_page.h"
#include "control/frame/main_frame.h"
#include "control/frame/markup_changed_dlg.h"
#include "control/markup/markup_facade.h"
#include "control/view/markup_damage_prompt.h"
#include "control/view/panorel_doc.h"
#include "oleauto/dispatch_table.h"
#include "oleauto/ole_color.h"
#include "control/frame/tabbed_view.h"
#include "ui/dialog.h"

namespace lumen::control {

namespace {
std::atomic<int> g_live{0};
// The template loads no menu or strings: no resource has this number.
constexpr UINT kTemplateResource = 0x7FFF;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The markup component's element events reach the host through the same notifications as the
// facade's own, whichever control they belong to.
void RouteElementNotifications() {
  static std::once_flag once;
  std::call_once(once, [] {
    DocumentServices services = GetDocumentServices();
    if (services.notify_element) return;
    services.notify_element = [](CControlState* state, ElementNotification kind, int32_t handle) -> int32_t {
      ControlEvents* control = state ? state->Control : nullptr;
      if (!control) return 0;
      switch (kind) {
        case ElementNotification::kNew:
          control->NotifyNewElement(handle);
          return 0;
        case ElementNotification::kDelete:
          control->NotifyDeleteElement(handle);
          return 0;
        case ElementNotification::kChange:
          return control->NotifyChangeElement(handle);
        case ElementNotification::kPick:
          return control->NotifyPickElement(handle);
      }
      return 0;
    };
    SetDocumentServices(std::move(services));
  });
}
}  // namespace

StrippedFileUrl StripFileUrl(std::string_view value, bool decode_spaces) {
  StrippedFileUrl result;
  if (StartsWith(value, "file:///")) {
    value.remove_prefix(8);
    result.was_file_url = true;
  } else if (StartsWith(value, "file://")) {
    value.remove_prefix(7);
    result.was_file_url = true;
  }
  result.text.assign(value);
  if (result.was_file_url && decode_spaces) {
    std::string decoded;
    for (size_t i = 0; i < result.text.size(); ++i) {
      if (result.text.compare(i, 3, "%20") == 0) {
        decoded += ' ';
        i += 2;
      } else {
        decoded += result.text[i];
      }
    }
    result.text = std::move(decoded);
  }
  return result;
}

COLORREF TranslateHostColor(uint32_t color) {
  COLORREF rgb = 0;
  if (FAILED(OleTranslateColor(color, nullptr, &rgb))) {
    lumen::ThrowDispatchError(E_INVALIDARG, "The value is no colour.");
  }
  return rgb;
}

CLumenCtrl::CLumenCtrl() : CActiveXDocControl(CLSID_Lumen, DIID__DLumenEvents) {
  ++g_live;
  TheLumenApp();
  SetConnectionPoint(&EventPoint());
  SetInitialSize(200, 200);
  AddDocTemplate(new CActiveXDocTemplate(kTemplateResource, RUNTIME_CLASS(CPanorelDoc), RUNTIME_CLASS(CMainFrame),
                                         RUNTIME_CLASS(CTabbedView)));
  InstallStateServices();
  RouteElementNotifications();
}

void CLumenCtrl::InstallStateServices() {
  State.Services.ask_save_markups = [this](CControlState* state, const std::string& name) {
    CMarkupChangedDlg question(Frame());
    question.State = state;
    question.m_strFileName = name;
    return question.DoModal() == IDOK;
  };
  State.Services.save_markups = [this](CControlState*) { MarkupSave(); };
  State.Services.document_name = [](CDocumentFile* document) { return document->TabName; };
  State.Services.document_path = [](CDocumentFile* document) { return document->Path; };
  State.Services.load_page_markups = [](CDocumentFile* document) { document->LoadPageMarkups(); };
  State.Services.tell_markup_damage = [this](CControlState* state) { TellDamagedMarkupFiles(m_hWnd, state); };
  State.Services.load_xml_configuration = [this](CControlState*) { LoadXmlConfiguration(); };
}

CLumenCtrl::~CLumenCtrl() {
  // Events fired while the window goes still reach the hosts; after that nobody may fire through us.
  if (m_hWnd) DestroyWindow();
  SetConnectionPoint(nullptr);
  --g_live;
}

int CLumenCtrl::LiveCount() { return g_live.load(); }

int LiveLumenObjects() { return CLumenCtrl::LiveCount() + CLumenPropPage::LiveCount(); }

const lumen::DispatchTable<CLumenCtrl>& CLumenCtrl::GetDispatchTable() {
  // The DISPIDs are a contract with hosts and never change; every member of _DLumen joins this table.
  using C = CLumenCtrl;
  static const lumen::DispatchTable<CLumenCtrl> table("_DLumen", "Lumen", {
      lumen::Property("UploadUrl", 1, &CLumenCtrl::GetUploadUrl, &CLumenCtrl::SetUploadUrl),
      lumen::Property("SelectGUI", 4, &CLumenCtrl::GetSelectGUI, &CLumenCtrl::SetSelectGUI),
      lumen::Property("MarkupLayer", 18, &C::GetMarkupLayer, &C::SetMarkupLayer),
      lumen::Property("MarkupWidth", 19, &C::GetMarkupWidth, &C::SetMarkupWidth),
      lumen::Property("MarkupColor", 20, &C::GetMarkupColor, &C::SetMarkupColor),
      lumen::Property("MarkupLayers", 21, &C::GetMarkupLayers, &C::SetMarkupLayers),
      lumen::ReadOnly("MarkupUsers", 22, &C::GetMarkupUsers),
      lumen::ReadOnly("MarkupCanUndo", 23, &C::GetMarkupCanUndo),
      lumen::ReadOnly("MarkupChanged", 24, &C::GetMarkupChanged),
      lumen::Property("MarkupUnit", 25, &C::GetMarkupUnit, &C::SetMarkupUnit),
      lumen::Property("MarkupFileType", 27, &C::GetMarkupFileType, &C::SetMarkupFileType),
      lumen::Property("MarkupFileExtension", 28, &C::GetMarkupFileExtension, &C::SetMarkupFileExtension),
      lumen::Property("MarkupFolderPath", 29, &C::GetMarkupFolderPath, &C::SetMarkupFolderPath),
      lumen::Property("MarkupFolderType", 30, &C::GetMarkupFolderType, &C::SetMarkupFolderType),
      lumen::Property("Signature", 31, &C::GetSignature, &C::SetSignature),
      lumen::Property("AdministratorMode", 73, &C::GetAdministratorMode, &C::SetAdministratorMode),
      lumen::Property("MarkupLayerChange", 74, &C::GetMarkupLayerChange, &C::SetMarkupLayerChange),
      lumen::Property("MarkupColorChange", 75, &C::GetMarkupColorChange, &C::SetMarkupColorChange),
      lumen::Property("MarkupUserDelete", 76, &C::GetMarkupUserDelete, &C::SetMarkupUserDelete),
      lumen::ReadOnly("MarkupElementHandle", 92, &C::GetMarkupElementHandle),
      lumen::ReadOnly("MarkupExportFormats", 97, &C::GetMarkupExportFormats),
      lumen::Property("MarkupXmlData", 105, &C::GetMarkupXmlData, &C::SetMarkupXmlData),
      lumen::Method("MarkupUndo", 154, &C::MarkupUndo),
      lumen::Method("MarkupDefineLayer", 155, &C::MarkupDefineLayer, {"Layer", "Name", "CanToggleOnOff"}),
      lumen::Method("MarkupDeleteUser", 156, &C::MarkupDeleteUser, {"UserName"}),
      lumen::Method("MarkupRefresh", 164, &C::MarkupRefresh),
      lumen::Method("MarkupSave", 165, &C::MarkupSave),
      lumen::Method("MarkupLayerDialog", 166, &C::MarkupLayerDialog),
      lumen::Method("MarkupUserDialog", 167, &C::MarkupUserDialog),
      lumen::Method("MarkupPreferences", 168, &C::MarkupPreferences),
      lumen::Method("MarkupDeleteElement", 170, &C::MarkupDeleteElement, {"Handle"}),
      lumen::Method("MarkupPushElement", 171, &C::MarkupPushElement, {"Handle", "Back"}),
      lumen::Method("MarkupExport", 175, &C::MarkupExport, {"FileName", "Format"}),
      lumen::Method("MarkupAttachCaption", 176, &C::MarkupAttachCaption, {"Handle", "Caption"}),
      lumen::Method("MarkupSaveXML", 186, &C::MarkupSaveXML, {"FileName"}),
      lumen::Method("MarkupCreateElementFromXML", 187, &C::MarkupCreateElementFromXML, {"XML"}),
      lumen::Method("MarkupSelectElement", 203, &C::MarkupSelectElement, {"Handle"}),
      lumen::ReadOnly("MarkupElements", 205, &C::GetMarkupElements, {"UserIndex"}),
      lumen::Property("MarkupLayerState", 206, &C::GetMarkupLayerState, &C::SetMarkupLayerState, {"Layer"}),
      lumen::Property("MarkupLayerName", 207, &C::GetMarkupLayerName, &C::SetMarkupLayerName, {"Layer"}),
      lumen::Property("MarkupUserState", 208, &C::GetMarkupUserState, &C::SetMarkupUserState, {"UserIndex"}),
      lumen::ReadOnly("MarkupUserName", 209, &C::GetMarkupUserName, {"UserIndex"}),
      lumen::ReadOnly("MarkupUserFile", 210, &C::GetMarkupUserFile, {"UserIndex"}),
      lumen::ReadOnly("MarkupUserDate", 211, &C::GetMarkupUserDate, {"UserIndex"}),
      lumen::Property("MarkupElementColor", 224, &C::GetMarkupElementColor, &C::SetMarkupElementColor, {"Handle"}),
      lumen::ReadOnly("MarkupElementLength", 225, &C::GetMarkupElementLength, {"Handle"}),
      lumen::ReadOnly("MarkupElementArea", 226, &C::GetMarkupElementArea, {"Handle"}),
      lumen::ReadOnly("MarkupElementHandleIndex", 227, &C::GetMarkupElementHandleIndex, {"User", "Index"}),
      lumen::ReadOnly("MarkupElementText", 228, &C::GetMarkupElementText, {"Handle"}),
      lumen::Property("MarkupElementLayer", 230, &C::GetMarkupElementLayer, &C::SetMarkupElementLayer, {"Handle"}),
      lumen::Property("MarkupElementWidth", 231, &C::GetMarkupElementWidth, &C::SetMarkupElementWidth, {"Handle"}),
      lumen::Property("MarkupElementMarker", 232, &C::GetMarkupElementMarker, &C::SetMarkupElementMarker, {"Handle"}),
      lumen::Property("MarkupElementStyle", 233, &C::GetMarkupElementSubType, &C::SetMarkupElementSubType, {"Handle"}),
      lumen::Property("MarkupElementRotation", 234, &C::GetMarkupElementRotation, &C::SetMarkupElementRotation,
                      {"Handle"}),
      lumen::ReadOnly("MarkupElementType", 235, &C::GetMarkupElementType, {"Handle"}),
      lumen::Property("MarkupElementAlternative", 236, &C::GetMarkupElementAlternative,
                      &C::SetMarkupElementAlternative, {"Handle"}),
      lumen::ReadOnly("MarkupExportFormatName", 237, &C::GetMarkupExportFormatName, {"Index"}),
      lumen::Property("MarkupElementFontName", 238, &C::GetMarkupElementFontName, &C::SetMarkupElementFontName,
                      {"Handle"}),
      lumen::Property("MarkupElementFontHeight", 239, &C::GetMarkupElementFontHeight,
                      &C::SetMarkupElementFontHeight, {"Handle"}),
      lumen::Property("MarkupElementFontWeight", 240, &C::GetMarkupElementFontWeight,
                      &C::SetMarkupElementFontWeight, {"Handle"}),
      lumen::Property("MarkupElementFontItalic", 241, &C::GetMarkupElementFontItalic,
                      &C::SetMarkupElementFontItalic, {"Handle"}),
      lumen::Property("MarkupElementFontUnderline", 242, &C::GetMarkupElementFontUnderline,
                      &C::SetMarkupElementFontUnderline, {"Handle"}),
      lumen::Property("MarkupElementFontCharset", 243, &C::GetMarkupElementFontCharset,
                      &C::SetMarkupElementFontCharset, {"Handle"}),
      lumen::Property("MarkupElementFontPitch", 244, &C::GetMarkupElementFontPitch, &C::SetMarkupElementFontPitch,
                      {"Handle"}),
      lumen::Property("MarkupFontName", 245, &C::GetMarkupFontName, &C::SetMarkupFontName, {"FontType"}),
      lumen::Property("MarkupFontHeight", 246, &C::GetMarkupFontHeight, &C::SetMarkupFontHeight, {"FontType"}),
      lumen::Property("MarkupFontWeight", 247, &C::GetMarkupFontWeight, &C::SetMarkupFontWeight, {"FontType"}),
      lumen::Property("MarkupFontItalic", 248, &C::GetMarkupFontItalic, &C::SetMarkupFontItalic, {"FontType"}),
      lumen::Property("MarkupFontUnderline", 249, &C::GetMarkupFontUnderline, &C::SetMarkupFontUnderline,
                      {"FontType"}),
      lumen::Property("MarkupFontCharset", 250, &C::GetMarkupFontCharset, &C::SetMarkupFontCharset, {"FontType"}),
      lumen::Property("MarkupFontPitch", 251, &C::GetMarkupFontPitch, &C::SetMarkupFontPitch, {"FontType"}),
      lumen::Property("MarkupElementSubType", 254, &C::GetMarkupElementSubType, &C::SetMarkupElementSubType,
                      {"Handle"}),
      lumen::ReadOnly("MarkupElementXmlData", 255, &C::GetMarkupElementXmlData, {"Handle"}),
      lumen::ReadOnly("MarkupElementX1", 256, &C::GetMarkupElementX1, {"Handle"}),
      lumen::ReadOnly("MarkupElementY1", 257, &C::GetMarkupElementY1, {"Handle"}),
      lumen::ReadOnly("MarkupElementX2", 258, &C::GetMarkupElementX2, {"Handle"}),
      lumen::ReadOnly("MarkupElementY2", 259, &C::GetMarkupElementY2, {"Handle"}),
      lumen::Property("MarkupElementCustomData", 260, &C::GetMarkupElementCustomData,
                      &C::SetMarkupElementCustomData, {"Handle"}),
      // User interface, server and engine settings.
      lumen::Property("ShowUploadMessage", 12, &C::GetShowUploadMessage, &C::SetShowUploadMessage),
      lumen::Property("OemMode", 13, &C::GetOemMode, &C::SetOemMode),
      lumen::Property("StatusBar", 15, &C::GetStatusBar, &C::SetStatusBar),
      lumen::Property("EnableContextMenu", 101, &C::GetEnableContextMenu, &C::SetEnableContextMenu),
      lumen::Property("AllowUpload", 103, &C::GetAllowUpload, &C::SetAllowUpload),
      lumen::Property("UseLocalCopy", 109, &C::GetUseLocalCopy, &C::SetUseLocalCopy),
      lumen::ReadOnly("ServerBusy", 110, &C::GetServerBusy),
      lumen::Property("FileTabs", 112, &C::GetFileTabs, &C::SetFileTabs),
      lumen::Property("DeleteUpload", 119, &C::GetDeleteUpload, &C::SetDeleteUpload),
      lumen::Property("AlwaysFireUrlEvent", 120, &C::GetAlwaysFireUrlEvent, &C::SetAlwaysFireUrlEvent),
      lumen::Property("CollabSessions", 122, &C::GetCollabSessions, &C::SetCollabSessions),
      lumen::Property("Filters", 131, &C::GetFilters, &C::SetFilters),
      lumen::Method("HideButton", 152, &C::HideButton, {"ID"}),
      lumen::Method("IsButtonVisible", 153, &C::IsButtonVisible, {"ID"}),
      lumen::Method("SetFilterStringValue", 179, &C::SetFilterStringValue, {"Setting", "Data"}),
      lumen::Method("SetFilterLongValue", 180, &C::SetFilterLongValue, {"Setting", "Data"}),
      lumen::Method("FileInfoDialog", 181, &C::FileInfoDialog),
      lumen::Method("OverlayDialog", 188, &C::OverlayDialog),
      lumen::Method("SaveAsDialog", 189, &C::SaveAsDialog),
      lumen::Method("FileOpenDialog", 190, &C::FileOpenDialog),
      lumen::Method("FilterInfoDialog", 191, &C::FilterInfoDialog),
      lumen::Method("OptionsDialog", 197, &C::OptionsDialog),
      lumen::Method("AboutDialog", 199, &C::AboutDialog),
      lumen::Method("AddCustomToolbar", 200, &C::AddCustomToolbar, {"szName", "lPlacement"}),
      lumen::Method("AddCustomToolbarButton", 201, &C::AddCustomToolbarButton,
                    {"ToolbarID", "Tooltip", "BitmapFileName", "ButtonID"}),
      lumen::Method("SetupLocalEngine", 202, &C::SetupLocalEngine),
      lumen::Property("ShowCommandBar", 253, &C::GetShowCommandBar, &C::SetShowCommandBar, {"CommandBarType"}),
      lumen::ReadOnly("SpecifiedServerBusy", 266, &C::GetSpecifiedServerBusy, {"ServerUrl"}),
      lumen::Property("ShowPane", 267, &C::GetShowPane, &C::SetShowPane, {"PaneID"}),
      lumen::Property("FilterEnable", 268, &C::GetFilterEnable, &C::SetFilterEnable, {"FilterName"}),
      lumen::Property("FilterExtension", 269, &C::GetFilterExtension, &C::SetFilterExtension, {"FilterName"}),
      lumen::Property("FilterPriority", 270, &C::GetFilterPriority, &C::SetFilterPriority, {"FilterName"}),
      lumen::ReadOnly("FilterNameIx", 271, &C::GetFilterNameIx, {"Index"}),
      lumen::ReadOnly("FilterFormatIx", 272, &C::GetFilterFormatIx, {"Index"}),
      lumen::Method("AboutBox", DISPID_ABOUTBOX, &C::AboutBox),
      // Sources, open documents and control-wide values.
      lumen::Property("Source", 2, &C::GetSource, &C::SetSource),
      lumen::Property("SingleDocumentMode", 5, &C::GetSingleDocumentMode, &C::SetSingleDocumentMode),
      lumen::Property("LocalSource", 6, &C::GetLocalSource, &C::SetLocalSource),
      lumen::Property("ISAPIURL", 7, &C::GetIsapiUrl, &C::SetIsapiUrl),
      lumen::Property("TextFileUrl", 8, &C::GetTextFileUrl, &C::SetTextFileUrl),
      lumen::Property("StartupImageURL", 9, &C::GetStartupImageUrl, &C::SetStartupImageUrl),
      lumen::ReadOnly("LoadedFiles", 16, &C::GetLoadedFiles),
      lumen::ReadOnly("Version", 17, &C::GetVersion),
      lumen::ReadOnly("RecentFiles", 79, &C::GetRecentFiles),
      lumen::Property("ActiveFile", 104, &C::GetActiveFile, &C::SetActiveFile),
      lumen::ReadOnly("LocalMode", 113, &C::GetLocalMode),
      lumen::ReadOnly("GetDocumentPtr", 114, &C::GetDocumentPtr),
      lumen::ReadOnly("GetDocumentPtrVB", 127, &C::GetDocumentPtr),
      lumen::ReadOnly("LastError", 150, &C::GetLastError),
      lumen::Method("FileCloseActive", 183, &C::FileCloseActive),
      lumen::Method("FileClose", 184, &C::FileClose, {"Name"}),
      lumen::Method("FileCloseIndex", 185, &C::FileCloseIndex, {"Index"}),
      lumen::Method("CreateOverlay", 192, &C::CreateOverlay, {"Compare"}),
      lumen::Method("CompareFiles", 193, &C::CompareFiles, {"FileOne", "FileTwo"}),
      lumen::ReadOnly("LoadedFileName", 222, &C::GetLoadedFileName, {"Index"}),
      lumen::ReadOnly("RecentFileName", 223, &C::GetRecentFileName, {"Index"}),
      // Document, page, layer, text and entity members.
      lumen::ReadOnly("FileType", 32, &C::GetFileType),
      lumen::ReadOnly("FilterName", 33, &C::GetFilterName),
      lumen::ReadOnly("FileSize", 34, &C::GetFileSize),
      lumen::ReadOnly("Layouts", 35, &C::GetLayouts),
      lumen::Property("ActiveLayout", 36, &C::GetActiveLayout, &C::SetActiveLayout),
      lumen::ReadOnly("FileLayers", 37, &C::GetFileLayers),
      lumen::Property("ActivePage", 38, &C::GetActivePage, &C::SetActivePage),
      lumen::ReadOnly("DocWidth", 39, &C::GetDocWidth),
      lumen::ReadOnly("DocHeight", 40, &C::GetDocHeight),
      lumen::ReadOnly("DocDepth", 41, &C::GetDocDepth),
      lumen::ReadOnly("OriginalDocWidth", 42, &C::GetOriginalDocWidth),
      lumen::ReadOnly("OriginalDocHeight", 43, &C::GetOriginalDocHeight),
      lumen::ReadOnly("OriginalDocDepth", 44, &C::GetOriginalDocDepth),
      lumen::ReadOnly("SearchAble", 45, &C::GetSearchAble),
      lumen::ReadOnly("DocDPI", 46, &C::GetDocDPI),
      lumen::ReadOnly("DocOriginalScale", 47, &C::GetDocOriginalScale),
      lumen::ReadOnly("DocOriginalTransX", 48, &C::GetDocOriginalTransX),
      lumen::ReadOnly("DocOriginalTransY", 49, &C::GetDocOriginalTransY),
      lumen::ReadOnly("DocOriginalTransZ", 50, &C::GetDocOriginalTransZ),
      lumen::ReadOnly("DocCompression", 51, &C::GetDocCompression),
      lumen::ReadOnly("NextEntity", 106, &C::GetNextEntity),
      lumen::ReadOnly("MediaBoxX1", 138, &C::GetMediaBoxX1),
      lumen::ReadOnly("MediaBoxY1", 139, &C::GetMediaBoxY1),
      lumen::ReadOnly("MediaBoxZ1", 140, &C::GetMediaBoxZ1),
      lumen::ReadOnly("MediaBoxX2", 141, &C::GetMediaBoxX2),
      lumen::ReadOnly("MediaBoxY2", 142, &C::GetMediaBoxY2),
      lumen::ReadOnly("MediaBoxZ2", 143, &C::GetMediaBoxZ2),
      lumen::Method("TextExtract", 159, &C::TextExtract, {"Page"}),
      lumen::Method("SearchText", 194, &C::SearchText, {"sText", "lPage", "bMatchCase", "bMatchWord"}),
      lumen::Method("SearchNext", 195, &C::SearchNext),
      lumen::Method("FileLayerRestore", 198, &C::FileLayerRestore),
      lumen::ReadOnly("LayoutName", 212, &C::GetLayoutName, {"Index"}),
      lumen::ReadOnly("LayoutPages", 213, &C::GetLayoutPages, {"Index"}),
      lumen::ReadOnly("FileLayerName", 214, &C::GetFileLayerName, {"Index"}),
      lumen::ReadOnly("FileLayerColor", 215, &C::GetFileLayerColor, {"Index"}),
      lumen::Property("FileLayerState", 216, &C::GetFileLayerState, &C::SetFileLayerState, {"Index"}),
      lumen::ReadOnly("PageName", 221, &C::GetPageName, {"Index"}),
      lumen::ReadOnly("FirstEntityByLayer", 261, &C::GetFirstEntityByLayer, {"EntityMask", "LayerName"}),
      lumen::ReadOnly("EntityArea", 262, &C::GetEntityArea, {"Position"}),
      lumen::ReadOnly("EntityHandle", 263, &C::GetEntityHandle, {"Position"}),
      lumen::ReadOnly("EntityPerimeter", 264, &C::GetEntityPerimeter, {"Position"}),
      lumen::ReadOnly("TextInsideEntity", 265, &C::GetTextInsideEntity, {"Position", "LayerName"}),
      // View, zoom, coordinates, 3D and measurement members.
      lumen::Property("Monochrome", 14, &C::GetMonochrome, &C::SetMonochrome),
      lumen::Property("BackgroundColor", 52, &C::GetBackgroundColor, &C::SetBackgroundColor),
      lumen::Property("KeepVectorColors", 53, &C::GetKeepVectorColors, &C::SetKeepVectorColors),
      lumen::Property("Rotation", 54, &C::GetRotation, &C::SetRotation),
      lumen::Property("FillPolygons", 55, &C::GetFillPolygons, &C::SetFillPolygons),
      lumen::Property("HalftoneImages", 56, &C::GetHalftoneImages, &C::SetHalftoneImages),
      lumen::Property("BirdseyeEnable", 77, &C::GetBirdseyeEnable, &C::SetBirdseyeEnable),
      lumen::Property("MagnifierEnable", 78, &C::GetMagnifierEnable, &C::SetMagnifierEnable),
      lumen::Property("RasterScaleType", 80, &C::GetRasterScaleType, &C::SetRasterScaleType),
      lumen::Property("Calibration", 81, &C::GetCalibration, &C::SetCalibration),
      lumen::Property("CustomUnitName", 82, &C::GetCustomUnitName, &C::SetCustomUnitName),
      lumen::Property("CustomUnitScale", 83, &C::GetCustomUnitScale, &C::SetCustomUnitScale),
      lumen::Property("MeasureResolution", 84, &C::GetMeasureResolution, &C::SetMeasureResolution),
      lumen::Property("MeasureType", 85, &C::GetMeasureType, &C::SetMeasureType),
      lumen::Property("MeasurePrecision", 86, &C::GetMeasurePrecision, &C::SetMeasurePrecision),
      lumen::Property("MeasureUseFileDPI", 87, &C::GetMeasureUseFileDPI, &C::SetMeasureUseFileDPI),
      lumen::Property("ShowAxis", 88, &C::GetShowAxis, &C::SetShowAxis),
      lumen::Property("WireFrame", 89, &C::GetWireFrame, &C::SetWireFrame),
      lumen::Property("HiddenLineRemoval", 90, &C::GetHiddenLineRemoval, &C::SetHiddenLineRemoval),
      lumen::Property("Projection", 91, &C::GetProjection, &C::SetProjection),
      lumen::Property("ZoomInLimit", 107, &C::GetZoomInLimit, &C::SetZoomInLimit),
      lumen::Property("ZoomOutLimit", 108, &C::GetZoomOutLimit, &C::SetZoomOutLimit),
      lumen::Property("MarkupEnable", 121, &C::GetMarkupEnable, &C::SetMarkupEnable),
      lumen::Property("FlipX", 129, &C::GetFlipX, &C::SetFlipX),
      lumen::Property("FlipY", 130, &C::GetFlipY, &C::SetFlipY),
      lumen::Property("ZoomScale", 133, &C::GetZoomScale, &C::SetZoomScale),
      lumen::ReadOnly("DisplayAreaWorldX1", 134, &C::GetDisplayAreaWorldX1),
      lumen::ReadOnly("DisplayAreaWorldY1", 135, &C::GetDisplayAreaWorldY1),
      lumen::ReadOnly("DisplayAreaWorldX2", 136, &C::GetDisplayAreaWorldX2),
      lumen::ReadOnly("DisplayAreaWorldY2", 137, &C::GetDisplayAreaWorldY2),
      lumen::Property("MarkupClipPreview", 144, &C::GetMarkupClipPreview, &C::SetMarkupClipPreview),
      lumen::Property("CropAreaX1", 145, &C::GetCropAreaX1, &C::SetCropAreaX1),
      lumen::Property("CropAreaY1", 146, &C::GetCropAreaY1, &C::SetCropAreaY1),
      lumen::Property("CropAreaX2", 147, &C::GetCropAreaX2, &C::SetCropAreaX2),
      lumen::Property("CropAreaY2", 148, &C::GetCropAreaY2, &C::SetCropAreaY2),
      lumen::Property("UseCropArea", 149, &C::GetUseCropArea, &C::SetUseCropArea),
      lumen::Method("Zoom", 151, &C::Zoom, {"ZoomType"}),
      lumen::Method("ScreenToWorld", 157, &C::ScreenToWorld, {"X", "Y"}),
      lumen::Method("WorldToScreen", 158, &C::WorldToScreen, {"X", "Y"}),
      lumen::Method("ZoomToNativeCoordinates", 160, &C::ZoomToNativeCoordinates, {"X1", "Y1", "X2", "Y2"}),
      lumen::Method("ZoomToCoordinates", 161, &C::ZoomToCoordinates, {"X1", "Y1", "X2", "Y2"}),
      lumen::Method("WorldToOriginal", 169, &C::WorldToOriginal, {"X", "Y", "Precision", "Unit"}),
      lumen::Method("SetUserScale", 174, &C::SetUserScale, {"Multiplier", "Divisor"}),
      lumen::Method("SetMouseActionType", 182, &C::SetMouseActionType, {"MainType", "SubType", "Alternative"}),
      lumen::Method("Redraw", 196, &C::Redraw),
      lumen::ReadOnly("ScreenToWorldX", 277, &C::GetScreenToWorldX, {"X", "Y"}),
      lumen::ReadOnly("ScreenToWorldY", 278, &C::GetScreenToWorldY, {"X", "Y"}),
      // XML start-up configuration.
      lumen::Property("XmlUrl", 3, &C::GetXmlUrl, &C::SetXmlUrl),
      // Print settings, printing, pen table and preview image.
      lumen::Property("PrintMonochrome", 57, &C::GetPrintMonochrome, &C::SetPrintMonochrome),
      lumen::Property("PrintCopies", 58, &C::GetPrintCopies, &C::SetPrintCopies),
      lumen::Property("PrintMonochromeColor", 59, &C::GetPrintMonochromeColor, &C::SetPrintMonochromeColor),
      lumen::Property("PrintTopMargin", 60, &C::GetPrintTopMargin, &C::SetPrintTopMargin),
      lumen::Property("PrintBottomMargin", 61, &C::GetPrintBottomMargin, &C::SetPrintBottomMargin),
      lumen::Property("PrintLeftMargin", 62, &C::GetPrintLeftMargin, &C::SetPrintLeftMargin),
      lumen::Property("PrintRightMargin", 63, &C::GetPrintRightMargin, &C::SetPrintRightMargin),
      lumen::Property("WatermarkText", 64, &C::GetWatermarkText, &C::SetWatermarkText),
      lumen::Property("WatermarkEnable", 65, &C::GetWatermarkEnable, &C::SetWatermarkEnable),
      lumen::Property("WatermarkOnTop", 66, &C::GetWatermarkOnTop, &C::SetWatermarkOnTop),
      lumen::Property("WatermarkOrientation", 67, &C::GetWatermarkOrientation, &C::SetWatermarkOrientation),
      lumen::Property("WatermarkColor", 68, &C::GetWatermarkColor, &C::SetWatermarkColor),
      lumen::Property("WatermarkVerticalPosition", 69, &C::GetWatermarkVerticalPosition,
                      &C::SetWatermarkVerticalPosition),
      lumen::ReadOnly("PenTablePens", 70, &C::GetPenTablePens),
      lumen::Property("PenTableScaled", 71, &C::GetPenTableScaled, &C::SetPenTableScaled),
      lumen::Property("PenTableEnable", 72, &C::GetPenTableEnable, &C::SetPenTableEnable),
      lumen::Property("PrintCenter", 96, &C::GetPrintCenter, &C::SetPrintCenter),
      lumen::Property("HeaderEnable", 115, &C::GetHeaderEnable, &C::SetHeaderEnable),
      lumen::Property("HeaderText", 116, &C::GetHeaderText, &C::SetHeaderText),
      lumen::Property("FooterEnable", 117, &C::GetFooterEnable, &C::SetFooterEnable),
      lumen::Property("FooterText", 118, &C::GetFooterText, &C::SetFooterText),
      lumen::Property("PrintPortion", 123, &C::GetPrintPortion, &C::SetPrintPortion),
      lumen::Property("PrintScaleType", 124, &C::GetPrintScaleType, &C::SetPrintScaleType),
      lumen::Property("PrintScaleTo", 125, &C::GetPrintScaleTo, &C::SetPrintScaleTo),
      lumen::Property("PrintScaleFrom", 126, &C::GetPrintScaleFrom, &C::SetPrintScaleFrom),
      lumen::Property("PenTableUnit", 128, &C::GetPenTableUnit, &C::SetPenTableUnit),
      lumen::Method("SetPenInfo", 162, &C::SetPenInfo, {"Index", "Style", "Width", "Color"}),
      lumen::Method("PenTableRestore", 163, &C::PenTableRestore),
      lumen::Method("PrintDocument", 172, &C::PrintDocument),
      lumen::Method("PrintLocalDocument", 204, &C::PrintLocalDocument, {"LocalFileName"}),
      lumen::Property("PenWidth", 217, &C::GetPenWidth, &C::SetPenWidth, {"Index"}),
      lumen::Property("PenStyle", 218, &C::GetPenStyle, &C::SetPenStyle, {"Index"}),
      lumen::Property("PenColor", 219, &C::GetPenColor, &C::SetPenColor, {"Index"}),
      lumen::ReadOnly("PenNumber", 220, &C::GetPenNumber, {"Index"}),
      lumen::ReadOnly("SavePreviewPNG", 273, &C::SavePreviewPNG, {"Width", "Height"}),
      // Printers.
      lumen::ReadOnly("InstalledPrinters", 93, &C::GetInstalledPrinters),
      lumen::ReadOnly("PrinterName", 229, &C::GetPrinterName, {"Index"}),
      lumen::ReadOnly("DefaultPrinterName", 102, &C::GetDefaultPrinterName),
      lumen::Method("SelectPrinter", 173, &C::SelectPrinter, {"PrinterName"}),
      lumen::Property("PrintOrientation", 94, &C::GetPrintOrientation, &C::SetPrintOrientation),
      lumen::Property("PrintPaperSize", 95, &C::GetPrintPaperSize, &C::SetPrintPaperSize),
      lumen::Method("SetPaperSizeMM", 177, &C::SetPaperSizeMM, {"PaperWidth", "PaperHeight"}),
      lumen::Method("SetPaperSizeInch", 178, &C::SetPaperSizeInch, {"PaperWidth", "PaperHeight"}),
      lumen::ReadOnly("PaperSizes", 132, &C::GetPaperSizes),
      lumen::ReadOnly("PaperWidth", 274, &C::GetPaperWidth, {"PaperIndex"}),
      lumen::ReadOnly("PaperHeight", 275, &C::GetPaperHeight, {"PaperIndex"}),
      lumen::ReadOnly("GetPaperName", 276, &C::GetPaperName, {"PaperIndex"}),
      lumen::ReadOnly("PaperBins", 98, &C::GetPaperBins),
      lumen::ReadOnly("PaperBinName", 252, &C::GetPaperBinName, {"Index"}),
      lumen::Property("ActivePaperBin", 99, &C::GetActivePaperBin, &C::SetActivePaperBin),
      lumen::Property("PagesToPrint", 100, &C::GetPagesToPrint, &C::SetPagesToPrint),
  });
  return table;
}

std::string CLumenCtrl::GetUploadUrl() { return upload_url_; }

void CLumenCtrl::SetUploadUrl(std::string url) {
  upload_url_ = std::move(url);
  SetModifiedFlag();
}

void CLumenCtrl::OnInitialize() { FireInitialize(); }
void CLumenCtrl::OnSetupComplete() { FireSetupComplete(); }

void CLumenCtrl::ExchangeStrings(CPropExchange* px) {
  const bool loading = px->IsLoading();
  std::string text;

  text = loading ? std::string() : persisted_.src;
  if (PX_String(px, "SRC", text) && loading) {
    persisted_.src = text;
    if (!text.empty()) {
      StrippedFileUrl source = StripFileUrl(text, true);
      if (source.was_file_url) State.SourceIsFileUrl = 1;
      State.SourceUrl = State.SourceText = source.text;
    }
  }

  text = loading ? std::string() : persisted_.local_src;
  if (PX_String(px, "LocalSRC", text) && loading) {
    persisted_.local_src = text;
    if (!text.empty()) {
      // Read after SRC, so it wins; it always names a local file.
      State.SourceIsFileUrl = 1;
      State.SourceUrl = State.SourceText = StripFileUrl(text, false).text;
    }
  }

  if (loading) {
    text.clear();
  } else {
    // The container's own form, unless the location changed since it was read.
    text = StripFileUrl(persisted_.xml_url, false).text == State.XmlUrl ? persisted_.xml_url : State.XmlUrl;
  }
  if (PX_String(px, "XmlUrl", text) && loading) {
    persisted_.xml_url = text;
    if (!text.empty()) {
      StrippedFileUrl xml = StripFileUrl(text, false);
      State.SourceIsFileUrl = xml.was_file_url ? 1 : 0;
      State.XmlUrl = xml.text;
    }
  }
}

void CLumenCtrl::DoPropExchange(CPropExchange* px) {
  COleControl::DoPropExchange(px);  // the version (1.0) and the extent
  const bool loading = px->IsLoading();

  ExchangeStrings(px);

  // Saving writes what the control holds now; loading and resetting start from empty texts, so a
  // property the container lacks changes nothing.
  std::string isapi = loading ? std::string() : State.IsapiUrl;
  std::string upload = loading ? std::string() : upload_url_;
  std::string text_file;
  if (!loading) {
    const bool default_file = persisted_.text_file_url.empty() &&
                              State.TextFileUrl == State.ModuleFolder() + kTranslationFileName;
    text_file = default_file ? std::string() : State.TextFileUrl;
  }
  PX_String(px, "ISAPIURL", isapi);
  PX_String(px, "UploadUrl", upload);
  if (PX_String(px, "TextFileUrl", text_file) && loading) persisted_.text_file_url = text_file;
  PX_String(px, "StartupImageURL", State.StartupImageUrl);
  PX_Long(px, "ShowUploadMessage", State.ShowUploadMessage);
  PX_Long(px, "AllowUpload", State.AllowUpload);
  PX_Long(px, "ZoomLimit", State.ZoomInLimit);
  PX_Long(px, "ZoomInLimit", State.ZoomInLimit);
  PX_Long(px, "ZoomOutLimit", State.ZoomOutLimit);

  LONG oem = loading ? 0 : State.OemMode;
  if (PX_Long(px, "OemMode", oem) && loading) State.OemMode = oem;

  PX_String(px, "DsDomain", State.DsDomain);

  std::string folder = loading || State.FolderType != 2 ? std::string() : State.Folder;
  if (PX_String(px, "MarkupFolder", folder) && loading && !folder.empty()) {
    // The markup engine's folder field holds 259 bytes; a longer folder is refused whole rather than
    // cut into another folder.
    if (folder.size() < CMarkupContext::kFolderBytes) {
      State.Folder = folder;
      State.FolderType = 2;
      if (State.Facade) {
        State.Facade->SetMarkupFolder(folder);
        State.Facade->SetFolderType(2);
      }
    }
  }

  // Saving leaves the control as it was.
  if (!loading) return;

  if (!upload.empty()) State.UploadUrl = upload;
  if (!isapi.empty()) State.IsapiUrl = isapi;
  if (!text_file.empty()) State.TextFileUrl = text_file;
  if (!State.TextFileUrl.empty()) {
    if (State.LoadTranslation()) {
      if (Frame() && State.Frame) Frame()->TranslateUI();
    } else {
      ::MessageBoxA(::GetActiveWindow(), "The required translation file is missing!",
                  TheLumenApp().m_pszAppName.c_str(), MB_OK);
    }
  }
  upload_url_ = State.UploadUrl;
}

void CLumenCtrl::OnProperties() {
  lumen::ComPtr<CLumenPropPage> page = lumen::MakeComObject<CLumenPropPage>();
  CPropertySheet sheet(LumenResourceString(IDS_LUMEN_CONTROL).c_str(), this);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(page.get());
  sheet.DoModal();
}

HRESULT CLumenCtrl::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  lumen::ComPtr<ITypeLib> lib;
  HRESULT hr = CreateLumenTypeLibrary(lib.put());
  if (FAILED(hr)) return hr;
  return lib->GetTypeInfoOfGuid(CLSID_Lumen, info);
}

}  // namespace lumen::control
