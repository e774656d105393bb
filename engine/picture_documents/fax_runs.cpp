/*
 * Turns coded fax bits into packed rows by walking two code trees one bit at a time. For each
 * line, DecodeModifiedHuffman skips the line ends, then reads runs alternately from the white and
 * the black tree until they fill the width, painting the black ones. One BitReader serves all
 * lines, so each line starts at the very bit where the one before it stopped, without realigning
 * to a byte.
 */
#include "fax_runs.h"

#include "control/content/fax_g4_decoder.h"

namespace lumen::pictures {
namespace {

using Node = control::CFaxG4Decoder::CodeNode;

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), bits_(uint64_t(size) * 8) {}
  bool AtEnd() const { return at_ >= bits_; }
  int Peek(uint64_t ahead) const {
    const uint64_t i = at_ + ahead;
    // Bits past the end read as 0, so looking ahead needs no bounds check by the caller.
    return i < bits_ ? data_[i / 8] >> (7 - i % 8) & 1 : 0;
  }
  int Next() {
    const int bit = Peek(0);
    ++at_;
    return bit;
  }
  void Skip(uint64_t n) { at_ += n; }

 private:
  const uint8_t* data_;
  uint64_t bits_;
  uint64_t at_ = 0;
};

// Fill bits and end-of-line codes (eleven or more zeros, then a one) before a line.
void SkipLineEnds(BitReader& in) {
  for (;;) {
    uint64_t zeros = 0;
    while (!in.AtEnd() && in.Peek(zeros) == 0 && zeros < 64) ++zeros;
    if (zeros < 11 || in.Peek(zeros) != 1) return;
    in.Skip(zeros + 1);
  }
}

// One run: make-up codes until a terminating code; -1 for a code that does not exist.
int64_t ReadRun(BitReader& in, const Node* tree) {
  int64_t run = 0;
  int32_t code = 0;
  do {
    int32_t node = 0;
    do {
      if (in.AtEnd()) return -1;
      node = tree[node].next[in.Next()];
      // Node 0 is the root, so as a child it means that no code continues this way.
      if (node == 0) return -1;
    } while (tree[node].value < 0);
    code = tree[node].value;
    // A run of 200 is the make-up code 192 plus the terminating code 8; a run of exactly 192 still
    // needs a terminating 0.
    run += code;
  } while (code >= 64);
  return run;
}

void Blacken(uint8_t* row, uint64_t from, uint64_t to) {
  for (uint64_t x = from; x < to; ++x) row[x / 8] |= uint8_t(0x80 >> (x % 8));
}

}  // namespace

uint32_t DecodeModifiedHuffman(const uint8_t* data, size_t size, uint32_t width, uint32_t rows, uint8_t* out,
                               size_t rowBytes) {
  if (width == 0 || rowBytes * 8 < width) return 0;
  BitReader in(data, size);
  const Node* trees[2] = {control::CFaxG4Decoder::WhiteTree(), control::CFaxG4Decoder::BlackTree()};
  for (uint32_t line = 0; line < rows; ++line) {
    SkipLineEnds(in);
    uint64_t x = 0;
    // A line that begins black opens with a white run of 0.
    for (int colour = 0; x < width; colour ^= 1) {
      const int64_t run = ReadRun(in, trees[colour]);
      // The broken line is not counted, though black runs read before the fault are already in its
      // row.
      if (run < 0 || x + uint64_t(run) > width) return line;
      if (colour) Blacken(out + size_t(line) * rowBytes, x, x + uint64_t(run));
      x += uint64_t(run);
    }
  }
  return rows;
}

}  // namespace lumen::pictures
