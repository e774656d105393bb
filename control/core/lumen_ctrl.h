// CLumenCtrl, the viewer control: the object hosts create as "LUMEN.LumenCtrl.1". It serves the
// automation interface _DLumen from one dispatch table, fires _DLumenEvents, and reads its persisted
// properties into the control state.
#pragma once

#include <functional>
#include <string>

#include "control/core/active_x_doc_control.h"
#include "control/core/control_events.h"

class CDocumentFile;

namespace lumen::control {

class CMarkupFacade;
class CPanorelView;
struct MarkupElementProperties;
struct MarkupElementFont;
struct MarkupUserInfo;

// The markup units of the MarkupUnit property.
enum enumMarkupUnits : int32_t { DispUnits = 0, DocUnits = 1 };
// The fonts of the MarkupFont... properties.
enum enumFontTypes : int32_t { TextFont = 0, MeasureFont = 1, AllFonts = 65536 };

class CLumenCtrl : public CActiveXDocControl, public ControlEvents {
 public:
  CLumenCtrl();
  ~CLumenCtrl() override;

  // The members of _DLumen, by DISPID.
  static const lumen::DispatchTable<CLumenCtrl>& GetDispatchTable();

  void DoPropExchange(CPropExchange* px) override;
  void OnInitialize() override;
  void OnSetupComplete() override;
  // The standard properties verb: the control's property page in a modal sheet.
  void OnProperties() override;
  HRESULT GetClassInfo(ITypeInfo** info) override;

  // _DLumen members.
  std::string GetUploadUrl();
  void SetUploadUrl(std::string url);

