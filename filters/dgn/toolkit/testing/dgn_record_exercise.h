// Drives the record readers over arbitrary bytes, as the fuzz target does and as the tests replay the
// inputs that once broke them: the first byte chooses the road (bit 0: records without the GRAPHICS
// flag are 3D; bit 1: V7 records; bit 2: the rest is an element stream of a header and zlib data),
// the rest are records back to back. Every element made is dumped, written back and prepared; then
// the file groups its components and indexes its levels, top-level elements draw into a recording
// output (headers with their components), graphic elements hand it their symbology and draw, and
// views answer their extent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/dgn_element_stream.h"
#include "core/dgn_file.h"
#include "core/dgn_stream.h"
#include "core/dgn_zstream.h"
#include "dgn_recording_output.h"
#include "elements/dgn_bspline_elements.h"
#include "elements/dgn_views.h"
#include "geometry/dgn_graphic_element.h"
#include "kernel/little_endian.h"

namespace dgn::testing {

inline void ExerciseElement(DgnElement* element) {
  if (!element) return;
  element->Dump([](const char*) {});
  DgnByteBuffer out(256);
  DgnRecordWriter writer(out);
  element->WriteV8(writer);
  element->Prepare();
}

inline void ExerciseTables(DgnFile& file) {
  dgn_group_complex_elements(&file);
  file.BuildLevelIndex();
  RecordingOutput output;
  for (DgnNode* node = file.GetNext(); node && node != file.GetEndMarker(); node = node->GetNext()) {
    // Top-level elements draw, headers with their components.
    if (auto* element = dynamic_cast<DgnElement*>(node); element && node->GetOwner() == &file) {
      element->Draw(nullptr, &output);
      output.Clear();
    }
    if (auto* graphic = dynamic_cast<DgnGraphicElement*>(node)) {
      graphic->ApplySymbology(nullptr, &output);
      if (node->GetOwner() != &file) graphic->Draw(nullptr, &output);  // components, on their own
      graphic->IsHidden();
      if (auto* surface = dynamic_cast<DgnBsplineSurface*>(node)) surface->DrawShaded(nullptr, &output);
    } else if (auto* view = dynamic_cast<DgnView*>(node)) {
      DgnViewInfo info;
      view->GetViewInfo(&info);
      view->GetLevelMask();
    }
  }
  file.GetColorTable();
  file.GetActiveModel();
}

inline void ExerciseRecords(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const uint8_t mode = data[0];
  DgnFile file;
  file.SetV8(!(mode & 2));
  if (mode & 4) {
    DgnMemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1), false);
    DgnZStream zstream(4096, 8192);
    dgn_read_element_stream(zstream, stream, [&](const uint8_t* record, uint32_t length) {
      ExerciseElement(file.NewElement(record, length, mode & 1));
    });
    return;
  }
  size_t at = 1;
  while (at + 4 <= size) {
    const uint8_t* record = data + at;
    const uint32_t available = static_cast<uint32_t>(size - at);
    const uint64_t length = (mode & 2) ? uint64_t(lumen::little_endian::U16(record + 2)) * 2 + 4
                            : available >= 12 ? uint64_t(lumen::little_endian::U32(record + 8)) * 2 + 4
                                              : 4;
    ExerciseElement((mode & 2) ? file.NewElementV7(record, available) : file.NewElement(record, available, mode & 1));
    at += static_cast<size_t>(length < available ? length : available);
  }
  ExerciseTables(file);
}

}  // namespace dgn::testing
