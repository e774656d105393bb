/*
 * Writes one page as an EMF or PDF file and replays recorded markup calls onto a device context.
 * WriteVectorFile replaces unusable sizes with defaults and picks the writer for the format. Each
 * writer opens a DC, works out the scale that fits the page into it and lets the caller's
 * PageDrawer draw, so the drawer needs no knowledge of the file behind the DC. The result is built
 * in memory or in a temporary file before the target is replaced. PlayExportCalls feeds calls in
 * order to an ExportPlayer, whose colours, hatch, width and font carry over from one call to the
 * next.
 */
#include "vector_outputs.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "gdi/metafile.h"
#include "format_name.h"
#include "kernel/file_replace.h"
#include "kernel/files.h"
#include "kernel/paths.h"
#include "print/winspool.h"
#include "ui/common_dialogs.h"

namespace lumen::engine {
namespace {

// The GDI state the recorded calls build up, turned into pens and brushes as shapes need them.
class ExportPlayer {
 public:
  ExportPlayer(HDC dc, const VectorPlacement& placement, double page_height)
      : dc_(dc), p_(placement), pageHeight_(page_height) {
    // Text and the gaps of hatched brushes leave what lies beneath them visible instead of
    // painting a background box.
    SetBkMode(dc_, TRANSPARENT);
  }
  // GDI does not delete an object that is still selected, so stock objects are selected in place
  // of the player's own before those are deleted.
  ~ExportPlayer() {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
    if (font_) {
      SelectObject(dc_, GetStockObject(SYSTEM_FONT));
      DeleteObject(font_);
    }
  }

  // State calls only change members; shapes turn them into GDI objects through Select when drawn.
  // Operations not matched here are skipped.
  void Play(const ExportSinkCall& call) {
    const std::vector<int32_t>& v = call.Values;
    const std::string& op = call.Operation;
    // Operands a short record lacks read as 0, so the branches below can index without checking
    // the size.
    auto at = [&](size_t i) { return i < v.size() ? v[i] : 0; };
    if (op == "SetRasterOp") {
      // GDI's binary raster operations run from 1 to 16. The mode stays on the DC until RestoreDC
      // in PlayExportCalls.
      SetROP2(dc_, std::clamp(at(0), 1, 16));
    } else if (op == "SetColor1") {
      line_ = RGB(at(0), at(1), at(2)), background_ = false;
    } else if (op == "SetColor2") {
      fill_ = RGB(at(0), at(1), at(2)), background_ = false;
    } else if (op == "SetBackground1" || op == "SetBackground2") {
      // Affects fills only: Select paints them white while this is set, and either colour call
      // ends it.
      background_ = true;
    } else if (op == "SetHatch") {
      // Only fill kind 2 is a hatch, with its style held to GDI's 0 to 5; -1 stands for a solid
      // fill.
      hatch_ = at(0) == 2 ? std::clamp(at(1), 0, 5) : -1;
    } else if (op == "SetLineWidth") {
      width_ = std::max(0, at(0));
    } else if (op == "PutLine") {
      Select(false);
      POINT line[2] = {Map(at(0), at(1)), Map(at(2), at(3))};
      Polyline(dc_, line, 2);
    } else if (op == "PutCircle") {
      Select(at(3) != 0);
      const POINT c = Map(at(0), at(1));
      // The radius is scaled on its own, without the origin or the y flip that Map applies to
      // positions.
      const int r = static_cast<int>(std::lround(at(2) * p_.scale));
      Ellipse(dc_, c.x - r, c.y - r, c.x + r, c.y + r);
    } else if (op == "PutPolyline") {
      PlayPolyline(v);
    } else if (op == "PutPolyPolygon") {
      PlayPolyPolygon(v);
    } else if (op == "SetFont") {
      LOGFONT font = call.Font;
      // Scaling keeps the sign of lfHeight, which tells GDI whether it means character or cell
      // height: -12 at scale 1.5 becomes -18.
      font.lfHeight = static_cast<LONG>(std::lround(font.lfHeight * p_.scale));
      if (font_) SelectObject(dc_, GetStockObject(SYSTEM_FONT)), DeleteObject(font_);
      font_ = CreateFontIndirect(&font);
      if (font_) SelectObject(dc_, font_);
    } else if (op == "PutText") {
      const POINT at_point = Map(at(0), at(1));
      // Text takes the line colour, not the fill colour.
      SetTextColor(dc_, line_);
      TextOutA(dc_, at_point.x, at_point.y, call.Text.c_str(), static_cast<int>(call.Text.size()));
    } else if (op == "PutPicture" && call.Picture.size() >= 40) {
      const POINT a = Map(at(0), at(1)), b = Map(at(2), at(3));
      const auto* info = reinterpret_cast<const BITMAPINFO*>(call.Picture.data());
      // A negative biHeight marks a top-down bitmap, so the row count is its absolute value;
      // StretchDIBits still reads the sign from the header.
      const int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
      // The corners come as the picture's foot and head: it stands upright between them.
      const LONG top = std::min(a.y, b.y), height = std::abs(b.y - a.y);
      // The pixels are read from directly behind the 40-byte header, so the picture must carry no
      // colour table. The width keeps its sign, and corners given right to left mirror the
      // picture.
      StretchDIBits(dc_, a.x, top, b.x - a.x, height, 0, 0, w, h, call.Picture.data() + 40, info, DIB_RGB_COLORS,
                    SRCCOPY);
    }
  }