  // --- Markup members: settings of new elements ---
  int32_t GetMarkupLayer();
  void SetMarkupLayer(int32_t layer);
  int32_t GetMarkupWidth();
  void SetMarkupWidth(int32_t width);
  uint32_t GetMarkupColor();
  void SetMarkupColor(uint32_t color);
  int32_t GetMarkupUnit();
  void SetMarkupUnit(int32_t unit);
  // --- Markup layers ---
  int32_t GetMarkupLayers();
  // At most 1000 layers; a negative count is refused and changes nothing.
  void SetMarkupLayers(int32_t count);
  int32_t MarkupDefineLayer(int32_t layer, std::string name, int32_t can_toggle);
  int32_t GetMarkupLayerState(int32_t layer);
  void SetMarkupLayerState(int32_t layer, int32_t state);
  std::string GetMarkupLayerName(int32_t layer);
  void SetMarkupLayerName(int32_t layer, std::string name);
  // --- Users of the active markup document ---
  int32_t GetMarkupUsers();
  int32_t GetMarkupElements(int32_t user);
  int32_t GetMarkupUserState(int32_t user);
  void SetMarkupUserState(int32_t user, int32_t visible);
  std::string GetMarkupUserName(int32_t user);
  std::string GetMarkupUserFile(int32_t user);
  std::string GetMarkupUserDate(int32_t user);
  int32_t MarkupDeleteUser(std::string name);
  // --- Rights ---
  int32_t GetAdministratorMode();
  void SetAdministratorMode(int32_t on);
  int32_t GetMarkupLayerChange();
  void SetMarkupLayerChange(int32_t on);
  int32_t GetMarkupColorChange();
  void SetMarkupColorChange(int32_t on);
  int32_t GetMarkupUserDelete();
  void SetMarkupUserDelete(int32_t on);
  // --- Markup files ---
  int32_t GetMarkupFileType();
  void SetMarkupFileType(int32_t type);
  std::string GetMarkupFileExtension();
  void SetMarkupFileExtension(std::string extension);
  std::string GetMarkupFolderPath();
  void SetMarkupFolderPath(std::string folder);
  int32_t GetMarkupFolderType();
  void SetMarkupFolderType(int32_t type);
  // --- Document-wide operations ---
  int32_t GetMarkupCanUndo();
  int32_t GetMarkupChanged();
  int32_t GetMarkupElementHandle();
  std::string GetMarkupXmlData();
  void SetMarkupXmlData(std::string xml);
  int32_t MarkupUndo();
  int32_t MarkupRefresh();
  // 0 when saved (or the host refused the save in its RedlineFileSave answer), E_FAIL when the save
  // failed; RedlineFileSaved follows only a save that worked.
  int32_t MarkupSave();
  int32_t MarkupLayerDialog();
  int32_t MarkupUserDialog();
  int32_t MarkupPreferences();
  int32_t MarkupSaveXML(std::string file_name);
  // 0 when the element was made, E_FAIL when it was not.
  int32_t MarkupCreateElementFromXML(std::string xml);
  int32_t GetMarkupExportFormats();
  std::string GetMarkupExportFormatName(int32_t index);
  int32_t MarkupExport(std::string file_name, std::string format);
  // --- Elements by handle ---
  int32_t GetMarkupElementType(int32_t handle);
  int32_t GetMarkupElementSubType(int32_t handle);
  void SetMarkupElementSubType(int32_t handle, int32_t subtype);
  int32_t GetMarkupElementAlternative(int32_t handle);
  void SetMarkupElementAlternative(int32_t handle, int32_t alternative);
  int32_t GetMarkupElementMarker(int32_t handle);
  void SetMarkupElementMarker(int32_t handle, int32_t marker);
  uint32_t GetMarkupElementColor(int32_t handle);
  void SetMarkupElementColor(int32_t handle, uint32_t color);
  int32_t GetMarkupElementLayer(int32_t handle);
  void SetMarkupElementLayer(int32_t handle, int32_t layer);
  double GetMarkupElementWidth(int32_t handle);
  void SetMarkupElementWidth(int32_t handle, double width);
  int32_t GetMarkupElementRotation(int32_t handle);
  void SetMarkupElementRotation(int32_t handle, int32_t rotation);
  double GetMarkupElementLength(int32_t handle);
  double GetMarkupElementArea(int32_t handle);
  int32_t GetMarkupElementHandleIndex(int32_t user, int32_t index);
  std::string GetMarkupElementText(int32_t handle);
  std::string GetMarkupElementXmlData(int32_t handle);
  int32_t GetMarkupElementX1(int32_t handle);
  int32_t GetMarkupElementY1(int32_t handle);
  int32_t GetMarkupElementX2(int32_t handle);
  int32_t GetMarkupElementY2(int32_t handle);
  std::string GetMarkupElementCustomData(int32_t handle);
  void SetMarkupElementCustomData(int32_t handle, std::string data);
  int32_t MarkupDeleteElement(int32_t handle);
  int32_t MarkupPushElement(int32_t handle, int32_t back);
  int32_t MarkupAttachCaption(int32_t handle, std::string caption);
  int32_t MarkupSelectElement(int32_t handle);
  // --- Element fonts ---
  std::string GetMarkupElementFontName(int32_t handle);
  void SetMarkupElementFontName(int32_t handle, std::string face);
  int32_t GetMarkupElementFontHeight(int32_t handle);
  void SetMarkupElementFontHeight(int32_t handle, int32_t value);
  int32_t GetMarkupElementFontWeight(int32_t handle);
  void SetMarkupElementFontWeight(int32_t handle, int32_t value);
  int32_t GetMarkupElementFontItalic(int32_t handle);
  void SetMarkupElementFontItalic(int32_t handle, int32_t value);
  int32_t GetMarkupElementFontUnderline(int32_t handle);
  void SetMarkupElementFontUnderline(int32_t handle, int32_t value);
  int32_t GetMarkupElementFontCharset(int32_t handle);
  void SetMarkupElementFontCharset(int32_t handle, int32_t value);
  int32_t GetMarkupElementFontPitch(int32_t handle);
  void SetMarkupElementFontPitch(int32_t handle, int32_t value);
  // --- Default markup fonts ---
  std::string GetMarkupFontName(int32_t font_type);
  void SetMarkupFontName(int32_t font_type, std::string face);
  int32_t GetMarkupFontHeight(int32_t font_type);
  void SetMarkupFontHeight(int32_t font_type, int32_t value);
  int32_t GetMarkupFontWeight(int32_t font_type);
  void SetMarkupFontWeight(int32_t font_type, int32_t value);
  int32_t GetMarkupFontItalic(int32_t font_type);
  void SetMarkupFontItalic(int32_t font_type, int32_t value);
  int32_t GetMarkupFontUnderline(int32_t font_type);
  void SetMarkupFontUnderline(int32_t font_type, int32_t value);
  int32_t GetMarkupFontCharset(int32_t font_type);
  void SetMarkupFontCharset(int32_t font_type, int32_t value);
  int32_t GetMarkupFontPitch(int32_t font_type);
  void SetMarkupFontPitch(int32_t font_type, int32_t value);
  // --- User interface ---
  int32_t GetSelectGUI();
  void SetSelectGUI(int32_t theme);
  std::string GetSignature();
  void SetSignature(std::string name);

