#include "control/content/grid_block.h"

#include <algorithm>
#include <cmath>

#include "control/content/block_records.h"

namespace lumen::control {
namespace {

using records::I32;
using records::TruncToInt;

// Fixed parts of the records, code and length included.
constexpr size_t kBorderSize = 40;
constexpr size_t kMergeSize = 24;
constexpr size_t kFillSize = 36;

// Reads `count` int32 values in pieces, so that a count the stream does not back up ends at the
// stream's end instead of in one large allocation.
bool ReadValues(ContentRecordSource& source, int32_t count, std::vector<int32_t>* values) {
  values->clear();
  uint8_t piece[4096];
  for (int64_t left = int64_t(count) * 4; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, sizeof piece));
    if (!source.ReadBytes(piece, n)) return false;
    for (size_t i = 0; i < n; i += 4) values->push_back(I32(piece + i));
    left -= static_cast<int64_t>(n);
  }
  return true;
}

// Selects objects into a DC for one step and puts the DC's own back at its end.
class SelectedFor {
 public:
  SelectedFor(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedFor() { SelectObject(dc_, old_); }
  SelectedFor(const SelectedFor&) = delete;
  SelectedFor& operator=(const SelectedFor&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

void Segment(HDC dc, POINT from, POINT to) {
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

// Device coordinates moved by a pen width, held inside the int32 range.
int32_t Offset(int32_t value, int64_t by) {
  return TruncToInt(static_cast<double>(int64_t(value) + by));
}

}  // namespace

HRESULT CGridBlock::ReadHeader(ContentRecordSource& source) {
  int32_t fields[7];
  for (int32_t& field : fields)
    if (!source.ReadInt32(field)) return E_FAIL;
  Left = fields[0], Top = fields[1], Right = fields[2], Bottom = fields[3];
  Unused = fields[4];
  ColumnCount = fields[5], RowCount = fields[6];
  if (ColumnCount < 0 || RowCount < 0 || ColumnCount > kMaxLines || RowCount > kMaxLines) return E_FAIL;
  if (!ReadValues(source, ColumnCount, &ColumnWidths) || !ReadValues(source, RowCount, &RowHeights)) return E_FAIL;
  BuildLines();
  return S_OK;
}

void CGridBlock::BuildLines() {
  built_ = false;
  columnX_.clear();
  rowY_.clear();
  if (ColumnCount <= 0 || RowCount <= 0 || ColumnWidths.size() != size_t(ColumnCount) ||
      RowHeights.size() != size_t(RowCount)) {
    return;
  }
  columnX_.assign(size_t(ColumnCount) + 1, 0);
  for (int32_t i = 0; i < ColumnCount; ++i) columnX_[size_t(i) + 1] = columnX_[size_t(i)] + ColumnWidths[size_t(i)];
  rowY_.assign(size_t(RowCount) + 1, 0);
  for (int32_t i = 0; i < RowCount; ++i) rowY_[size_t(i) + 1] = rowY_[size_t(i)] + RowHeights[size_t(i)];
  built_ = true;
}

HRESULT CGridBlock::AddDataRecord(int32_t code, const uint8_t* bytes, size_t length) {
  if (code != kDataRecordCode) return E_INVALIDARG;
  ContentChunk data;
  HRESULT hr = ReadContentData(bytes, length, &data);
  if (SUCCEEDED(hr)) AddData(std::move(data));
  return hr;
}

int CGridBlock::AddData(ContentChunk chunk) {
  chunks_.push_back(std::move(chunk));
  return 0;
}

const CGridBlock::LineEntries* CGridBlock::RowLine(int32_t index) const {
  auto it = rowLines_.find(index);
  return it == rowLines_.end() ? nullptr : &it->second;
}

const CGridBlock::LineEntries* CGridBlock::ColumnLine(int32_t index) const {
  auto it = columnLines_.find(index);
  return it == columnLines_.end() ? nullptr : &it->second;
}

bool CGridBlock::ValidRange(Range* r) const {
  auto row = [&](int32_t v) { return v >= 0 && v < RowCount; };
  auto column = [&](int32_t v) { return v >= 0 && v < ColumnCount; };
  if (!row(r->FirstRow) || !row(r->LastRow) || !column(r->FirstColumn) || !column(r->LastColumn)) return false;
  if (r->FirstRow > r->LastRow) std::swap(r->FirstRow, r->LastRow);
  if (r->FirstColumn > r->LastColumn) std::swap(r->FirstColumn, r->LastColumn);
  return true;
}

void CGridBlock::Compile() {
  if (!built_) return;
  for (; compiledChunks_ < chunks_.size(); ++compiledChunks_) {
    records::WalkRecords(chunks_[compiledChunks_], [&](uint32_t kind, const uint8_t* record, size_t length) {
      CompileRecord(static_cast<int32_t>(kind), record, length);
      return true;
    });
  }
}

void CGridBlock::CompileRecord(int32_t kind, const uint8_t* record, size_t length) {
  switch (kind) {
    case kBorder:
      if (length >= kBorderSize) CompileBorder(record);
      break;
    case kMerge:
      if (length >= kMergeSize) CompileMerge(record);
      break;
    case kFill:
      if (length >= kFillSize) CompileFill(record);
      break;
    default: break;  // cell fonts are for the text blocks that hold the cell texts
  }
}

void CGridBlock::CompileBorder(const uint8_t* record) {
  BorderRecord b;
  b.Cells = {I32(record + 8), I32(record + 12), I32(record + 16), I32(record + 20)};
  b.Flags = I32(record + 24);
  b.Style = I32(record + 28);
  b.Width = I32(record + 32);
  b.Color = static_cast<COLORREF>(I32(record + 36)) & 0xFFFFFFu;
  if (!ValidRange(&b.Cells)) return;
  const Range& c = b.Cells;
  const bool outline_only = b.Flags == kOutline;
  const bool horizontal = (b.Flags & (kTopEdge | kBottomEdge | kInnerLines | kOutline)) != 0;
  const bool vertical = (b.Flags & (kLeftEdge | kRightEdge | kInnerLines | kOutline)) != 0;
  const int32_t row_from = (b.Flags & (kTopEdge | kOutline)) ? c.FirstRow : c.FirstRow + 1;
  const int32_t row_to = (b.Flags & (kBottomEdge | kOutline)) ? c.LastRow + 1 : c.LastRow;
  const int32_t column_from = (b.Flags & (kLeftEdge | kOutline)) ? c.FirstColumn : c.FirstColumn + 1;
  const int32_t column_to = (b.Flags & (kRightEdge | kOutline)) ? c.LastColumn + 1 : c.LastColumn;
  auto lines = [&](int32_t from, int32_t to) -> size_t {
    if (outline_only) return 2;
    return to >= from ? size_t(to - from) + 1 : 0;
  };
  const size_t adds = (horizontal ? lines(row_from, row_to) : 0) + (vertical ? lines(column_from, column_to) : 0);
  if (entries_ + adds > kMaxEntries) return;
  entries_ += adds;
  borders_.push_back(b);

  const Border across_columns{c.LastColumn - c.FirstColumn + 1, b.Style, b.Width, b.Color};
  const Border across_rows{c.LastRow - c.FirstRow + 1, b.Style, b.Width, b.Color};
  auto give = [&](std::map<int32_t, LineEntries>& table, int32_t from, int32_t to, int32_t start, const Border& border) {
    if (outline_only) {
      table[from].Borders.emplace(start, border);
      table[to].Borders.emplace(start, border);
      return;
    }
    for (int32_t line = from; line <= to; ++line) table[line].Borders.emplace(start, border);
  };
  if (horizontal) give(rowLines_, row_from, row_to, c.FirstColumn, across_columns);
  if (vertical) give(columnLines_, column_from, column_to, c.FirstRow, across_rows);
}

void CGridBlock::CompileMerge(const uint8_t* record) {
  Range r{I32(record + 8), I32(record + 12), I32(record + 16), I32(record + 20)};
  if (!ValidRange(&r)) return;
  if (r.FirstRow == r.LastRow && r.FirstColumn == r.LastColumn) return;
  const size_t adds = size_t(r.LastColumn - r.FirstColumn) + size_t(r.LastRow - r.FirstRow);
  if (entries_ + adds > kMaxEntries) return;
  entries_ += adds;
  merged_.push_back(r);
  for (int32_t c = r.FirstColumn + 1; c <= r.LastColumn; ++c) columnLines_[c].Merges[r.FirstRow] = r.LastRow;
  for (int32_t row = r.FirstRow + 1; row <= r.LastRow; ++row) rowLines_[row].Merges[r.FirstColumn] = r.LastColumn;
}

void CGridBlock::CompileFill(const uint8_t* record) {
  // Columns come first in this kind.
  Range r{I32(record + 12), I32(record + 8), I32(record + 20), I32(record + 16)};
  Fill f;
  f.Background = I32(record + 24);
  f.Color = static_cast<COLORREF>(I32(record + 28));
  f.Type = I32(record + 32);
  if (f.Type == 0 || !ValidRange(&r)) return;
  if (entries_ + 1 > kMaxEntries) return;
  ++entries_;
  f.ColumnSpan = r.LastColumn - r.FirstColumn + 1;
  f.RowSpan = r.LastRow - r.FirstRow + 1;
  const bool whole_grid = f.RowSpan == RowCount && f.ColumnSpan == ColumnCount;
  if (f.ColumnSpan < f.RowSpan || whole_grid)
    columnLines_[r.FirstColumn].Fills.emplace(r.FirstRow, f);
  else
    rowLines_[r.FirstRow].Fills.emplace(r.FirstColumn, f);
}

POINT CGridBlock::ToDevice(const BlockDrawParams& p, double x, double y) {
  return POINT{TruncToInt(p.X + double(TruncToInt((x - p.PageMinX - std::trunc(p.OffsetX)) * p.ScaleX))),
               TruncToInt(p.Y + double(TruncToInt((y - p.PageMinY - std::trunc(p.OffsetY)) * p.ScaleY)))};
}

int CGridBlock::Draw(const BlockDrawParams& params) {
  if (chunks_.empty()) return 1;
  Compile();
  HDC dc = params.Dc;
  if (!Enabled || !built_ || dc == nullptr) return 0;
  // Without a positive scale nothing is visible, and the visible area cannot be worked out.
  if (!(params.ScaleX > 0) || !(params.ScaleY > 0) || !std::isfinite(params.ScaleX) || !std::isfinite(params.ScaleY))
    return 0;
  // The visible area in the page units ToDevice maps from.
  Visible visible;
  visible.Left = params.PageMinX + std::trunc(params.OffsetX);
  visible.Top = params.PageMinY + std::trunc(params.OffsetY);
  visible.Right = params.PageMinX + std::trunc(params.Width / params.ScaleX + params.OffsetX);
  visible.Bottom = params.PageMinY + std::trunc(params.Height / params.ScaleY + params.OffsetY);

  // Hatched fills change the background; later blocks expect the DC as the page left it.
  const int old_mode = GetBkMode(dc);
  const COLORREF old_background = GetBkColor(dc);
  if (params.ShowGrid) DrawGridLines(params, visible);
  DrawFills(params, visible);
  DrawBorders(params, visible);
  SetBkColor(dc, old_background);
  SetBkMode(dc, old_mode);
  return 0;
}

void CGridBlock::DrawGridLines(const BlockDrawParams& p, const Visible& v) const {
  HDC dc = p.Dc;
  SetBkMode(dc, TRANSPARENT);
  HPEN pen = CreatePen(PS_SOLID, 1, kGridLineColor);
  {
    SelectedFor selected(dc, pen);
    auto cut_line = [&](const std::map<int32_t, LineEntries>& table, int32_t index, bool outer, double from, double to,
                        const std::vector<int64_t>& across, auto&& point) {
      double start = from;
      auto it = table.find(index);
      if (!outer && it != table.end()) {
        for (const auto& [first, last] : it->second.Merges) {
          const double end = double(across[size_t(first)]);
          if (start < end) Segment(dc, point(start), point(end));
          start = double(across[size_t(last) + 1]);
        }
      }
      if (start < to) Segment(dc, point(start), point(to));
    };
    for (int32_t r = 0; r <= RowCount; ++r) {
      const double y = double(rowY_[size_t(r)]);
      if (y < v.Top) continue;
      if (y > v.Bottom) break;
      cut_line(rowLines_, r, r == 0 || r == RowCount, Left, Right, columnX_,
               [&](double x) { return ToDevice(p, x, y); });
    }
    for (int32_t c = 0; c <= ColumnCount; ++c) {
      const double x = double(columnX_[size_t(c)]);
      if (x < v.Left) continue;
      if (x > v.Right) break;
      cut_line(columnLines_, c, c == 0 || c == ColumnCount, Top, Bottom, rowY_,
               [&](double y) { return ToDevice(p, x, y); });
    }
  }
  DeleteObject(pen);
}

void CGridBlock::DrawFills(const BlockDrawParams& p, const Visible& v) const {
  HDC dc = p.Dc;
  HBRUSH black = CreateSolidBrush(0);
  HPEN null_pen = CreatePen(PS_NULL, 0, 0);
  HGDIOBJ old_pen = SelectObject(dc, null_pen);
  HGDIOBJ old_brush = SelectObject(dc, black);
  HBRUSH made = nullptr;  // the brush made last, selected while it lives
  LOGBRUSH made_as{};
  bool compare = false;  // whether a new fill may reuse the brush made last

  auto fill = [&](int32_t column, int32_t row, const Fill& f) {
    double left = double(columnX_[size_t(column)]), top = double(rowY_[size_t(row)]);
    double right = double(columnX_[size_t(column) + size_t(f.ColumnSpan)]);
    double bottom = double(rowY_[size_t(row) + size_t(f.RowSpan)]);
    left = std::max(left, v.Left), top = std::max(top, v.Top);
    right = std::min(right, v.Right + 1), bottom = std::min(bottom, v.Bottom + 1);
    if (left >= right || top >= bottom) return;
    LOGBRUSH lb{BS_NULL, f.Color & 0xFFFFFFu, 0};
    static constexpr int kHatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL, HS_FDIAGONAL, HS_CROSS, HS_DIAGCROSS};
    if (f.Type == 1) {
      lb.lbStyle = BS_SOLID;
    } else if (f.Type >= 2 && f.Type <= 7) {
      lb.lbStyle = BS_HATCHED;
      lb.lbHatch = static_cast<ULONG_PTR>(kHatches[f.Type - 2]);
    } else {
      return;
    }
    if (lb.lbStyle == BS_HATCHED && f.Background >= 0) {
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, static_cast<COLORREF>(f.Background) & 0xFFFFFFu);
    } else {
      SetBkMode(dc, TRANSPARENT);
    }
    if (!compare || lb.lbStyle != made_as.lbStyle || lb.lbColor != made_as.lbColor || lb.lbHatch != made_as.lbHatch) {
      HBRUSH brush = CreateBrushIndirect(&lb);
      if (brush == nullptr) return;
      SelectObject(dc, brush);
      if (made != nullptr) DeleteObject(made);
      made = brush;
      made_as = lb;
      compare = true;
    }
    const POINT a = ToDevice(p, left, top), b = ToDevice(p, right, bottom);
    Rectangle(dc, a.x, a.y, Offset(b.x, 1), Offset(b.y, 1));
  };

  // A fill stored on column line c under row r and one stored on row line r under column c cover
  // the same cells.
  for (const auto& [column, entries] : columnLines_) {
    if (column >= ColumnCount) break;
    for (const auto& [row, f] : entries.Fills) fill(column, row, f);
  }
  // Each pass starts without a brush of its own.
  compare = false;
  for (const auto& [row, entries] : rowLines_) {
    if (row >= RowCount) break;
    for (const auto& [column, f] : entries.Fills) fill(column, row, f);
  }
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  if (made != nullptr) DeleteObject(made);
  DeleteObject(black);
  DeleteObject(null_pen);
}

void CGridBlock::DrawBorders(const BlockDrawParams& p, const Visible& v) const {
  HDC dc = p.Dc;
  SetBkMode(dc, TRANSPARENT);
  LOGPEN last{PS_SOLID, {0, 0}, 0};
  HPEN pen = CreatePenIndirect(&last);
  HGDIOBJ old_pen = SelectObject(dc, pen);

  // Selects the pen of a border; false for a style that draws nothing.
  auto use_pen = [&](const Border& b, bool* twice) {
    LOGPEN want{PS_SOLID, {b.Width, 0}, b.Color};
    *twice = false;
    switch (b.Style) {
      case 1: break;
      case 2: want.lopnStyle = PS_DASH, want.lopnWidth.x = 1; break;
      case 3: want.lopnStyle = PS_DOT, want.lopnWidth.x = 1; break;
      case 4: want.lopnStyle = PS_DASHDOT, want.lopnWidth.x = 1; break;
      case 5: want.lopnStyle = PS_DASHDOTDOT, want.lopnWidth.x = 1; break;
      case 6: *twice = true; break;
      default: return false;
    }
    if (want.lopnStyle != last.lopnStyle || want.lopnWidth.x != last.lopnWidth.x || want.lopnColor != last.lopnColor) {
      HPEN made = CreatePenIndirect(&want);
      if (made == nullptr) return false;
      SelectObject(dc, made);
      DeleteObject(pen);
      pen = made;
      last = want;
    }
    return true;
  };

  for (const auto& [row, entries] : rowLines_) {
    const double y = double(rowY_[size_t(row)]);
    if (y < v.Top || y > v.Bottom + 1) continue;
    for (const auto& [column, b] : entries.Borders) {
      double x1 = double(columnX_[size_t(column)]), x2 = double(columnX_[size_t(column) + size_t(b.Span)]);
      if (x2 < v.Left || x1 > v.Right + 1) continue;
      x1 = std::max(x1, v.Left), x2 = std::min(x2, v.Right + 1);
      bool twice = false;
      if (!use_pen(b, &twice)) continue;
      POINT a = ToDevice(p, x1, y), e = ToDevice(p, x2, y);
      if (twice) {
        Segment(dc, {a.x, Offset(a.y, -int64_t(b.Width))}, {e.x, Offset(e.y, -int64_t(b.Width))});
        Segment(dc, {a.x, Offset(a.y, b.Width)}, {e.x, Offset(e.y, b.Width)});
      } else {
        Segment(dc, a, e);
      }
    }
  }
  for (const auto& [column, entries] : columnLines_) {
    const double x = double(columnX_[size_t(column)]);
    if (x < v.Left || x > v.Right + 1) continue;
    for (const auto& [row, b] : entries.Borders) {
      double y1 = double(rowY_[size_t(row)]), y2 = double(rowY_[size_t(row) + size_t(b.Span)]);
      if (y2 < v.Top || y1 > v.Bottom + 1) continue;
      y1 = std::max(y1, v.Top), y2 = std::min(y2, v.Bottom + 1);
      bool twice = false;
      if (!use_pen(b, &twice)) continue;
      POINT a = ToDevice(p, x, y1), e = ToDevice(p, x, y2);
      if (twice) {
        Segment(dc, {Offset(a.x, -int64_t(b.Width)), a.y}, {Offset(e.x, -int64_t(b.Width)), e.y});
        Segment(dc, {Offset(a.x, b.Width), a.y}, {Offset(e.x, b.Width), e.y});
      } else {
        Segment(dc, a, e);
      }
    }
  }
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

}  // namespace lumen::control