 private:
  // Flips y about the page height before the origin and scale apply. With height 1000, origin 0
  // and scale 0.5, the point (100, 200) lands on (50, 400).
  POINT Map(int32_t x, int32_t y) const {
    return {static_cast<LONG>(std::lround((x - p_.originX) * p_.scale)),
            static_cast<LONG>(std::lround((pageHeight_ - y - p_.originY) * p_.scale))};
  }
  // Rebuilds pen and brush from the current state; each shape calls it just before drawing. The
  // old objects are swapped for stock ones first so that they can be deleted.
  void Select(bool filled) {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
    // Thin lines keep at least one unit: width 1 at scale 0.25 rounds to 0 and is raised to 1.
    pen_ = CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(width_ * p_.scale))), line_);
    brush_ = nullptr;
    if (filled) {
      const COLORREF colour = background_ ? RGB(255, 255, 255) : fill_;
      brush_ = hatch_ >= 0 ? CreateHatchBrush(hatch_, colour) : CreateSolidBrush(colour);
    }
    SelectObject(dc_, pen_);
    // Without a brush of its own the shape gets the null brush, so an unfilled circle is only
    // outlined.
    SelectObject(dc_, brush_ ? static_cast<HGDIOBJ>(brush_) : GetStockObject(NULL_BRUSH));
  }
  // Stops at the end of the values, so a record with too few pairs yields fewer points than count.
  std::vector<POINT> Points(const std::vector<int32_t>& v, size_t from, size_t count) const {
    std::vector<POINT> points;
    for (size_t i = 0; i < count && from + 2 * i + 1 < v.size(); ++i) points.push_back(Map(v[from + 2 * i], v[from + 2 * i + 1]));
    return points;
  }
  // count, the pairs, filled.
  void PlayPolyline(const std::vector<int32_t>& v) {
    if (v.empty()) return;
    const size_t count = static_cast<size_t>(std::max(0, v[0]));
    const std::vector<POINT> points = Points(v, 1, count);
    // The flag follows the pairs: for {3, six coordinates, 1} it sits at index 1 + 2 * 3 = 7. A
    // record cut short has no flag and is drawn as an open line.
    const bool filled = v.size() > 1 + 2 * count && v[1 + 2 * count] != 0;
    Select(filled);
    if (filled) {
      Polygon(dc_, points.data(), static_cast<int>(points.size()));
    } else {
      Polyline(dc_, points.data(), static_cast<int>(points.size()));
    }
  }
  // rings, ring sizes, count, the pairs, filled.
  void PlayPolyPolygon(const std::vector<int32_t>& v) {
    if (v.empty()) return;
    const size_t rings = static_cast<size_t>(std::max(0, v[0]));
    if (v.size() < 2 + rings) return;
    std::vector<INT> sizes(v.begin() + 1, v.begin() + 1 + static_cast<ptrdiff_t>(rings));
    // For two rings of 3 and 4 points the values are {2, 3, 4, 7, fourteen coordinates, filled}:
    // count is at index 3, the pairs start at 4 and the flag is at 18.
    const size_t count = static_cast<size_t>(std::max(0, v[1 + rings]));
    const std::vector<POINT> points = Points(v, 2 + rings, count);
    int64_t total = 0;
    for (INT s : sizes) total += std::max(0, s);
    // PolyPolygon walks the points by the ring sizes, so a record whose sizes do not add up to the
    // points read is dropped.
    if (total != static_cast<int64_t>(points.size())) return;
    const bool filled = v.size() > 2 + rings + 2 * count && v[2 + rings + 2 * count] != 0;
    Select(filled);
    PolyPolygon(dc_, points.data(), sizes.data(), static_cast<int>(rings));
  }

  HDC dc_;
  VectorPlacement p_;
  double pageHeight_;
  COLORREF line_ = 0, fill_ = 0;
  bool background_ = false;
  // Line width is in document units and is scaled only when Select makes the pen.
  int hatch_ = -1, width_ = 1;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
};

