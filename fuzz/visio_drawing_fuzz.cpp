// A Visio drawing as the drawing viewer reads and draws it: libvisio's reading of the bytes into the
// page recorder, then every page drawn by the librevenge painter into a metafile, as the Visio filter
// has its pages drawn.
#include <libvisio/libvisio.h>
#include <librevenge-stream/librevenge-stream.h>

#include "gdi/metafile.h"
#include "revenge_drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  librevenge::RVNGStringStream input(data, static_cast<unsigned>(size));
  if (!libvisio::VisioDocument::isSupported(&input)) return 0;
  input.seek(0, librevenge::RVNG_SEEK_SET);
  lumen::revenge::RevengeRecorder recorder;
  if (!libvisio::VisioDocument::parse(&input, &recorder)) return 0;
  for (size_t page = 0; page < recorder.PageCount() && page < 8; ++page) {
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    if (!dc) return 0;
    lumen::revenge::RevengeDcPainter painter(dc, RECT{0, 0, 300, 440});
    recorder.Replay(page, painter);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  }
  return 0;
}
