// The reader of stereolithography files, ASCII and binary: recognises the kind from the start of a
// stream and reads its triangles into a sink, in the pieces and with the progress the STL filter
// reports. Counts and sizes from the file are checked against the stream before they are used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/storage.h"

namespace lumen::stl {

enum class StlKind { None = 0, Ascii = 1, Binary = 2 };

struct StlFormat {
  StlKind kind = StlKind::None;
  uint64_t size = 0;  // of the stream, as Stat gives it
};

// Reads up to 200 bytes from the start and, for the binary form, the count at offset 80. A binary
// file is one whose size is exactly 84 + 50 x count, whatever its 80-byte header says (headers often
// begin "solid"); otherwise an ASCII file holds "SOLID" and "FACET" in its first 199 bytes, without
// regard to case. E_FAIL for anything else.
HRESULT RecogniseStl(IStream* stream, StlFormat* format);

// Where the reader's triangles and progress go.
class StlSink {
 public:
  virtual ~StlSink() = default;
  // A triangle as read: three vertices (x, y, z each) and the facet's normal.
  virtual HRESULT Triangle(const float vertices[9], const float normal[3]) = 0;
  // Percent of the file read so far; true asks the reader to stop.
  virtual bool Progress(LONG percent) = 0;
  // The triangles a binary file holds, once its count is known to fit the stream, before the first
  // of them comes.
  virtual void Expect(uint32_t triangles) {}
};

// Binary records are read in pieces of kReadSize bytes (whole records), ASCII lines are cut after
// kMaxLine characters; binary progress is reported every kProgressStep triangles.
class StlReader {
 public:
  static constexpr ULONG kReadSize = 5000;
  static constexpr size_t kMaxLine = 128;
  static constexpr uint32_t kProgressStep = 1024;

  StlReader(IStream* stream, StlFormat format, StlSink& sink) : stream_(stream), format_(format), sink_(sink) {}

  // Reads from the start of the stream. E_ABORT when the sink asked to stop; E_FAIL when the binary
  // count does not fit the stream or the records end before it; a failure of the sink stops the read
  // and is the result.
  HRESULT Read();

 private:
  HRESULT ReadBinary();
  HRESULT ReadAscii();
  // The next whole 50-byte record, or null at the end of the data.
  const uint8_t* NextRecord();
  // The next line: characters below 0x20 dropped, at most kMaxLine of them.
  void ReadLine(std::string* line);
  int NextChar();

  IStream* stream_;
  StlFormat format_;
  StlSink& sink_;
  uint8_t buffer_[kReadSize];
  size_t position_ = 0;
  size_t fill_ = 0;
  uint64_t total_ = 0;
  bool end_ = false;
  bool abort_ = false;
};

// "%*s %e %e %e" on a line: skips one word, then reads up to three numbers in the C locale. The
// number of values read (they are stored in `values` as they come), or -1 when the line has no word.
int ScanWordAndNumbers(std::string_view line, float values[3]);

}  // namespace lumen::stl
