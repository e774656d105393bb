// IKvLocalEngine, the local markup component, and _IKvLocalEngineEvents, through which it reports the
// markup files it opens and the elements that change.
#pragma once

#include "gdi/gdi.h"
#include "oleauto/types.h"

// The local markup component is made by class id.
inline constexpr CLSID CLSID_KvLocalEngine = lumen::MakeGuid("{8710A9E5-C634-41B0-ACD5-2F264B8FB50E}");

// The local markup component: markup documents keyed by the file name of their document, with their
// users and elements, drawing and mouse input. The markup facade forwards its operations here, texts as
// BSTRs (returned ones are the caller's to free). DrawMarkup also serves printing, with the value the
// printer gave in place of the engine document's.
// Numbers after the members are vtable slots; ReservedN keeps a slot nobody calls (E_NOTIMPL).
struct IKvLocalEngine : IDispatch {
  LUMEN_INTERFACE(IDispatch, "{207A2828-1313-43E4-A018-4C097CEB3219}");

  // DISPIDs for late-bound callers; a property's get and put share one.
  enum Dispid : DISPID {
    kDispidCreateMarkupDocument = 1,
    kDispidCloseMarkupDocument = 2,
    kDispidLoadMarkup = 3,
    kDispidSaveMarkup = 4,
    kDispidRefresh = 5,
    kDispidDrawToExport = 6,
    kDispidSetZoomLimits = 7,
    kDispidDrawMarkup = 8,
    kDispidOnMouse = 9,
    kDispidUndo = 10,
    kDispidGetUserInfo = 11,
    kDispidPurgeDeletedUsers = 12,
    kDispidApplyToAll = 13,
    kDispidDeleteSelected = 14,
    kDispidPushSelected = 15,
    kDispidSelectMarkupDocumentByName = 16,
    kDispidEndEdit = 17,
    kDispidCreateMarkupDocumentFile = 18,
    kDispidSaveMarkupAs = 19,
    kDispidPasteFromClipboard = 21,
    kDispidCopySelection = 22,
    kDispidCreateConsolidationUser = 23,
    kDispidDrawPointMarker = 25,
    kDispidSetUserDeleted = 26,
    kDispidSetUserVisible = 27,
    kDispidGetUserVisible = 28,
    kDispidGetLayerVisible = 29,
    kDispidSetLayerVisible = 30,
    kDispidGetText = 31,
    kDispidSetText = 32,
    kDispidSetLengthUnitName = 33,
    kDispidSetMeasurePrecision = 34,
    kDispidSetMeasureScale = 35,
    kDispidCanUndo = 36,
    kDispidCanSave = 37,
    kDispidSetUserName = 38,
    kDispidSetFileType = 39,
    kDispidSetFolderType = 40,
    kDispidSetMarkupFileExtension = 41,
    kDispidSetMarkupFolder = 42,
    kDispidSetPixelUnits = 43,
    kDispidGetUserCount = 44,
    kDispidSetMarkupEnabled = 45,
    kDispidSetClaimOwnSet = 46,
    kDispidGetType = 47,
    kDispidSetType = 48,
    kDispidGetAlternative = 49,
    kDispidSetAlternative = 50,
    kDispidGetSubType = 51,
    kDispidSetSubType = 52,
    kDispidGetRotation = 53,
    kDispidSetRotation = 54,
    kDispidGetWidth = 55,
    kDispidSetWidth = 56,
    kDispidGetFreehandWidth = 57,
    kDispidSetFreehandWidth = 58,
    kDispidGetMarker = 59,
    kDispidSetMarker = 60,
    kDispidGetColor = 61,
    kDispidSetColor = 62,
    kDispidGetLayer = 63,
    kDispidSetLayer = 64,
    kDispidGetFontName = 65,
    kDispidSetFontName = 66,
    kDispidGetFontHeight = 67,
    kDispidSetFontHeight = 68,
    kDispidGetFontItalic = 69,
    kDispidSetFontItalic = 70,
    kDispidGetFontUnderline = 71,
    kDispidSetFontUnderline = 72,
    kDispidGetFontWeight = 73,
    kDispidSetFontWeight = 74,
    kDispidGetFontCharset = 75,
    kDispidSetFontCharset = 76,
    kDispidGetFontPitch = 77,
    kDispidSetFontPitch = 78,
    kDispidIsChanged = 79,
    kDispidGetBackgroundDC = 80,
    kDispidGetHoverText = 81,
    kDispidGetLastError = 82,
    kDispidSetEditClipOff = 83,
    kDispidOnMouseAtDrawingPoint = 84,
    kDispidCreateMarkupDocumentWithFiles = 85,
    kDispidSaveMarkupToUrl = 86,
    kDispidSelectMarkupDocument = 87,
    kDispidGetHyperlink = 88,
    kDispidSetHyperlink = 89,
    kDispidGetElementProperties = 90,
    kDispidSetElementProperties = 91,
    kDispidDeleteElement = 92,
    kDispidAttachCaption = 93,
    kDispidSetElementFont = 94,
    kDispidGetElementFont = 95,
    kDispidPushElement = 96,
    kDispidSelectElement = 97,
    kDispidGetElementLengthAreaInt = 98,
    kDispidGetElementLengthArea = 99,
    kDispidGetElementBoundsInt = 100,
    kDispidGetElementCreator = 101,
    kDispidGetElementBounds = 102,
    kDispidGetElementCount = 103,
    kDispidGetElementByIndex = 104,
    kDispidGetTextOutlineMode = 105,
    kDispidSetTextOutlineMode = 106,
    kDispidGetElementText = 107,
    kDispidGetExportTextAsText = 108,
    kDispidSetExportTextAsText = 109,
    kDispidGetCreatedStamp = 110,
    kDispidGetModifiedStamp = 111,
    kDispidIsElementDeleted = 113,
    kDispidHasHyperlink = 114,
    kDispidGetElementHyperlink = 115,
    kDispidGetMeasureTextDisplay = 117,
    kDispidSetMeasureTextDisplay = 118,
    kDispidGetSelectedHandle = 119,
    kDispidIsPointEditMode = 120,
    kDispidSetPointEditMode = 121,
    kDispidGetElementPlacementInt = 124,
    kDispidGetElementPlacement = 125,
    kDispidGetHideMeasureText = 126,
    kDispidSetHideMeasureText = 127,
    kDispidAddSymbolElement = 129,
    kDispidGetElementSymbolName = 130,
    kDispidGetElementName = 132,
    kDispidSetElementName = 133,
    kDispidInsertElementPoint = 134,
    kDispidGetSingleColorMode = 135,
    kDispidSetSingleColorMode = 136,
    kDispidGetSingleColor = 137,
    kDispidSetSingleColor = 138,
    kDispidExecuteCommand = 140,
    kDispidExecuteStringCommand = 141,
    kDispidAddStampElement = 142,
    kDispidAddSymbolElementEx = 143,
    kDispidGetElementCustomData = 145,
    kDispidSetElementCustomData = 146,
    kDispidImportMarkupFile = 149,
    kDispidSaveXml = 150,
    kDispidGetMarkupXml = 151,
    kDispidSetMarkupXml = 152,
    kDispidPassTextToComponent = 153,
    kDispidGetElementXml = 154,
    kDispidCreateElementFromXml = 155,
    kDispidGetLineStyle = 156,
    kDispidSetLineStyle = 157,
    kDispidSetAreaUnitName = 159,
  };

