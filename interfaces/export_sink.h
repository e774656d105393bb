// IKvExportSink: the drawing object a markup export draws into instead of a device context. It is
// a plain object interface (no IUnknown): its operations come in this order, SetRasterOp first.
// Coordinates are whole document units with y counted from the document's top (the markup engine
// mirrors them); colours are red, green, blue 0..255; flags are -1 for true and 0 for false.
//
// PutPicture comes after the fourteen drawing operations: markup pictures, symbols and stamps reach
// the sink as packed 24-bit DIBs through it, so that an export keeps them.
#pragma once

#include <cstdint>

#include "com/unknown.h"
#include "gdi/gdi.h"

class IKvExportSink {
 public:
  virtual void SetRasterOp(int32_t code) = 0;                                   // 1
  virtual void PutLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;     // 2
  virtual void ResetFill(int32_t value) = 0;                                    // 3
  virtual void PutCircle(int32_t x, int32_t y, int32_t radius, int16_t filled) = 0;  // 4
  // `points` holds `count` x, y pairs.
  virtual void PutPolyline(int32_t count, const int32_t* points, int32_t filled) = 0;  // 5
  // `rings` ring sizes, then `count` x, y pairs in all.
  virtual void PutPolyPolygon(int32_t rings, const int32_t* ring_sizes, int32_t count, const int32_t* points,
                              int32_t filled) = 0;                              // 6
  virtual void SetColor1(int32_t red, int32_t green, int32_t blue) = 0;         // 7
  virtual void SetHatch(int32_t kind, int32_t style) = 0;                       // 8
  virtual void SetColor2(int32_t red, int32_t green, int32_t blue) = 0;         // 9
  virtual void SetBackground2() = 0;                                            // 10
  virtual void SetBackground1() = 0;                                            // 11
  virtual void SetLineWidth(int32_t width) = 0;                                 // 12
  // `size` is the byte count the caller gives for the font record (60).
  virtual void SetFont(int32_t size, const LOGFONT* font) = 0;                  // 13
  virtual void PutText(int32_t x, int32_t y, const char* text) = 0;            // 14
  // A packed DIB of `bytes` bytes (40-byte header, 24-bit bottom-up rows) stretched over the box
  // from (x1, y1) to (x2, y2), y1 <= y2, with the raster operation `rop` (SRCCOPY).
  virtual void PutPicture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t bytes, const uint8_t* dib,
                          uint32_t rop) = 0;                                    // 15

 protected:
  ~IKvExportSink() = default;
};

// The engine hands its export sink out, and the markup engine takes it in, as the IUnknown pointer of
// their interfaces: the sink is a plain object, the pointer only carries it from one to the other.
inline IUnknown* ExportTargetOfSink(IKvExportSink* sink) { return reinterpret_cast<IUnknown*>(sink); }
inline IKvExportSink* ExportSinkOfTarget(IUnknown* target) { return reinterpret_cast<IKvExportSink*>(target); }