  // --- Sources, open documents and control-wide values (lumen_ctrl_documents.cpp) ---
  std::string GetSource();
  // Opens the path (not a local file, not added to the recent files); the host may refuse.
  void SetSource(std::string path);
  std::string GetLocalSource();
  void SetLocalSource(std::string path);
  int32_t GetSingleDocumentMode();
  void SetSingleDocumentMode(int32_t on);
  std::string GetIsapiUrl();
  void SetIsapiUrl(std::string url);
  std::string GetTextFileUrl();
  void SetTextFileUrl(std::string url);
  std::string GetStartupImageUrl();
  void SetStartupImageUrl(std::string url);
  std::string GetVersion();
  int32_t GetLocalMode();
  int32_t GetLastError();
  int32_t GetLoadedFiles();
  std::string GetLoadedFileName(int32_t index);
  int32_t GetActiveFile();
  void SetActiveFile(int32_t index);
  int32_t FileCloseActive();
  int32_t FileClose(std::string name);
  // -1 closes every open document.
  int32_t FileCloseIndex(int32_t index);
  // An overlay window of the first open document with the others over it (compare mode when asked).
  int32_t CreateOverlay(int32_t compare);
  // Opens both files and lays the second over the first in compare mode.
  int32_t CompareFiles(std::string first, std::string second);
  int32_t GetRecentFiles();
  std::string GetRecentFileName(int32_t index);
  // The active engine document's IDispatch in local mode, else null.
  lumen::ComPtr<IDispatch> GetDocumentPtr();
  // --- end of sources and open documents ---

  // --- XML start-up configuration (lumen_ctrl_xml.cpp) ---
  std::string GetXmlUrl();
  // Stores the location, loads the configuration and marks the control modified.
  void SetXmlUrl(std::string url);
  // Reads the configuration named by XmlUrl into the state (layers, rights, lists).
  void ReadXmlConfiguration();
  // Reads the configuration and, when it is active, opens its document and overlays, each waited
  // for until its first page is complete. Stops silently at the first step that fails.
  void LoadXmlConfiguration();
  // --- end of XML start-up configuration ---

