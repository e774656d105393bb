// CMarkupManager, the markup document of one open file: every user's markup set for that file, the
// active user, an optional consolidation set, the geometry of the document the markup lies on and
// the conversions between view pixels and markup-document coordinates that every markup class uses.
//
// Markup-document coordinates are the document's drawing coordinates with every axis whose direction
// is -1 mirrored inside the extents (v becomes size - v) and then shifted by the context's integer
// origin; 2D markup is stored in them, 3D markup stays in view pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"

class CDocumentFile;

namespace lumen::control {

// A markup file that could be read only in part: the user block it broke off in, how many elements
// that block listed and how many of them were whole, and why the rest could not be read.
struct MarkupFileDamage {
  std::string Path;
  int32_t UserIndex = 0;    // from 0, in the file
  std::string UserName;     // empty when the block itself could not be read
  int32_t Listed = 0;       // the element count of the block; -1 when the block could not be read
  int32_t Read = 0;         // elements of the block read whole (and kept)
  std::string Reason;
  bool Told = false;  // the user has been told
  // "plan.xcm: user 1 (\"anna\") lists 26 elements, 9 were read whole; the file ends inside element 10."
  std::string Describe() const;
};

// It answers its elements' questions about the document (MarkupDocumentView) from its fields.
class CMarkupManager : public MarkupDocumentView {
 public:
  static constexpr int kMaxUsers = 1000;
  static constexpr size_t kKeyBytes = 2600;
  static constexpr size_t kViewNameBytes = 25;
  static constexpr size_t kFilterNameBytes = 50;
  static constexpr int32_t kFirstHandle = 0x10000000;

  // Makes the screen-sized clean background the facade erases edit feedback from.
  CMarkupManager(CMarkupContext* context, std::string_view key);
  // Makes the background picture at least `width` by `height` pixels (a view larger than the
  // screen), keeping it selected where it was. False when a larger one cannot be made.
  bool FitBackground(int width, int height);
  virtual ~CMarkupManager();
  CMarkupManager(const CMarkupManager&) = delete;
  CMarkupManager& operator=(const CMarkupManager&) = delete;

  // --- Users ---
  // A new user set, which becomes the active one; null when 1000 exist or it cannot be made.
  CMarkupUserSet* AddUser(std::string_view name);
  CMarkupUserSet* GetUser(int index) const { return index >= 0 && index < UserCount ? Users[index] : nullptr; }
  CMarkupUserSet* ActiveSet() const { return GetUser(ActiveUser); }
  // Deletes the set and closes the gap; the active index follows the set it named, and removing the
  // active set makes the one before it active.
  void RemoveUser(int index);
  // Makes the consolidation set when there is none.
  void CreateConsolidationUser(std::string_view name);

  // Loads the markup of a page: takes the document's geometry again, then gives the current user a
  // set of their own (the set of the context's user name, made when missing) as the active one.
  // Markup files are not read yet.
  void LoadMarkup(CDocumentFile* document, int page);
  // The extents, axis directions, scale, origin and view name of the document's current page.
  void TakeDocumentGeometry(CDocumentFile* document);

  // --- Conversions (points are x, y, z) ---
  // View pixels through the document's drawing coordinates into markup-document coordinates, and back
  // (in 2D documents z becomes 0 on the way back). Without a document the pixel step is left out.
  void PixelsToMarkup(MarkupPoint* point) const;
  void MarkupToPixels(MarkupPoint* point) const;
  // The mirroring and the origin alone, between drawing and markup-document coordinates.
  void DrawingToMarkup(MarkupPoint* point) const;
  void MarkupToDrawing(MarkupPoint* point) const;
  // A length in view pixels as a drawing length, and a drawing length in page pixels vertically.
  double PixelsToLength(double length) const;
  double LengthToPagePixelsY(double length) const;
  // The export sink counts y the other way: y becomes SizeY - y.
  void FlipY(MarkupPoint* point) const;
  // The element's box on the page, in document units from the page's media corner (see the .cpp).
  void PageBounds(const MarkupPoint& low, const MarkupPoint& high, double* x1, double* y1, double* x2,
                  double* y2) const;

  // --- The document as its elements see it ---
  bool IsThreeD() const override { return Is3D != 0; }
  MarkupPoint ViewToMarkup(const MarkupPoint& point) const override;
  MarkupPoint MarkupToView(const MarkupPoint& point) const override;
  double ViewLengthToMarkup(double pixels) const override { return PixelsToLength(pixels); }
  int32_t AxisX() const override { return DirectionX; }
  int32_t AxisY() const override { return DirectionY; }
  double HeightExtent() const override { return SizeY; }
  // 3D elements are kept in view pixels, so their drawn width is their width.
  double DrawingWidthFactor() const override { return 1.0; }
  COLORREF PageBackground() const override { return BackgroundColor; }

