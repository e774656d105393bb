// An export sink that keeps every call it is given, in order, with its arguments: the engine's
// record of exported markup, which tests read and the converter turns into files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/export_sink.h"

namespace lumen::engine {

struct ExportSinkCall {
  std::string Operation;            // the operation's name, as in IKvExportSink
  std::vector<int32_t> Values;      // its integer arguments in order (ring sizes and points unrolled)
  std::string Text;                 // PutText's text, SetFont's face name
  std::vector<uint8_t> Picture;     // PutPicture's packed DIB
  LOGFONT Font{};                   // SetFont's font
};

class RecordingExportSink final : public IKvExportSink {
 public:
  void SetRasterOp(int32_t code) override;
  void PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void ResetFill(int32_t value) override;
  void PutCircle(int32_t x, int32_t y, int32_t radius, int16_t filled) override;
  void PutPolyline(int32_t count, const int32_t* points, int32_t filled) override;
  void PutPolyPolygon(int32_t rings, const int32_t* ring_sizes, int32_t count, const int32_t* points,
                      int32_t filled) override;
  void SetColor1(int32_t red, int32_t green, int32_t blue) override;
  void SetHatch(int32_t kind, int32_t style) override;
  void SetColor2(int32_t red, int32_t green, int32_t blue) override;
  void SetBackground2() override;
  void SetBackground1() override;
  void SetLineWidth(int32_t width) override;
  void SetFont(int32_t size, const LOGFONT* font) override;
  void PutText(int32_t x, int32_t y, const char* text) override;
  void PutPicture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bytes, const uint8_t* dib,
                  uint32_t rop) override;

  const std::vector<ExportSinkCall>& Calls() const { return calls_; }
  // The operation names in order, for comparing call sequences.
  std::vector<std::string> Operations() const;
  void Clear() { calls_.clear(); }

 private:
  ExportSinkCall& Add(const char* operation, std::vector<int32_t> values = {});
  std::vector<ExportSinkCall> calls_;
};

}  // namespace lumen::engine
