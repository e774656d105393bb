#include "engine/export_sink/recording_export_sink.h"

#include <algorithm>
#include <cstring>

namespace lumen::engine {

namespace {

// Counts and sizes come from the caller; a negative one records nothing past it.
std::vector<int32_t> Pairs(int32_t count, const int32_t* points) {
  if (count <= 0 || !points) return {};
  return std::vector<int32_t>(points, points + 2 * size_t(count));
}

}  // namespace

ExportSinkCall& RecordingExportSink::Add(const char* operation, std::vector<int32_t> values) {
  calls_.push_back({operation, std::move(values), {}, {}, {}});
  return calls_.back();
}

void RecordingExportSink::SetRasterOp(int32_t code) { Add("SetRasterOp", {code}); }

void RecordingExportSink::PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Add("PutLine", {x1, y1, x2, y2});
}

void RecordingExportSink::ResetFill(int32_t value) { Add("ResetFill", {value}); }

void RecordingExportSink::PutCircle(int32_t x, int32_t y, int32_t radius, int16_t filled) {
  Add("PutCircle", {x, y, radius, filled});
}

void RecordingExportSink::PutPolyline(int32_t count, const int32_t* points, int32_t filled) {
  std::vector<int32_t> values{count};
  const std::vector<int32_t> pairs = Pairs(count, points);
  values.insert(values.end(), pairs.begin(), pairs.end());
  values.push_back(filled);
  Add("PutPolyline", std::move(values));
}

void RecordingExportSink::PutPolyPolygon(int32_t rings, const int32_t* ring_sizes, int32_t count,
                                         const int32_t* points, int32_t filled) {
  std::vector<int32_t> values{rings};
  if (rings > 0 && ring_sizes) values.insert(values.end(), ring_sizes, ring_sizes + rings);
  values.push_back(count);
  const std::vector<int32_t> pairs = Pairs(count, points);
  values.insert(values.end(), pairs.begin(), pairs.end());
  values.push_back(filled);
  Add("PutPolyPolygon", std::move(values));
}

void RecordingExportSink::SetColor1(int32_t red, int32_t green, int32_t blue) { Add("SetColor1", {red, green, blue}); }

void RecordingExportSink::SetHatch(int32_t kind, int32_t style) { Add("SetHatch", {kind, style}); }

void RecordingExportSink::SetColor2(int32_t red, int32_t green, int32_t blue) { Add("SetColor2", {red, green, blue}); }

void RecordingExportSink::SetBackground2() { Add("SetBackground2"); }

void RecordingExportSink::SetBackground1() { Add("SetBackground1"); }

void RecordingExportSink::SetLineWidth(int32_t width) { Add("SetLineWidth", {width}); }

void RecordingExportSink::SetFont(int32_t size, const LOGFONT* font) {
  ExportSinkCall& call = Add("SetFont", {size});
  if (!font) return;
  call.Font = *font;
  call.Text.assign(font->lfFaceName, strnlen(font->lfFaceName, sizeof font->lfFaceName));
  call.Values.push_back(font->lfHeight);
  call.Values.push_back(font->lfEscapement);
}

void RecordingExportSink::PutText(int32_t x, int32_t y, const char* text) {
  Add("PutText", {x, y}).Text = text ? text : "";
}

void RecordingExportSink::PutPicture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bytes,
                                     const uint8_t* dib, uint32_t rop) {
  ExportSinkCall& call = Add("PutPicture", {x1, y1, x2, y2, bytes, int32_t(rop)});
  if (dib && bytes > 0) call.Picture.assign(dib, dib + bytes);
}

std::vector<std::string> RecordingExportSink::Operations() const {
  std::vector<std::string> names;
  names.reserve(calls_.size());
  for (const ExportSinkCall& call : calls_) names.push_back(call.Operation);
  return names;
}

}  // namespace lumen::engine
