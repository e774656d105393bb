// Vector files of a page with its markups: EMF through our metafile recorder and PDF through the
// built-in PDF printer. The markups come as the calls a markup export drew into the engine's export
// sink, played back onto the file's DC.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/export_sink/recording_export_sink.h"
#include "gdi/gdi.h"

namespace lumen::engine {

enum class VectorFormat { kNone, kEmf, kPdf };

// By engine name or extension, without regard to case ("EMF", "pdf").
VectorFormat VectorFormatOf(std::string_view name);

// How document units map to the file's units: file = (document - origin) x scale.
struct VectorPlacement {
  double originX = 0.0, originY = 0.0;
  double scale = 1.0;
};

// Plays recorded export calls onto a DC through the placement. The calls' y runs up from the foot
// of a page `page_height` document units high, as markup export draws them; the DC's runs down.
void PlayExportCalls(HDC dc, const RecordingExportSink& calls, const VectorPlacement& placement, double page_height);

// The drawing of one page: the DC to draw on, its size in its units, and the placement of document
// units that fits a drawing of the given extent into it.
using PageDrawer = std::function<void(HDC dc, int width, int height, const VectorPlacement& placement)>;

// Writes one page, `width` x `height` document units of `units_to_mm` millimetres each, as the
// format's file. The EMF's frame is the page's size in millimetres and its picture about 5000 units
// on the longer side; the PDF's sheet is the page's size (at least 10 mm, at most 3 m a side). False
// with the reason in *error; the target is then untouched.
bool WriteVectorFile(VectorFormat format, const std::string& path, double width, double height, double units_to_mm,
                     const PageDrawer& draw, std::string* error);

}  // namespace lumen::engine