  virtual HRESULT CreateMarkupDocument(BSTR file_name) = 0;  // 7
  virtual HRESULT CloseMarkupDocument(BSTR file_name) = 0;  // 8
  virtual HRESULT LoadMarkup(BSTR file_name, BSTR layout_name, LONG document_value) = 0;  // 9
  virtual HRESULT SaveMarkup() = 0;  // 10
  virtual HRESULT Refresh() = 0;  // 11
  virtual HRESULT DrawToExport(IUnknown* sink) = 0;  // 12
  virtual HRESULT SetZoomLimits(LONG zoom_in_limit, LONG zoom_out_limit) = 0;  // 13
  virtual HRESULT DrawMarkup(BSTR file_name, HDC dc, LONG background_color, LONG background_flag, LONG x,
      LONG y, LONG document_value) = 0;  // 14
  virtual HRESULT OnMouse(BSTR file_name, HDC dc, LONG key, SHORT event, SHORT flags, LONG x, LONG y, LONG z,
      LONG* redraw, LONG* hover, SHORT* action) = 0;  // 15
  virtual HRESULT Undo() = 0;  // 16
  virtual HRESULT GetUserInfo(SHORT user, BSTR* name, BSTR* date, BSTR* file_name) = 0;  // 17
  virtual HRESULT PurgeDeletedUsers() = 0;  // 18
  virtual HRESULT ApplyToAll(SHORT mode) = 0;  // 19
  virtual HRESULT DeleteSelected() = 0;  // 20
  virtual HRESULT PushSelected(LONG to_front) = 0;  // 21
  virtual HRESULT SelectMarkupDocumentByName(BSTR file_name) = 0;  // 22
  virtual HRESULT EndEdit() = 0;  // 23
  virtual HRESULT CreateMarkupDocumentFile(BSTR file_name, BSTR markup_file_name) = 0;  // 24
  virtual HRESULT SaveMarkupAs(BSTR file_name) = 0;  // 25
  virtual HRESULT Reserved26() { return E_NOTIMPL; }  // 26
  virtual HRESULT PasteFromClipboard() = 0;  // 27
  virtual HRESULT CopySelection() = 0;  // 28
  virtual HRESULT CreateConsolidationUser(BSTR name) = 0;  // 29
  virtual HRESULT Reserved30() { return E_NOTIMPL; }  // 30
  virtual HRESULT DrawPointMarker(HDC dc, LONG show, SHORT shape, COLORREF color, LONG x, LONG y) = 0;  // 31
  virtual HRESULT SetUserDeleted(SHORT user, LONG mark) = 0;  // 32
  virtual HRESULT SetUserVisible(SHORT user, LONG visible) = 0;  // 33
  virtual HRESULT GetUserVisible(SHORT user, LONG* visible) = 0;  // 34
  virtual HRESULT GetLayerVisible(SHORT layer, LONG* visible) = 0;  // 35
  virtual HRESULT SetLayerVisible(SHORT layer, LONG visible) = 0;  // 36
  virtual HRESULT GetText(BSTR* text) = 0;  // 37
  virtual HRESULT SetText(BSTR text) = 0;  // 38
  virtual HRESULT SetLengthUnitName(BSTR name) = 0;  // 39
  virtual HRESULT SetMeasurePrecision(SHORT precision) = 0;  // 40
  virtual HRESULT SetMeasureScale(double scale) = 0;  // 41
  virtual HRESULT CanUndo(LONG* can_undo) = 0;  // 42
  virtual HRESULT CanSave(LONG* can_save) = 0;  // 43
  virtual HRESULT SetUserName(BSTR name) = 0;  // 44
  virtual HRESULT SetFileType(SHORT type) = 0;  // 45
  virtual HRESULT SetFolderType(SHORT type) = 0;  // 46
  virtual HRESULT SetMarkupFileExtension(BSTR extension) = 0;  // 47
  virtual HRESULT SetMarkupFolder(BSTR folder) = 0;  // 48
  virtual HRESULT SetPixelUnits(LONG pixel_units) = 0;  // 49
  virtual HRESULT GetUserCount(SHORT* count) = 0;  // 50
  virtual HRESULT SetMarkupEnabled(LONG on) = 0;  // 51
  virtual HRESULT SetClaimOwnSet(LONG claim) = 0;  // 52
  virtual HRESULT GetType(SHORT* type) = 0;  // 53
  virtual HRESULT SetType(SHORT type) = 0;  // 54
  virtual HRESULT GetAlternative(SHORT* alternative) = 0;  // 55
  virtual HRESULT SetAlternative(SHORT alternative) = 0;  // 56
  virtual HRESULT GetSubType(SHORT* subtype) = 0;  // 57
  virtual HRESULT SetSubType(SHORT subtype) = 0;  // 58
  virtual HRESULT GetRotation(LONG* rotation) = 0;  // 59
  virtual HRESULT SetRotation(LONG rotation) = 0;  // 60
  virtual HRESULT GetWidth(LONG* width) = 0;  // 61
  virtual HRESULT SetWidth(LONG width) = 0;  // 62
  virtual HRESULT GetFreehandWidth(LONG* width) = 0;  // 63
  virtual HRESULT SetFreehandWidth(LONG width) = 0;  // 64
  virtual HRESULT GetMarker(LONG* marker) = 0;  // 65
  virtual HRESULT SetMarker(LONG marker) = 0;  // 66
  virtual HRESULT GetColor(COLORREF* color) = 0;  // 67
  virtual HRESULT SetColor(COLORREF color) = 0;  // 68
  virtual HRESULT GetLayer(LONG* layer) = 0;  // 69
  virtual HRESULT SetLayer(LONG layer) = 0;  // 70
  virtual HRESULT GetFontName(BSTR* face) = 0;  // 71
  virtual HRESULT SetFontName(BSTR face) = 0;  // 72
  virtual HRESULT GetFontHeight(LONG* height) = 0;  // 73
  virtual HRESULT SetFontHeight(LONG height) = 0;  // 74
  virtual HRESULT GetFontItalic(LONG* italic) = 0;  // 75
  virtual HRESULT SetFontItalic(LONG italic) = 0;  // 76
  virtual HRESULT GetFontUnderline(LONG* underline) = 0;  // 77
  virtual HRESULT SetFontUnderline(LONG underline) = 0;  // 78
  virtual HRESULT GetFontWeight(LONG* weight) = 0;  // 79
  virtual HRESULT SetFontWeight(LONG weight) = 0;  // 80
  virtual HRESULT GetFontCharset(LONG* charset) = 0;  // 81
  virtual HRESULT SetFontCharset(LONG charset) = 0;  // 82
  virtual HRESULT GetFontPitch(LONG* pitch) = 0;  // 83
  virtual HRESULT SetFontPitch(LONG pitch) = 0;  // 84
  virtual HRESULT IsChanged(LONG* changed) = 0;  // 85
  virtual HRESULT GetBackgroundDC(HDC* dc) = 0;  // 86
  virtual HRESULT GetHoverText(BSTR* text) = 0;  // 87
  virtual HRESULT GetLastError(LONG* code) = 0;  // 88
  virtual HRESULT SetEditClipOff(LONG off) = 0;  // 89
  virtual HRESULT OnMouseAtDrawingPoint(BSTR file_name, HDC dc, LONG key, SHORT event, SHORT flags, LONG x,
      LONG y, LONG z, LONG* redraw, LONG* hover, SHORT* action) = 0;  // 90
  virtual HRESULT CreateMarkupDocumentWithFiles(BSTR file_name, BSTR markup_files) = 0;  // 91
  virtual HRESULT SaveMarkupToUrl(BSTR target) = 0;  // 92
  virtual HRESULT SelectMarkupDocument(BSTR file_name, LONG view_handle) = 0;  // 93
  virtual HRESULT GetHyperlink(BSTR* link) = 0;  // 94
  virtual HRESULT SetHyperlink(BSTR link) = 0;  // 95
  virtual HRESULT GetElementProperties(LONG handle, SHORT* type, SHORT* subtype, SHORT* alternative,
      LONG* marker, COLORREF* color, SHORT* layer, double* width, SHORT* rotation) = 0;  // 96
  virtual HRESULT SetElementProperties(LONG handle, SHORT type, SHORT subtype, SHORT alternative,
      LONG marker, COLORREF color, SHORT layer, double width, SHORT rotation) = 0;  // 97
  virtual HRESULT DeleteElement(LONG handle) = 0;  // 98
  virtual HRESULT AttachCaption(LONG handle, BSTR caption) = 0;  // 99
  virtual HRESULT SetElementFont(LONG handle, BSTR face, LONG height, LONG weight, LONG italic,
      LONG underline, LONG charset, LONG pitch_and_family) = 0;  // 100
  virtual HRESULT GetElementFont(LONG handle, BSTR* face, LONG* height, LONG* weight, LONG* italic,
      LONG* underline, LONG* charset, LONG* pitch_and_family) = 0;  // 101
  virtual HRESULT PushElement(LONG handle, LONG to_front) = 0;  // 102
  virtual HRESULT SelectElement(LONG handle) = 0;  // 103
  virtual HRESULT GetElementLengthAreaInt(LONG handle, LONG* length, LONG* area) = 0;  // 104
  virtual HRESULT GetElementLengthArea(LONG handle, double* length, double* area) = 0;  // 105
  virtual HRESULT GetElementBoundsInt(LONG handle, LONG* x1, LONG* y1, LONG* x2, LONG* y2) = 0;  // 106
  virtual HRESULT GetElementCreator(LONG handle, BSTR* creator) = 0;  // 107
  virtual HRESULT GetElementBounds(LONG handle, double* x1, double* y1, double* x2, double* y2) = 0;  // 108
  virtual HRESULT GetElementCount(LONG user, LONG* count) = 0;  // 109
  virtual HRESULT GetElementByIndex(LONG user, LONG index, LONG* handle, SHORT* type, SHORT* subtype,
      SHORT* alternative, LONG* marker, COLORREF* color, SHORT* layer, double* width, SHORT*
      rotation) = 0;  // 110
  virtual HRESULT GetTextOutlineMode(LONG* mode) = 0;  // 111
  virtual HRESULT SetTextOutlineMode(LONG mode) = 0;  // 112
  virtual HRESULT GetElementText(LONG handle, BSTR* text) = 0;  // 113
  virtual HRESULT GetExportTextAsText(LONG* as_text) = 0;  // 114
  virtual HRESULT SetExportTextAsText(LONG as_text) = 0;  // 115
  virtual HRESULT GetCreatedStamp(LONG handle, DATE* date, BSTR* name) = 0;  // 116
  virtual HRESULT GetModifiedStamp(LONG handle, LONG* revision, DATE* date, BSTR* name) = 0;  // 117
  virtual HRESULT Reserved118() { return E_NOTIMPL; }  // 118
  virtual HRESULT IsElementDeleted(LONG handle, LONG* deleted) = 0;  // 119
  virtual HRESULT HasHyperlink(LONG handle, LONG* has_link) = 0;  // 120
  virtual HRESULT GetElementHyperlink(LONG handle, BSTR* link) = 0;  // 121
  virtual HRESULT Reserved122() { return E_NOTIMPL; }  // 122
  virtual HRESULT GetMeasureTextDisplay(LONG handle, LONG* state) = 0;  // 123
  virtual HRESULT SetMeasureTextDisplay(LONG handle, LONG state) = 0;  // 124
  virtual HRESULT GetSelectedHandle(LONG* handle) = 0;  // 125
  virtual HRESULT IsPointEditMode(LONG* on) = 0;  // 126
  virtual HRESULT SetPointEditMode(LONG on) = 0;  // 127
  virtual HRESULT Reserved128() { return E_NOTIMPL; }  // 128
  virtual HRESULT Reserved129() { return E_NOTIMPL; }  // 129
  virtual HRESULT GetElementPlacementInt(LONG handle, BSTR* layout_name, BSTR* view_name, LONG* x1, LONG* y1,
      LONG* x2, LONG* y2) = 0;  // 130
  virtual HRESULT GetElementPlacement(LONG handle, BSTR* layout_name, BSTR* view_name, double* x1,
      double* y1, double* x2, double* y2) = 0;  // 131
  virtual HRESULT GetHideMeasureText(LONG* hide) = 0;  // 132
  virtual HRESULT SetHideMeasureText(LONG hide) = 0;  // 133
  virtual HRESULT Reserved134() { return E_NOTIMPL; }  // 134
  virtual HRESULT AddSymbolElement(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR text1, BSTR text2,
      BSTR text3, LONG* handle) = 0;  // 135
  virtual HRESULT GetElementSymbolName(LONG handle, BSTR* name) = 0;  // 136
  virtual HRESULT Reserved137() { return E_NOTIMPL; }  // 137
  virtual HRESULT GetElementName(LONG handle, BSTR* name) = 0;  // 138
  virtual HRESULT SetElementName(LONG handle, BSTR name) = 0;  // 139
  virtual HRESULT InsertElementPoint(LONG handle, LONG position, LONG x, LONG y) = 0;  // 140
  virtual HRESULT GetSingleColorMode(LONG* on) = 0;  // 141
  virtual HRESULT SetSingleColorMode(LONG on) = 0;  // 142
  virtual HRESULT GetSingleColor(COLORREF* color) = 0;  // 143
  virtual HRESULT SetSingleColor(COLORREF color) = 0;  // 144
  virtual HRESULT Reserved145() { return E_NOTIMPL; }  // 145
  virtual HRESULT ExecuteCommand(BSTR command, LONG* result) = 0;  // 146
  virtual HRESULT ExecuteStringCommand(BSTR command, BSTR* result) = 0;  // 147
  virtual HRESULT AddStampElement(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR stamp_text,
      LONG* handle) = 0;  // 148
  virtual HRESULT AddSymbolElementEx(LONG x, LONG y, LONG size, HENHMETAFILE metafile, BSTR text1,
      BSTR text2, BSTR text3, BSTR text4, BSTR text5, LONG* handle) = 0;  // 149
  virtual HRESULT Reserved150() { return E_NOTIMPL; }  // 150
  virtual HRESULT GetElementCustomData(LONG handle, BSTR* data) = 0;  // 151
  virtual HRESULT SetElementCustomData(LONG handle, BSTR data) = 0;  // 152
  virtual HRESULT Reserved153() { return E_NOTIMPL; }  // 153
  virtual HRESULT Reserved154() { return E_NOTIMPL; }  // 154
  virtual HRESULT ImportMarkupFile(BSTR path) = 0;  // 155
  virtual HRESULT SaveXml(BSTR path) = 0;  // 156
  virtual HRESULT GetMarkupXml(BSTR* xml) = 0;  // 157
  virtual HRESULT SetMarkupXml(BSTR xml) = 0;  // 158
  virtual HRESULT PassTextToComponent(BSTR text) = 0;  // 159
  virtual HRESULT GetElementXml(LONG handle, BSTR* xml) = 0;  // 160
  virtual HRESULT CreateElementFromXml(LONG user, BSTR xml, LONG* handle) = 0;  // 161
  virtual HRESULT GetLineStyle(LONG* style) = 0;  // 162
  virtual HRESULT SetLineStyle(LONG style) = 0;  // 163
  virtual HRESULT Reserved164() { return E_NOTIMPL; }  // 164
  virtual HRESULT SetAreaUnitName(BSTR name) = 0;  // 165

 protected:
  ~IKvLocalEngine() = default;
};

inline constexpr IID IID_IKvLocalEngine = IKvLocalEngine::kIid;

// The dispatch interface of the markup component's events.
inline constexpr IID DIID__IKvLocalEngineEvents = lumen::MakeGuid("{434943E8-15EE-4E15-BAA4-C7F9E599612B}");

// DISPIDs and parameters of _IKvLocalEngineEvents.
enum LocalEngineEventId : DISPID {
  kLocalEventRedlineFileOpen = 1,  // (BSTR* markup file name, long* action)
  kLocalEventNewElement = 2,       // (long handle)
  kLocalEventDeleteElement = 3,    // (long handle)
  kLocalEventChangeElement = 4,    // (long handle) -> the control's answer
  kLocalEventPickElement = 5,      // (long handle) -> the control's answer
};