bool WriteEmf(const std::string& path, double width, double height, double units_to_mm, const PageDrawer& draw,
              std::string* error) {
  const double scale = std::min(4999.0 / width, 4999.0 / height);
  // Adding 0.9 keeps a product just below a whole number from losing a unit. A page of 200 x 100
  // gets scale 24.995 and a picture of 4999 x 2500.
  const int w = static_cast<int>(width * scale + 0.9), h = static_cast<int>(height * scale + 0.9);
  // The frame is in hundredths of a millimetre: 210 mm gives 21000. A page too small for one such
  // step passes no frame.
  const RECT frame{0, 0, static_cast<LONG>(width * units_to_mm * 100), static_cast<LONG>(height * units_to_mm * 100)};
  HDC dc = CreateEnhMetaFile(nullptr, nullptr, frame.right > 0 && frame.bottom > 0 ? &frame : nullptr, "Lumener\0");
  if (!dc) return *error = "the metafile cannot be made", false;
  draw(dc, w, h, VectorPlacement{0.0, 0.0, scale});
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (!metafile) return *error = "the metafile cannot be made", false;
  // The first call, without a buffer, returns the size; the second fills the bytes, after which
  // the metafile can be freed.
  std::vector<uint8_t> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  FileReplacement file;
  if (!file.Begin(NativePath(path))) return *error = path + ": " + std::strerror(errno), false;
  // write may take fewer bytes than asked, so the loop goes on from what is done; Commit is
  // reached only after the last byte.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(file.fd(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) return *error = path + ": " + std::strerror(errno), false;
    done += static_cast<size_t>(n);
  }
  if (!file.Commit()) return *error = path + ": " + std::strerror(errno), false;
  return true;
}

// The PDF printer writes its own file: a hidden one beside the target, renamed over it when whole.
bool WritePdf(const std::string& path, double width, double height, double units_to_mm, const PageDrawer& draw,
              std::string* error) {
  const std::string target = NativePath(path);
  std::string temp;
  const std::string folder = FolderOfNativePath(target);
  // The temporary file lies in the target's folder so that the rename stays within one file
  // system.
  const int fd = CreateUniqueFile(folder + "/.lumen-pdf-", ".tmp", 0644, &temp);
  if (fd < 0) return *error = path + ": " + std::strerror(errno), false;
  // Only the unique name is needed: the printer is given the path as its output file, not this
  // descriptor.
  close(fd);
  // DEVMODE holds paper sizes as shorts in tenths of a millimetre. 210 mm becomes 2100, and the
  // upper bound of 30000 still fits a short.
  auto tenths = [](double mm) { return static_cast<short>(std::clamp(mm * 10.0, 100.0, 30000.0)); };
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PRINTQUALITY | DM_YRESOLUTION | DM_ORIENTATION;
  mode.dmPaperSize = DMPAPER_USER;
  mode.dmPaperWidth = tenths(width * units_to_mm);
  mode.dmPaperLength = tenths(height * units_to_mm);
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPrintQuality = mode.dmYResolution = 300;
  HDC dc = print::CreatePrinterDC(print::kPdfPrinterName, &mode);
  bool ok = dc != nullptr;
  if (ok) {
    DOCINFOA info{sizeof(DOCINFOA), "Lumen", temp.c_str(), nullptr, 0};
    ok = StartDocA(dc, &info) > 0 && StartPage(dc) > 0;
    if (ok) {
      const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
      draw(dc, w, h, VectorPlacement{0.0, 0.0, std::min(w / width, h / height)});
      // Both the page and the document must end well before the file may replace the target.
      ok = EndPage(dc) > 0 && EndDoc(dc) > 0;
    }
    DeleteDC(dc);
  }
  std::error_code failure;
  if (ok) std::filesystem::rename(temp, target, failure);
  if (!ok || failure) {
    std::filesystem::remove(temp, failure);
    return *error = path + ": the PDF cannot be written", false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace

// Any other name gives kNone, which WriteVectorFile refuses with an error.
VectorFormat VectorFormatOf(std::string_view name) {
  const std::string upper = FormatNameKey(name);
  if (upper == "EMF") return VectorFormat::kEmf;
  if (upper == "PDF") return VectorFormat::kPdf;
  return VectorFormat::kNone;
}

void PlayExportCalls(HDC dc, const RecordingExportSink& calls, const VectorPlacement& placement, double page_height) {
  const int saved = SaveDC(dc);
  {
    // The inner block ends the player before RestoreDC. In the other order its destructor would
    // leave stock objects selected in place of the caller's pen, brush and font.
    ExportPlayer player(dc, placement, page_height);
    for (const ExportSinkCall& call : calls.Calls()) player.Play(call);
  }
  RestoreDC(dc, saved);
}

bool WriteVectorFile(VectorFormat format, const std::string& path, double width, double height, double units_to_mm,
                     const PageDrawer& draw, std::string* error) {
  std::string ignored;
  // The writers assign to *error without testing it, so a null pointer is replaced by a local
  // string.
  if (!error) error = &ignored;
  // Written as !(x > 0) so that NaN fails too. One bad side resets both, giving a 1 x 1 page
  // rather than an error.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) width = height = 1.0;
  // The fallback unit is one pixel at 96 per inch, about 0.265 mm.
  if (!(units_to_mm > 0) || !std::isfinite(units_to_mm)) units_to_mm = 25.4 / 96;
  switch (format) {
    case VectorFormat::kEmf: return WriteEmf(path, width, height, units_to_mm, draw, error);
    case VectorFormat::kPdf: return WritePdf(path, width, height, units_to_mm, draw, error);
    case VectorFormat::kNone: break;
  }
  return *error = "not a vector format", false;
}

}  // namespace lumen::engine
