// The markup facade's table of operations: every operation by its place, its name and how it is
// routed while the local markup component is attached. The facade asks this table whether an
// operation goes to the component, so that the routing is written down once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumen::control {

enum class MarkupRouting : uint8_t {
  kLocal,             // always carried out by the facade (the element callbacks and measures)
  kForwarded,         // to the component when attached, else the facade's own markup documents
  kComponentOnly,     // to the component when attached; nothing in the facade's own mode
  kLocalOnly,         // nothing when attached (the component has no markup documents of the facade)
  kNothing,           // nothing in either mode
  kOkWhenAttached,    // attached: S_OK and nothing is forwarded
  kFailWhenAttached,  // attached: E_FAIL and nothing is forwarded
};

// X(place, name, routing) for the 159 operations, in the order of the table.
#define LUMEN_MARKUP_OPERATIONS(X) \
  X(1, ReservedA, kLocal) \
  X(2, OnElementChanged, kLocal) \
  X(3, OnElementDeleted, kLocal) \
  X(4, OnElementAdded, kLocal) \
  X(5, OnElementPicked, kLocal) \
  X(6, PolylineLength, kLocal) \
  X(7, PolygonArea, kLocal) \
  X(8, GetExportTextAsText, kForwarded) \
  X(9, SetExportTextAsText, kForwarded) \
  X(10, GetElementText, kForwarded) \
  X(11, GetTextOutlineMode, kForwarded) \
  X(12, SetTextOutlineMode, kForwarded) \
  X(13, GetElementByIndex, kForwarded) \
  X(14, GetElementCount, kForwarded) \
  X(15, GetElementBounds, kForwarded) \
  X(16, GetElementCreator, kForwarded) \
  X(17, GetElementBoundsInt, kForwarded) \
  X(18, GetElementLengthArea, kForwarded) \
  X(19, GetElementLengthAreaInt, kForwarded) \
  X(20, SelectElement, kForwarded) \
  X(21, PushElement, kForwarded) \
  X(22, GetElementFont, kForwarded) \
  X(23, SetElementFont, kForwarded) \
  X(24, AttachCaption, kForwarded) \
  X(25, DeleteElement, kForwarded) \
  X(26, SetElementProperties, kForwarded) \
  X(27, GetElementProperties, kForwarded) \
  X(28, GetHyperlink, kForwarded) \
  X(29, SetHyperlink, kForwarded) \
  X(30, SelectMarkupDocument, kForwarded) \
  X(31, SetLayerVisible, kForwarded) \
  X(32, GetLayerVisible, kForwarded) \
  X(33, GetUserVisible, kForwarded) \
  X(34, SetUserVisible, kForwarded) \
  X(35, SetUserDeleted, kForwarded) \
  X(36, DrawPointMarker, kForwarded) \
  X(37, GetFontPitch, kForwarded) \
  X(38, SetFontPitch, kForwarded) \
  X(39, AddConsolidationElement, kLocalOnly) \
  X(40, CreateConsolidationUser, kForwarded) \
  X(41, CopySelection, kForwarded) \
  X(42, PasteFromClipboard, kForwarded) \
  X(43, SetEditClipOff, kForwarded) \
  X(44, ReservedB, kNothing) \
  X(45, GetLastError, kForwarded) \
  X(46, SaveMarkupAs, kForwarded) \
  X(47, CreateMarkupDocumentFile, kForwarded) \
  X(48, GetHoverText, kForwarded) \
  X(49, SetZoomLimits, kComponentOnly) \
  X(50, GetBackgroundDC, kForwarded) \
  X(51, SetMeasureScale, kForwarded) \
  X(52, SetMeasurePrecision, kForwarded) \
  X(53, IsChanged, kForwarded) \
  X(54, GetFontWeight, kForwarded) \
  X(55, SetFontWeight, kForwarded) \
  X(56, GetFontCharset, kForwarded) \
  X(57, SetFontCharset, kForwarded) \
  X(58, GetFontUnderline, kForwarded) \
  X(59, SetFontUnderline, kForwarded) \
  X(60, GetFontItalic, kForwarded) \
  X(61, SetFontItalic, kForwarded) \
  X(62, GetFontHeight, kForwarded) \
  X(63, SetFontHeight, kForwarded) \
  X(64, GetFontName, kForwarded) \
  X(65, SetFontName, kForwarded) \
  X(66, GetLayer, kForwarded) \
  X(67, SetLayer, kForwarded) \
  X(68, GetColor, kForwarded) \
  X(69, SetColor, kForwarded) \
  X(70, GetMarker, kForwarded) \
  X(71, SetMarker, kForwarded) \
  X(72, GetRotation, kForwarded) \
  X(73, SetRotation, kForwarded) \
  X(74, GetWidth, kForwarded) \
  X(75, SetWidth, kForwarded) \
  X(76, GetFreehandWidth, kForwarded) \
  X(77, SetFreehandWidth, kForwarded) \
  X(78, GetSubType, kForwarded) \
  X(79, SetSubType, kForwarded) \
  X(80, GetAlternative, kForwarded) \
  X(81, SetAlternative, kForwarded) \
  X(82, GetType, kForwarded) \
  X(83, SetType, kForwarded) \
  X(84, PushSelected, kForwarded) \
  X(85, DeleteSelected, kForwarded) \
  X(86, SetClaimOwnSet, kForwarded) \
  X(87, ApplyToAll, kForwarded) \
  X(88, PurgeDeletedUsers, kForwarded) \
  X(89, GetUserInfo, kForwarded) \
  X(90, SetMarkupEnabled, kForwarded) \
  X(91, GetUserCount, kForwarded) \
  X(92, DrawToExport, kForwarded) \
  X(93, Refresh, kForwarded) \
  X(94, SaveMarkup, kForwarded) \
  X(95, SetPixelUnits, kForwarded) \
  X(96, SetMarkupFolder, kForwarded) \
  X(97, SetMarkupFileExtension, kForwarded) \
  X(98, SetFolderType, kForwarded) \
  X(99, SetFileType, kForwarded) \
  X(100, SetUserName, kForwarded) \
  X(101, CanSave, kForwarded) \
  X(102, CanUndo, kForwarded) \
  X(103, Undo, kForwarded) \
  X(104, SetLengthUnitName, kForwarded) \
  X(105, GetText, kForwarded) \
  X(106, SetText, kForwarded) \
  X(107, GetTextStamp, kOkWhenAttached) \
  X(108, SetTextStamp, kOkWhenAttached) \
  X(109, OnMouse, kForwarded) \
  X(110, OnMouseAtDrawingPoint, kForwarded) \
  X(111, DrawAttached, kComponentOnly) \
  X(112, DrawMarkup, kForwarded) \
  X(113, LoadMarkup, kForwarded) \
  X(114, CloseMarkupDocument, kForwarded) \
  X(115, CreateMarkupDocument, kForwarded) \
  X(116, SelectMarkupDocumentByName, kForwarded) \
  X(117, EndEdit, kForwarded) \
  X(118, CreateMarkupDocumentWithFiles, kForwarded) \
  X(119, SaveMarkupToUrl, kForwarded) \
  X(120, IsPointEditMode, kForwarded) \
  X(121, SetPointEditMode, kForwarded) \
  X(122, HasHyperlink, kForwarded) \
  X(123, IsElementDeleted, kForwarded) \
  X(124, GetElementHyperlink, kForwarded) \
  X(125, GetElementSymbolName, kForwarded) \
  X(126, GetModifiedStamp, kForwarded) \
  X(127, GetCreatedStamp, kForwarded) \
  X(128, AddSymbolElement, kForwarded) \
  X(129, AddSymbolElementEx, kForwarded) \
  X(130, AddStampElement, kForwarded) \
  X(131, GetElementPlacement, kForwarded) \
  X(132, GetElementPlacementInt, kForwarded) \
  X(133, GetSelectedHandle, kForwarded) \
  X(134, GetElementName, kForwarded) \
  X(135, SetElementName, kForwarded) \
  X(136, InsertElementPoint, kForwarded) \
  X(137, GetSingleColor, kForwarded) \
  X(138, SetSingleColor, kForwarded) \
  X(139, GetSingleColorMode, kForwarded) \
  X(140, SetSingleColorMode, kForwarded) \
  X(141, ExecuteStringCommand, kForwarded) \
  X(142, ExecuteCommand, kForwarded) \
  X(143, GetMeasureTextDisplay, kForwarded) \
  X(144, SetMeasureTextDisplay, kForwarded) \
  X(145, SetRevcloudStyle, kFailWhenAttached) \
  X(146, GetHideMeasureText, kForwarded) \
  X(147, SetHideMeasureText, kForwarded) \
  X(148, SaveXml, kForwarded) \
  X(149, ImportMarkupFile, kForwarded) \
  X(150, PassTextToComponent, kComponentOnly) \
  X(151, GetMarkupXml, kForwarded) \
  X(152, SetMarkupXml, kForwarded) \
  X(153, GetElementXml, kForwarded) \
  X(154, CreateElementFromXml, kForwarded) \
  X(155, GetElementCustomData, kForwarded) \
  X(156, SetElementCustomData, kForwarded) \
  X(157, GetLineStyle, kForwarded) \
  X(158, SetLineStyle, kForwarded) \
  X(159, SetAreaUnitName, kForwarded)