  // --- Drawing ---
  // Every set but the active one in list order, then the active one, then the consolidation set.
  // 0 without users, else 1.
  int Draw(HDC dc, COLORREF background, int background_flag);
  void DrawToSinkAll(IUnknown* sink);
  void DrawSnapMark(HDC dc, int32_t show, int16_t shape, COLORREF color, int32_t x, int32_t y);
  // Calls `draw` with each set in drawing order.
  template <class Draw>
  void ForEachSetInDrawingOrder(Draw draw) const {
    if (UserCount <= 0) return;
    CMarkupUserSet* active = ActiveSet();
    for (int i = 0; i < UserCount; ++i)
      if (Users[i] != active) draw(Users[i]);
    if (active) draw(active);
    if (Consolidation) draw(Consolidation);
  }

  // --- Mouse ---
  // One mouse or key event (key -1 for a pure mouse event; event 0 move or key, 1 press, 2 release,
  // 3 double-click; flags the right-button event). The point is in view pixels, or in drawing
  // coordinates when `point_is_drawing`. Results go into the context's action code, hover text and
  // flags.
  void OnMouse(HDC dc, int32_t key, int16_t event, int16_t flags, int point_is_drawing, MarkupPoint point);
  // The element under the point that hovering reacts to: the active set first, then the others in
  // order. Sets HoverElement and HoverUser (-1 for none) and answers the element's index. Nothing is
  // picked: the element callbacks stay silent.
  int HitTestHoverAll(HDC dc, int* type, int* layer, const MarkupPoint& point, int* has_link);
  // Describes another user's element under the point in the context's hover text ("name, layer n");
  // 1 when one was found. Nothing is picked.
  int GetHoverText(HDC dc, const MarkupPoint& point);

  // --- Forwarded to the active set (nothing without users) ---
  void Undo();
  void EndEdit();
  void DeleteSelected();
  void DeleteElement(int32_t handle);
  void AttachCaption(int32_t handle, std::string_view text);
  void PushSelected(int32_t to_front);
  void PushElement(int32_t handle, int32_t to_front);
  void ApplyUserName();
  void ApplyTextFont();
  void ApplyOtherFont();
  void ApplyColor();
  void ApplyLayer();
  void ApplyWidth();
  void DuplicateSelected();
  void PasteFromClipboard();
  // Adds an element of the current tool with the box to the consolidation set, when there is one.
  void AddConsolidationElement(double x1, double y1, double x2, double y2);

  // The clean picture of the view (24 bits, screen-sized); null when it could not be made.
  HBITMAP Background = nullptr;
  int BackgroundWidth = 0, BackgroundHeight = 0;
  CDocumentFile* Document = nullptr;
  int32_t LoadedLayout = 0;
  BYTE Loaded = 0;
  int32_t NextHandle = kFirstHandle;
  CMarkupContext* Context;
  std::string Key;               // at most kKeyBytes - 1 bytes
  std::string MarkupFileName;    // at most kKeyBytes - 1 bytes
  std::string MarkupFileList;    // ";"-separated; empty when none was given
  std::string ViewName = "Default";    // at most kViewNameBytes - 1 bytes
  std::string LayoutName = "Default";  // at most kViewNameBytes - 1 bytes
  std::string FilterName;              // at most kFilterNameBytes - 1 bytes
  double Scale = 1.0;
  double OrigoX = 0.0, OrigoY = 0.0;
  int32_t Is3D = 0;
  // +1, or -1 for a mirrored axis.
  int32_t DirectionX = 1, DirectionY = 1, DirectionZ = 1;
  double MediaMinX = 0.0, MediaMaxX = 0.0, MediaMinY = 0.0, MediaMaxY = 0.0, MediaMinZ = 0.0, MediaMaxZ = 0.0;
  // The mirror lines: maximum - minimum.
  double SizeX = 0.0, SizeY = 0.0, SizeZ = 0.0;
  COLORREF BackgroundColor = 0xFFFFFF;
  int16_t UserCount = 0;
  int16_t ActiveUser = 0;
  std::array<CMarkupUserSet*, kMaxUsers> Users{};
  CMarkupUserSet* Consolidation = nullptr;
  int32_t HoverElement = -1;
  int32_t HoverUser = -1;
  int32_t HoverActive = 0;
  int32_t HasElements = 0;
  int32_t Changed = 0;
  int32_t UndoAvailable = 0;
  int16_t OwnUserIndex = 0;
  // The files of the page that were damaged when it was last read; a save does not replace them
  // (or delete them) unless ReplaceDamaged is set, and then keeps a copy of each first.
  std::vector<MarkupFileDamage> Damaged;
  int32_t ReplaceDamaged = 0;

 private:
  void ReleaseBackground();
  // Reacts to the element under the pointer: link icons, hyperlinks and notes.
  void HoverStep(HDC dc, int16_t event, const MarkupPoint& point);
  // A link icon's target for a click: its text when that names a file, else the same name beside the
  // document when that exists, else its text.
  std::string LinkTarget(const std::string& text) const;
  void NoteElementCount();
};

}  // namespace lumen::control
