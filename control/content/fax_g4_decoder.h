// Decoder of bilevel images coded two-dimensionally as Group 4 facsimile (ITU-T T.6): every line
// against the line above it, the first against an all-white line, up to the end-of-block mark. The
// coded bytes come from ReadSource; each decoded line goes to PutChanges as its changing elements or
// to PutRow as a packed row (1 = black, first pixel in the top bit).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace lumen::control {

// Coded data that cannot be decoded: a run-length code that does not exist, or a line that breaks
// the coding (changes that go backwards, more changes than the line can hold). Raised out of
// CFaxG4Decoder::Decode; the lines delivered before it stay delivered.
class CFaxG4DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CFaxG4Decoder {
 public:
  enum class Delivery { PackedRows = 0, Changes = 1 };

  static constexpr int32_t kSourceBufferSize = 1024;
  // Entries of each line array beyond the width: element 0, the three closing copies of the width
  // and room for the extra changes of zero-length runs.
  static constexpr int32_t kLineSlack = 25;
  // Widest line decoded; wider images are refused like an allocation failure.
  static constexpr int32_t kMaxWidth = 1 << 20;

  // One node of a run-length code tree: the run length of a leaf or -1, and the nodes that follow
  // on a 0 bit and on a 1 bit (0: no such branch; the root is never a follower).
  struct CodeNode {
    int32_t value;
    int32_t next[2];
  };
  static constexpr int32_t kTreeNodes = 208;
  // The constant trees of white and black run-length codes: root first, breadth first, the 1-child
  // of a node before its 0-child.
  static const CodeNode* WhiteTree();
  static const CodeNode* BlackTree();

  CFaxG4Decoder() = default;
  virtual ~CFaxG4Decoder() = default;
  CFaxG4Decoder(const CFaxG4Decoder&) = delete;
  CFaxG4Decoder& operator=(const CFaxG4Decoder&) = delete;

  // Decodes one block of `width` pixels per line and at most `rows` lines. Returns (width / 8) x
  // rows, or 0 without decoding when the line buffers cannot be had (also for a negative or too
  // large width or row count). Throws CFaxG4DecodeError on data that cannot be decoded.
  int32_t Decode(int32_t width, int32_t rows, Delivery delivery);

 protected:
  // Writes up to `capacity` coded bytes into `buffer`; returns how many, 0 when there are no more.
  virtual int32_t ReadSource(uint8_t* buffer, int32_t capacity);
  // A decoded line as a packed row of (width + 7) / 8 bytes; false stops decoding.
  virtual bool PutRow(const uint8_t* row, int32_t width);
  // A decoded line as its changing elements in increasing order, the first starting a black run;
  // a line that ends white ends with the width. False stops decoding.
  virtual bool PutChanges(const int32_t* positions, int32_t count);

 private:
  enum class LineEnd { Complete, EndOfBlock };

  void ResetReader();
  void Refill();
  unsigned NextBit() {
    unsigned bit = static_cast<unsigned>(bits_ >> 63);
    bits_ <<= 1;
    --bitCount_;
    return bit;
  }
  void SkipBits(int count) {
    bits_ <<= count;
    bitCount_ -= count;
  }
  int32_t ReadCode(const CodeNode* tree);
  int64_t ReadRun(const CodeNode* tree);
  LineEnd DecodeLine();
  void PackRow();

  // The source buffer and the bits taken from it but not yet used, most significant first.
  uint8_t source_[kSourceBufferSize] = {};
  int32_t sourceCount_ = 0;
  int32_t sourceIndex_ = 0;
  bool sourceDone_ = false;
  uint64_t bits_ = 0;
  int32_t bitCount_ = 0;

  int32_t width_ = 0;
  int32_t* reference_ = nullptr;  // the line above: -1, its changes, then the width three times
  int32_t referenceCount_ = 0;
  int32_t* coding_ = nullptr;  // the line being decoded: -1, then its changes
  int32_t codingCount_ = 0;
  int32_t codingCapacity_ = 0;
  std::vector<uint8_t> row_;
};

}  // namespace lumen::control
