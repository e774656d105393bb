// A grid block of a content page (type 261): the cell grid of a spreadsheet page, with its column
// widths and row heights, merged ranges, cell fills and cell borders. The block compiles its records
// into per-line tables the first time it is drawn after they arrive, and draws the light gray grid
// lines (broken inside merged ranges), the fills and the borders. Cell texts come in text blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "com/hresult.h"
#include "control/content/block_draw_params.h"
#include "control/content/content_block.h"
#include "control/content/content_chunks.h"

namespace lumen::control {

class CGridBlock : public CContentBlock {
 public:
  // The header record after its code: left, top, right, bottom, one value not used, column count,
  // row count; the column widths and row heights follow it.
  static constexpr int32_t kHeaderSize = 28;
  // The code of the page's data records for this block type.
  static constexpr int32_t kDataRecordCode = 21;
  // More columns or rows than this mean a damaged header.
  static constexpr int32_t kMaxLines = 1 << 20;
  // Entries of all line tables together; records that would add more are dropped, so that a few
  // records spanning huge ranges cannot take all memory.
  static constexpr size_t kMaxEntries = size_t(1) << 20;

  // Record kinds.
  static constexpr int32_t kCellFont = 1;
  static constexpr int32_t kBorder = 2;
  static constexpr int32_t kMerge = 3;
  static constexpr int32_t kFill = 6;

  // Border flags.
  static constexpr int32_t kLeftEdge = 0x01;
  static constexpr int32_t kTopEdge = 0x02;
  static constexpr int32_t kRightEdge = 0x04;
  static constexpr int32_t kBottomEdge = 0x08;
  static constexpr int32_t kInnerLines = 0x10;
  static constexpr int32_t kOutline = 0x20;

  // The gray of the grid lines.
  static constexpr COLORREF kGridLineColor = 0xB0B0B0;

  struct Range {
    int32_t FirstRow = 0, FirstColumn = 0, LastRow = 0, LastColumn = 0;
  };
  struct Border {
    int32_t Span = 0;   // cells along the line
    int32_t Style = 0;  // 1 solid, 2 dashed, 3 dotted, 4 dash-dot, 5 dash-dot-dot, 6 double
    int32_t Width = 0;  // device pixels
    COLORREF Color = 0;
  };
  struct BorderRecord {
    Range Cells;
    int32_t Flags = 0;
    int32_t Style = 0;
    int32_t Width = 0;
    COLORREF Color = 0;
  };
  struct Fill {
    int32_t ColumnSpan = 0;
    int32_t RowSpan = 0;
    int32_t Background = -1;  // hatch background; negative: none
    COLORREF Color = 0;
    int32_t Type = 0;  // 1 solid, 2 to 7 hatched
  };
  // What one row or column line carries, by start index across (merges) or along (borders, fills) it.
  struct LineEntries {
    std::map<int32_t, int32_t> Merges;  // first index -> last index of the merged range across the line
    std::multimap<int32_t, Border> Borders;
    std::multimap<int32_t, Fill> Fills;
  };

  CGridBlock() : CContentBlock(kGridBlockType) {}

  // Reads the header record that follows the block code in a page, with its widths and heights, and
  // builds the line tables. E_FAIL when the record is cut short or gives a count that cannot be right.
  HRESULT ReadHeader(ContentRecordSource& source);
  // Builds the line tables when both counts are above 0 and both size arrays are there; otherwise
  // the grid stays unbuilt and draws nothing.
  void BuildLines();

  // Hands over one data record as the page reads it: its code (21) and `bytes`, the record after the
  // code. E_INVALIDARG for another code; otherwise ReadContentData's result.
  HRESULT AddDataRecord(int32_t code, const uint8_t* bytes, size_t length);
  // Appends one chunk of grid records, compiled at the next drawing. 0.
  int AddData(ContentChunk chunk);

  // Compiles the chunks that arrived since the last drawing, then draws the grid lines (only with
  // ShowGrid), the fills and the borders. 1 when the block has no chunk, else 0 (nothing drawn when
  // the block is not enabled or the grid is unbuilt). Records are read by their length; a length
  // below 8 or beyond the chunk ends the chunk, and a record too short for its fields or with a
  // range outside the grid is dropped.
  int Draw(const BlockDrawParams& params);

  // A grid point in device units: no flip and no rotation, grids are Y-down.
  static POINT ToDevice(const BlockDrawParams& params, double x, double y);

  // Compiles what has not been compiled yet; drawing does this first.
  void Compile();

  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Unused = 0;
  int32_t ColumnCount = 0, RowCount = 0;
  std::vector<int32_t> ColumnWidths;
  std::vector<int32_t> RowHeights;

  bool IsBuilt() const { return built_; }
  // Line positions: column line i at the sum of the widths of columns 0 to i - 1, row lines likewise.
  const std::vector<int64_t>& ColumnLines() const { return columnX_; }
  const std::vector<int64_t>& RowLines() const { return rowY_; }
  // The entries of one line; null for a line that has none.
  const LineEntries* RowLine(int32_t index) const;
  const LineEntries* ColumnLine(int32_t index) const;
  const std::vector<Range>& MergedRanges() const { return merged_; }
  const std::vector<BorderRecord>& BorderRecords() const { return borders_; }
  const ContentChunkList& Chunks() const { return chunks_; }

 private:
  struct Visible {
    double Left, Top, Right, Bottom;
  };
  bool ValidRange(Range* range) const;
  void CompileRecord(int32_t kind, const uint8_t* record, size_t length);
  void CompileBorder(const uint8_t* record);
  void CompileMerge(const uint8_t* record);
  void CompileFill(const uint8_t* record);
  void DrawGridLines(const BlockDrawParams& params, const Visible& visible) const;
  void DrawFills(const BlockDrawParams& params, const Visible& visible) const;
  void DrawBorders(const BlockDrawParams& params, const Visible& visible) const;

  ContentChunkList chunks_;
  size_t compiledChunks_ = 0;
  bool built_ = false;
  std::vector<int64_t> columnX_;
  std::vector<int64_t> rowY_;
  std::map<int32_t, LineEntries> rowLines_;
  std::map<int32_t, LineEntries> columnLines_;
  size_t entries_ = 0;
  std::vector<Range> merged_;
  std::vector<BorderRecord> borders_;
};

}  // namespace lumen::control