  // --- User interface, server and engine settings (lumen_ctrl_interface_members.cpp) ---
  int32_t GetStatusBar();
  void SetStatusBar(int32_t show);
  // Get is always 0; a put toggles the bar whatever value it writes.
  int32_t GetShowCommandBar(int32_t bar);
  void SetShowCommandBar(int32_t bar, int32_t value);
  int32_t GetShowPane(int32_t pane);
  // The value 0 closes the pane; any other value does nothing.
  void SetShowPane(int32_t pane, int32_t value);
  int32_t HideButton(int32_t id);
  int32_t IsButtonVisible(int32_t id);
  int32_t GetFileTabs();
  void SetFileTabs(int32_t on);
  int32_t GetEnableContextMenu();
  void SetEnableContextMenu(int32_t on);
  int32_t AddCustomToolbar(std::string name, int32_t placement);
  int32_t AddCustomToolbarButton(int32_t toolbar, std::string tooltip, std::string bitmap_file, int32_t button_id);
  int32_t FileInfoDialog();
  int32_t OverlayDialog();
  int32_t SaveAsDialog();
  int32_t FileOpenDialog();
  int32_t FilterInfoDialog();
  int32_t OptionsDialog();
  int32_t AboutDialog();
  void AboutBox();
  int32_t GetShowUploadMessage();
  void SetShowUploadMessage(int32_t on);
  int32_t GetAllowUpload();
  void SetAllowUpload(int32_t on);
  int32_t GetDeleteUpload();
  void SetDeleteUpload(int32_t on);
  int32_t GetUseLocalCopy();
  void SetUseLocalCopy(int32_t on);
  int32_t GetAlwaysFireUrlEvent();
  void SetAlwaysFireUrlEvent(int32_t on);
  int32_t GetOemMode();
  void SetOemMode(int32_t on);
  int32_t GetServerBusy();
  int32_t GetSpecifiedServerBusy(std::string url);
  int32_t GetCollabSessions();
  void SetCollabSessions(int32_t ignored);
  int32_t GetFilters();
  void SetFilters(int32_t ignored);
  std::string GetFilterNameIx(int32_t index);
  std::string GetFilterFormatIx(int32_t index);
  int32_t GetFilterEnable(std::string filter);
  void SetFilterEnable(std::string filter, int32_t on);
  std::string GetFilterExtension(std::string filter);
  void SetFilterExtension(std::string filter, std::string patterns);
  int32_t GetFilterPriority(std::string filter);
  void SetFilterPriority(std::string filter, int32_t priority);
  // The load settings component's own HRESULT; 0 before the engine exists.
  int32_t SetFilterStringValue(int32_t setting, std::string data);
  int32_t SetFilterLongValue(int32_t setting, int32_t data);
  // Sets the engine up: 1 when it exists afterwards, 0 while the control may not create it yet.
  int32_t SetupLocalEngine();
  // --- end of user interface, server and engine settings ---

  // --- Document, page, layer, text and entity members (lumen_ctrl_document_members.cpp) ---
  int32_t GetFileType();
  std::string GetFilterName();
  double GetFileSize();
  double GetDocWidth();
  double GetDocHeight();
  double GetDocDepth();
  double GetOriginalDocWidth();
  double GetOriginalDocHeight();
  double GetOriginalDocDepth();
  int32_t GetSearchAble();
  int32_t GetDocDPI();
  double GetDocOriginalScale();
  double GetDocOriginalTransX();
  double GetDocOriginalTransY();
  double GetDocOriginalTransZ();
  std::string GetDocCompression();
  double GetMediaBoxX1();
  double GetMediaBoxY1();
  double GetMediaBoxZ1();
  double GetMediaBoxX2();
  double GetMediaBoxY2();
  double GetMediaBoxZ2();
  int32_t GetLayouts();
  int32_t GetActiveLayout();
  void SetActiveLayout(int32_t index);
  std::string GetLayoutName(int32_t index);
  int32_t GetLayoutPages(int32_t index);
  int32_t GetActivePage();
  void SetActivePage(int32_t page);
  std::string GetPageName(int32_t index);
  int32_t GetFileLayers();
  std::string GetFileLayerName(int32_t index);
  uint32_t GetFileLayerColor(int32_t index);
  int32_t GetFileLayerState(int32_t index);
  // Not redrawn: the host calls Redraw once it has set every layer it wants.
  void SetFileLayerState(int32_t index, int32_t on);
  int32_t FileLayerRestore();
  std::string TextExtract(int32_t page);
  int32_t SearchText(std::string text, int32_t page, int32_t match_case, int32_t match_word);
  int32_t SearchNext();
  int32_t GetFirstEntityByLayer(int32_t mask, std::string layer);
  int32_t GetNextEntity();
  double GetEntityArea(int32_t position);
  BSTR GetEntityHandle(int32_t position);
  double GetEntityPerimeter(int32_t position);
  BSTR GetTextInsideEntity(int32_t position, std::string layer);
  // --- end of document, page, layer, text and entity members ---

