// What one drawing of one markup element works with once CMarkupEntity::Draw has done its common
// steps (page match, visibility, colour, widths, export set-up), and the drawers of each element
// kind that it dispatches to. Inside the markup engine only.
#pragma once

#include <cstdint>
#include <string_view>

#include "control/markup/markup_entity.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_primitives.h"
#include "interfaces/export_sink.h"

namespace lumen::control {

// Drawing modes of CMarkupEntity::Draw.
namespace markup_draw_mode {
inline constexpr int kGeometry = 0;    // derived geometry only; the DC may be null
inline constexpr int kDraw = 1;
inline constexpr int kRubberBand = 2;  // the selection frame draws its rubber band
inline constexpr int kEditFrame = 3;   // the selection frame adds its edit buttons
inline constexpr int kEdited = 4;      // drawn, then the point handles
}  // namespace markup_draw_mode

// Elements older than this match pages by their layout alone, and older than kFramedIconVersion
// show notes and links in a raised frame at their own size.
inline constexpr uint16_t kPageMatchVersion = 20736;
inline constexpr uint16_t kFramedIconVersion = 25088;

// Whether an element of `version` with its `layout` and `view` names belongs on the page `page` of
// the layout `layout_name`.
bool MarkupElementMatchesPage(uint16_t version, std::string_view layout, std::string_view view,
                              std::string_view layout_name, std::string_view page);

// A markup document as the element geometry sees it; without a document the conversions leave
// points as they are.
class ManagerDocumentView final : public MarkupDocumentView {
 public:
  explicit ManagerDocumentView(const CMarkupManager* document);
  bool IsThreeD() const override { return base_.IsThreeD(); }
  MarkupPoint ViewToMarkup(const MarkupPoint& p) const override { return base_.ViewToMarkup(p); }
  MarkupPoint MarkupToView(const MarkupPoint& p) const override { return base_.MarkupToView(p); }
  double ViewLengthToMarkup(double pixels) const override { return base_.ViewLengthToMarkup(pixels); }
  int32_t AxisX() const override { return base_.AxisX(); }
  int32_t AxisY() const override { return base_.AxisY(); }
  double HeightExtent() const override { return base_.HeightExtent(); }
  // Drawn widths are device lengths.
  double DrawingWidthFactor() const override { return LengthToDevice(1.0); }
  COLORREF PageBackground() const override { return base_.PageBackground(); }
  // A document length as a device length, and the export sink's y.
  double LengthToDevice(double length) const { return d_ ? d_->LengthToPagePixelsY(length) : length; }
  double SinkHeight() const { return base_.HeightExtent(); }

 private:
  const CMarkupManager* d_;
  // The document's own view, or the plain pixel view of an element outside any document.
  const MarkupDocumentView& base_;
};

struct MarkupDrawPass {
  MarkupDrawPass(CMarkupEntity& element, const CMarkupManager* document, HDC device, int drawing_mode,
                 IKvExportSink* export_sink);
  ~MarkupDrawPass();
  MarkupDrawPass(const MarkupDrawPass&) = delete;
  MarkupDrawPass& operator=(const MarkupDrawPass&) = delete;

  bool Exporting() const { return sink != nullptr; }
  bool Drawing() const { return mode != markup_draw_mode::kGeometry; }
  // A document point where the primitives want it: device pixels, or as it is for the sink.
  MarkupPoint ToDevice(const MarkupPoint& p) const { return Exporting() ? p : view.MarkupToView(p); }
  // Turns the point by the element's Rotation about its Centre, then ToDevice.
  MarkupPoint TurnedToDevice(MarkupPoint p) const;
  // The DC texts are measured on: the pass's own, or the screen's when it has none.
  HDC MeasureDC();

  CMarkupEntity& e;
  CMarkupContext* context;
  ManagerDocumentView view;
  HDC dc;
  int mode;
  IKvExportSink* sink;
  COLORREF color = 0;   // the drawing colour
  COLORREF second = 0;  // the draw background colour
  double deviceWidth = 1.0;
  LOGFONT font{};
  CMarkupPrimitives primitives;

 private:
  HDC screenDC_ = nullptr;
};

// The drawers of each kind; each answers what Draw answers.
int DrawFreehand(MarkupDrawPass& pass);
int DrawPolylines(MarkupDrawPass& pass);
int DrawShape(MarkupDrawPass& pass);
int DrawPointMark(MarkupDrawPass& pass);
int DrawLegacyMark(MarkupDrawPass& pass);
int DrawArrowLine(MarkupDrawPass& pass);
int DrawDimension(MarkupDrawPass& pass);
int DrawTextElement(MarkupDrawPass& pass);
int DrawNoteOrLink(MarkupDrawPass& pass);
int DrawPicture(MarkupDrawPass& pass);
int DrawSelectionFrame(MarkupDrawPass& pass);

// Text drawn as glyph outlines at the element's LabelPosition, turned by its Rotation about its
// Centre; on the sink as text (when the context exports texts as texts) or as filled outlines.
// `width` and `height` get the measure in document units.
void DrawElementOutlineText(MarkupDrawPass& pass, int draw, LOGFONT* font, int32_t* width, int32_t* height);

}  // namespace lumen::control
