// Picture elements made from a metafile: symbols and status stamps fitted into a square at a view
// position. Pictures from the clipboard come with the clipboard reader.
#include <algorithm>

#include "control/markup/markup_entity.h"
#include "control/markup/markup_user_set.h"

namespace lumen::control {

namespace {

int SetMetafilePicture(CMarkupEntity& e, int16_t subtype, int x, int y, int size, HENHMETAFILE metafile) {
  if (!metafile) return 0;
  const UINT bytes = GetEnhMetaFileBits(metafile, 0, nullptr);
  ENHMETAHEADER header{};
  if (bytes == 0 || GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return 0;
  std::vector<uint8_t> data(bytes);
  if (GetEnhMetaFileBits(metafile, bytes, data.data()) != bytes) return 0;
  // Fitted into the square keeping its proportions; a picture without extent fills the square.
  const double bw = header.rclBounds.right, bh = header.rclBounds.bottom;
  const double g = bw > 0 && bh > 0 ? std::min(size / bw, size / bh) : 0.0;
  const double w = g > 0 ? static_cast<int>(bw * g) : size, h = g > 0 ? static_cast<int>(bh * g) : size;
  e.Data = std::move(data);
  e.Type = markup_type::kPicture;
  e.SubType = subtype;
  e.Alternative = 0;
  const MarkupDocumentView& view = DocumentViewOf(e);
  const auto toMarkup = [&](double px, double py) {
    const MarkupPoint p{px, py, 0.0};
    return view.IsThreeD() ? p : view.ViewToMarkup(p);
  };
  e.Corner1 = toMarkup(x, y);
  e.Corner2 = toMarkup(x + w, y + h);
  return 1;
}

}  // namespace

int CMarkupEntity::SetSymbolPicture(int x, int y, int size, HENHMETAFILE metafile) {
  return SetMetafilePicture(*this, markup_subtype::kSymbol, x, y, size, metafile);
}

int CMarkupEntity::SetStampPicture(int x, int y, int size, HENHMETAFILE metafile) {
  return SetMetafilePicture(*this, markup_subtype::kStamp, x, y, size, metafile);
}

int CMarkupEntity::PasteFromClipboard() { return 0; }

}  // namespace lumen::control