  // --- View, zoom, coordinates, 3D and measurement members (lumen_ctrl_view_members.cpp) ---
  int32_t Zoom(int32_t zoom_type);
  double GetZoomScale();
  void SetZoomScale(double zoom);
  int32_t ZoomToNativeCoordinates(double x1, double y1, double x2, double y2);
  int32_t ZoomToCoordinates(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int32_t GetZoomInLimit();
  void SetZoomInLimit(int32_t limit);
  int32_t GetZoomOutLimit();
  void SetZoomOutLimit(int32_t limit);
  int32_t ScreenToWorld(int32_t* x, int32_t* y);
  int32_t WorldToScreen(int32_t* x, int32_t* y);
  int32_t GetScreenToWorldX(int32_t x, int32_t y);
  int32_t GetScreenToWorldY(int32_t x, int32_t y);
  int32_t GetDisplayAreaWorldX1();
  int32_t GetDisplayAreaWorldY1();
  int32_t GetDisplayAreaWorldX2();
  int32_t GetDisplayAreaWorldY2();
  int32_t WorldToOriginal(double* x, double* y, int32_t* precision, BSTR* unit);
  int32_t GetRotation();
  void SetRotation(int32_t rotation);
  int32_t GetFlipX();
  // Inverts the mirror flag whatever is written.
  void SetFlipX(int32_t ignored);
  int32_t GetFlipY();
  void SetFlipY(int32_t ignored);
  uint32_t GetBackgroundColor();
  void SetBackgroundColor(uint32_t color);
  int32_t GetKeepVectorColors();
  void SetKeepVectorColors(int32_t keep);
  int32_t GetMonochrome();
  void SetMonochrome(int32_t on);
  int32_t GetFillPolygons();
  void SetFillPolygons(int32_t on);
  int32_t GetHalftoneImages();
  void SetHalftoneImages(int32_t on);
  int32_t GetRasterScaleType();
  void SetRasterScaleType(int32_t type);
  int32_t Redraw();
  int32_t GetShowAxis();
  void SetShowAxis(int32_t on);
  int32_t GetWireFrame();
  void SetWireFrame(int32_t on);
  int32_t GetHiddenLineRemoval();
  void SetHiddenLineRemoval(int32_t on);
  int32_t GetProjection();
  void SetProjection(int32_t projection);
  int32_t GetCropAreaX1();
  void SetCropAreaX1(int32_t value);
  int32_t GetCropAreaY1();
  void SetCropAreaY1(int32_t value);
  int32_t GetCropAreaX2();
  void SetCropAreaX2(int32_t value);
  int32_t GetCropAreaY2();
  void SetCropAreaY2(int32_t value);
  int32_t GetUseCropArea();
  void SetUseCropArea(int32_t on);
  int32_t GetMarkupClipPreview();
  void SetMarkupClipPreview(int32_t on);
  int32_t GetMarkupEnable();
  void SetMarkupEnable(int32_t on);
  int32_t GetBirdseyeEnable();
  void SetBirdseyeEnable(int32_t on);
  int32_t GetMagnifierEnable();
  void SetMagnifierEnable(int32_t on);
  int32_t SetMouseActionType(int32_t main_type, int32_t sub_type, int32_t alternative);
  double GetCalibration();
  void SetCalibration(double units_per_mm);
  std::string GetCustomUnitName();
  void SetCustomUnitName(std::string name);
  double GetCustomUnitScale();
  void SetCustomUnitScale(double mm_per_unit);
  double GetMeasureResolution();
  void SetMeasureResolution(double units_per_mm);
  int32_t GetMeasureType();
  void SetMeasureType(int32_t type);
  int32_t GetMeasurePrecision();
  void SetMeasurePrecision(int32_t precision);
  int32_t GetMeasureUseFileDPI();
  void SetMeasureUseFileDPI(int32_t on);
  // A divisor of 0 is refused and changes nothing.
  int32_t SetUserScale(int32_t multiplier, int32_t divisor);
  // --- end of view, zoom, coordinates, 3D and measurement members ---

  // --- Print settings, printing, pen table and preview image (lumen_ctrl_print_members.cpp) ---
  int32_t GetPrintMonochrome();
  void SetPrintMonochrome(int32_t on);
  int32_t GetPrintCopies();
  void SetPrintCopies(int32_t copies);
  uint32_t GetPrintMonochromeColor();
  void SetPrintMonochromeColor(uint32_t color);
  double GetPrintTopMargin();
  void SetPrintTopMargin(double margin);
  double GetPrintBottomMargin();
  void SetPrintBottomMargin(double margin);
  double GetPrintLeftMargin();
  void SetPrintLeftMargin(double margin);
  double GetPrintRightMargin();
  void SetPrintRightMargin(double margin);
  int32_t GetPrintPortion();
  // 0 to 3; any other value is ignored and leaves the control unmodified.
  void SetPrintPortion(int32_t portion);
  int32_t GetPrintScaleType();
  void SetPrintScaleType(int32_t type);
  double GetPrintScaleTo();
  void SetPrintScaleTo(double to);
  double GetPrintScaleFrom();
  void SetPrintScaleFrom(double from);
  int32_t GetPrintCenter();
  void SetPrintCenter(int32_t on);
  int32_t GetHeaderEnable();
  void SetHeaderEnable(int32_t on);
  std::string GetHeaderText();
  void SetHeaderText(std::string text);
  int32_t GetFooterEnable();
  void SetFooterEnable(int32_t on);
  std::string GetFooterText();
  void SetFooterText(std::string text);
  std::string GetWatermarkText();
  void SetWatermarkText(std::string text);
  int32_t GetWatermarkEnable();
  void SetWatermarkEnable(int32_t on);
  int32_t GetWatermarkOnTop();
  void SetWatermarkOnTop(int32_t on);
  int32_t GetWatermarkOrientation();
  void SetWatermarkOrientation(int32_t rotation);
  uint32_t GetWatermarkColor();
  void SetWatermarkColor(uint32_t color);
  int32_t GetWatermarkVerticalPosition();
  void SetWatermarkVerticalPosition(int32_t position);
  int32_t PrintDocument();
  // Opens the local file, waits (for a while) for its first page, prints it and closes it again; 0
  // always.
  int16_t PrintLocalDocument(std::string file_name);
  int32_t GetPenTablePens();
  int32_t GetPenTableScaled();
  void SetPenTableScaled(int32_t on);
  int32_t GetPenTableEnable();
  void SetPenTableEnable(int32_t on);
  int32_t GetPenTableUnit();
  void SetPenTableUnit(int32_t unit);
  int32_t GetPenNumber(int32_t index);
  double GetPenWidth(int32_t index);
  void SetPenWidth(int32_t index, double width);
  int32_t GetPenStyle(int32_t index);
  void SetPenStyle(int32_t index, int32_t style);
  uint32_t GetPenColor(int32_t index);
  void SetPenColor(int32_t index, uint32_t color);
  int32_t SetPenInfo(int32_t index, int32_t style, double width, uint32_t color);
  int32_t PenTableRestore();
  // The current page laid out on the printer's sheet, written as a new PNG file in the temporary
  // folder: its path, or "" when anything failed (no file is left behind then).
  std::string SavePreviewPNG(int32_t width, int32_t height);
  // --- end of print settings, printing, pen table and preview image ---

  // --- Printers: the installed ones, the host's choice, its paper, orientation and bin ---
  int32_t GetInstalledPrinters();
  std::string GetPrinterName(int32_t index);
  std::string GetDefaultPrinterName();
  int32_t SelectPrinter(std::string name);
  int32_t GetPrintOrientation();
  void SetPrintOrientation(int32_t orientation);
  int32_t GetPrintPaperSize();
  void SetPrintPaperSize(int32_t paper);
  int32_t SetPaperSizeMM(double width, double height);
  int32_t SetPaperSizeInch(double width, double height);
  int32_t GetPaperSizes();
  double GetPaperWidth(int32_t index);
  double GetPaperHeight(int32_t index);
  std::string GetPaperName(int32_t index);
  int32_t GetPaperBins();
  std::string GetPaperBinName(int32_t index);
  std::string GetActivePaperBin();
  void SetActivePaperBin(std::string name);
  std::string GetPagesToPrint();
  void SetPagesToPrint(std::string pages);
  // --- end of printers ---

  // The markup engine's element notifications: the host's event first, then the frame's part.
  int32_t NotifyPickElement(int32_t handle) override;
  int32_t NotifyChangeElement(int32_t handle) override;
  void NotifyDeleteElement(int32_t handle) override;
  void NotifyNewElement(int32_t handle) override;

  // Controls alive in the process.
  static int LiveCount();

 protected:
  const lumen::DispatchMembers& ControlDispatchMembers() const override { return GetDispatchTable(); }
  void* ControlDispatchObject() override { return this; }
  ControlEvents* StateControl() override { return this; }
  CLumenCtrl* FacadeOwner() override { return this; }

 private:
  // Texts of persisted properties as the container gave them, which saving writes back: the start
  // document and the XML configuration keep their "file://" form, and the default translation file
  // chosen at window creation is no setting of the container.
  struct PersistedTexts {
    std::string src, local_src, xml_url, text_file_url;
  };
  void ExchangeStrings(CPropExchange* px);
  void InstallStateServices();

  // The frame once it is bound to the state; null before the window exists.
  CMainFrame* InterfaceFrame() const;
  // Posts a command to the frame, or (with an active document) to the active view.
  void PostFrameCommand(UINT command);
  void PostViewCommand(UINT command);
  // Text `which` of the five the engine gives for a filter; empty without the engine.
  std::string FilterInfoText(int32_t index, int which);

  // What the markup members act on; null when it does not exist (yet).
  CMarkupFacade* Facade() const;
  CDocumentFile* ActiveDocument() const;
  CPanorelView* ActiveView() const;
  void RedrawActiveView();
  // The facade when there is an active document too.
  CMarkupFacade* DocumentFacade() const;
  // The element properties of `handle`; false when there is no document or no such element.
  bool ReadElement(int32_t handle, MarkupElementProperties* properties) const;
  // One property of the element, or `missing` when there is no such element.
  template <class Missing, class Field>
  Missing ElementField(int32_t handle, Field MarkupElementProperties::*field, Missing missing) const;
  // Replaces one property of the element and redraws; modified in every case.
  void ChangeElement(int32_t handle, const std::function<void(MarkupElementProperties&)>& change);
  bool ReadElementFont(int32_t handle, MarkupElementFont* font) const;
  void ChangeElementFont(int32_t handle, const std::function<void(MarkupElementFont&)>& change);
  // The user's info from the facade; false for an index outside the users.
  bool ReadUserInfo(int32_t user, MarkupUserInfo* info) const;
  // The frame's print command on the active document (at once on the host-selected printer).
  void RunPrintCommand();
  // The printer DC previews are laid out for: the chosen one, else the default printer's (made once).
  HDC PreviewPrinterDC();

  std::string upload_url_;  // the UploadUrl property's own copy
  PersistedTexts persisted_;
};

// The start-document forms of the persisted properties: a "file:///" (8 characters) or "file://" (7)
// prefix at the very start is removed and reported; SRC also turns every "%20" into a space.
struct StrippedFileUrl {
  std::string text;
  bool was_file_url = false;
};
StrippedFileUrl StripFileUrl(std::string_view value, bool decode_spaces);

// Colours written by the host are OLE colours: system colour indices become their RGB values; a value
// that is no colour is refused with E_INVALIDARG.
COLORREF TranslateHostColor(uint32_t color);

// The view rectangle (page coordinates from the top-left of the media box, y ordered, truncated
// toward zero) that ZoomToNativeCoordinates zooms to for a rectangle in the source file's units.
struct NativeZoomInput {
  double x1, y1, x2, y2;            // native units
  double scale, trans_x, trans_y;   // the document's original scale and translation
  double min_x, max_y;              // of the current page's media box
};
RECT NativeZoomRect(const NativeZoomInput& in);

}  // namespace lumen::control