enum MarkupOperation : int16_t {
#define LUMEN_MARKUP_OPERATION_ID(place, name, routing) kOp##name = place,
  LUMEN_MARKUP_OPERATIONS(LUMEN_MARKUP_OPERATION_ID)
#undef LUMEN_MARKUP_OPERATION_ID
};

struct MarkupOperationEntry {
  int16_t Place;
  std::string_view Name;
  MarkupRouting Routing;
};

inline constexpr size_t kMarkupOperationCount = 159;

inline constexpr std::array<MarkupOperationEntry, kMarkupOperationCount> kMarkupOperations = {{
#define LUMEN_MARKUP_OPERATION_ENTRY(place, name, routing) {place, #name, MarkupRouting::routing},
    LUMEN_MARKUP_OPERATIONS(LUMEN_MARKUP_OPERATION_ENTRY)
#undef LUMEN_MARKUP_OPERATION_ENTRY
}};

constexpr MarkupRouting RoutingOf(MarkupOperation operation) { return kMarkupOperations[operation - 1].Routing; }

// Whether an attached facade hands the operation to the component.
constexpr bool GoesToComponent(MarkupOperation operation) {
  const MarkupRouting routing = RoutingOf(operation);
  return routing == MarkupRouting::kForwarded || routing == MarkupRouting::kComponentOnly;
}

}  // namespace lumen::control
