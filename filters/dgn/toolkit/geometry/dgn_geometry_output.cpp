#include "geometry/dgn_geometry_output.h"

#include "geometry/dgn_colors.h"

namespace dgn {

void DgnGeometryOutput::Destroy(uint32_t flags) {
  if (flags & 1) delete this;
}

COLORREF DgnFullOutput::PaletteColor(int32_t color) { return dgn_color_to_rgb(color, &GetSymbology()); }

DgnFullOutput* AsFullOutput(DgnGeometryOutput* output) {
  if (!output) return nullptr;
  const int32_t kind = output->GetOutputKind();
  return kind == kOutputDrawing || kind == kOutputRecording ? dynamic_cast<DgnFullOutput*>(output) : nullptr;
}

}  // namespace dgn
