#include "control/content/fax_g4_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace lumen::control {
namespace {

using CodeNode = CFaxG4Decoder::CodeNode;

struct RunCode {
  int32_t run;
  const char* bits;  // the code, first bit first
};

// The run-length codes of ITU-T T.4 that Group 4 uses: terminating codes 0 to 63, make-up codes 64
// to 1728, and the extended make-up codes 1792 to 2560 that both colours share.
constexpr RunCode kExtendedMakeUp[] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};

constexpr RunCode kWhiteCodes[] = {
    {0, "00110101"},    {1, "000111"},      {2, "0111"},        {3, "1000"},        {4, "1011"},
    {5, "1100"},        {6, "1110"},        {7, "1111"},        {8, "10011"},       {9, "10100"},
    {10, "00111"},      {11, "01000"},      {12, "001000"},     {13, "000011"},     {14, "110100"},
    {15, "110101"},     {16, "101010"},     {17, "101011"},     {18, "0100111"},    {19, "0001100"},
    {20, "0001000"},    {21, "0010111"},    {22, "0000011"},    {23, "0000100"},    {24, "0101000"},
    {25, "0101011"},    {26, "0010011"},    {27, "0100100"},    {28, "0011000"},    {29, "00000010"},
    {30, "00000011"},   {31, "00011010"},   {32, "00011011"},   {33, "00010010"},   {34, "00010011"},
    {35, "00010100"},   {36, "00010101"},   {37, "00010110"},   {38, "00010111"},   {39, "00101000"},
    {40, "00101001"},   {41, "00101010"},   {42, "00101011"},   {43, "00101100"},   {44, "00101101"},
    {45, "00000100"},   {46, "00000101"},   {47, "00001010"},   {48, "00001011"},   {49, "01010010"},
    {50, "01010011"},   {51, "01010100"},   {52, "01010101"},   {53, "00100100"},   {54, "00100101"},
    {55, "01011000"},   {56, "01011001"},   {57, "01011010"},   {58, "01011011"},   {59, "01001010"},
    {60, "01001011"},   {61, "00110010"},   {62, "00110011"},   {63, "00110100"},
    {64, "11011"},      {128, "10010"},     {192, "010111"},    {256, "0110111"},   {320, "00110110"},
    {384, "00110111"},  {448, "01100100"},  {512, "01100101"},  {576, "01101000"},  {640, "01100111"},
    {704, "011001100"}, {768, "011001101"}, {832, "011010010"}, {896, "011010011"}, {960, "011010100"},
    {1024, "011010101"}, {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"},
    {1280, "011011001"}, {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"},
    {1536, "010011001"}, {1600, "010011010"}, {1664, "011000"},    {1728, "010011011"},
};

constexpr RunCode kBlackCodes[] = {
    {0, "0000110111"},    {1, "010"},           {2, "11"},            {3, "10"},
    {4, "011"},           {5, "0011"},          {6, "0010"},          {7, "00011"},
    {8, "000101"},        {9, "000100"},        {10, "0000100"},      {11, "0000101"},
    {12, "0000111"},      {13, "00000100"},     {14, "00000111"},     {15, "000011000"},
    {16, "0000010111"},   {17, "0000011000"},   {18, "0000001000"},   {19, "00001100111"},
    {20, "00001101000"},  {21, "00001101100"},  {22, "00000110111"},  {23, "00000101000"},
    {24, "00000010111"},  {25, "00000011000"},  {26, "000011001010"}, {27, "000011001011"},
    {28, "000011001100"}, {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"},
    {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"}, {35, "000011010011"},
    {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"}, {39, "000011010111"},
    {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"},
    {48, "000001100100"}, {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"},
    {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"}, {55, "000000100111"},
    {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"}, {59, "000000101011"},
    {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
    {64, "0000001111"},    {128, "000011001000"},  {192, "000011001001"},  {256, "000001011011"},
    {320, "000000110011"}, {384, "000000110100"},  {448, "000000110101"},  {512, "0000001101100"},
    {576, "0000001101101"}, {640, "0000001001010"}, {704, "0000001001011"}, {768, "0000001001100"},
    {832, "0000001001101"}, {896, "0000001110010"}, {960, "0000001110011"}, {1024, "0000001110100"},
    {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"}, {1280, "0000001010010"},
    {1344, "0000001010011"}, {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"},
};

constexpr int kCodesPerTree = 104;
static_assert(std::size(kWhiteCodes) + std::size(kExtendedMakeUp) == kCodesPerTree);
static_assert(std::size(kBlackCodes) + std::size(kExtendedMakeUp) == kCodesPerTree);

// Builds a tree at compile time: first in insertion order, then renumbered breadth first with the
// 1-child before the 0-child. A code that is a prefix of another, or a repeated code, stops the
// build (a throw in a constant expression fails compilation), and so does a node count other than
// the one the code set implies.
template <size_t N>
constexpr std::array<CodeNode, CFaxG4Decoder::kTreeNodes> BuildTree(const RunCode (&codes)[N]) {
  constexpr int kScratch = 256;
  struct Scratch {
    int32_t value = -1;
    int32_t next[2] = {-1, -1};
  };
  std::array<Scratch, kScratch> nodes{};
  int count = 1;
  auto insert = [&](const RunCode& code) {
    int node = 0;
    for (const char* p = code.bits; *p != '\0'; ++p) {
      if (nodes[node].value >= 0) throw "a run-length code is the prefix of another";
      int bit = *p == '1' ? 1 : 0;
      if (nodes[node].next[bit] < 0) {
        if (count == kScratch) throw "too many nodes";
        nodes[node].next[bit] = count++;
      }
      node = nodes[node].next[bit];
    }
    if (nodes[node].value >= 0 || nodes[node].next[0] >= 0 || nodes[node].next[1] >= 0)
      throw "a run-length code is repeated or the prefix of another";
    nodes[node].value = code.run;
  };
  for (const RunCode& code : codes) insert(code);
  for (const RunCode& code : kExtendedMakeUp) insert(code);
  if (count != CFaxG4Decoder::kTreeNodes) throw "unexpected node count";

  std::array<int, kScratch> order{};
  std::array<int, kScratch> renumbered{};
  int head = 0, tail = 0;
  order[tail++] = 0;
  while (head < tail) {
    int node = order[head++];
    renumbered[node] = head - 1;
    for (int bit : {1, 0})
      if (nodes[node].next[bit] >= 0) order[tail++] = nodes[node].next[bit];
  }
  std::array<CodeNode, CFaxG4Decoder::kTreeNodes> tree{};
  for (int old = 0; old < count; ++old) {
    CodeNode& out = tree[renumbered[old]];
    out.value = nodes[old].value;
    for (int bit : {0, 1}) out.next[bit] = nodes[old].next[bit] >= 0 ? renumbered[nodes[old].next[bit]] : 0;
  }
  return tree;
}

constexpr auto kWhiteTree = BuildTree(kWhiteCodes);
constexpr auto kBlackTree = BuildTree(kBlackCodes);

// Sum over the leaves of 2^(16 - depth): a complete code would give 65536; the only gap in both
// code sets is the branch below seven 0 bits, where no run-length code begins with eight 0 bits.
constexpr int32_t CodeSpace(const std::array<CodeNode, CFaxG4Decoder::kTreeNodes>& tree, int node = 0,
                            int depth = 0) {
  if (tree[node].value >= 0) return int32_t(1) << (16 - depth);
  int32_t sum = 0;
  for (int bit : {0, 1})
    if (tree[node].next[bit] != 0) sum += CodeSpace(tree, tree[node].next[bit], depth + 1);
  return sum;
}
static_assert(CodeSpace(kWhiteTree) == 65536 - 256);
static_assert(CodeSpace(kBlackTree) == 65536 - 256);
static_assert(kWhiteTree[0].value == -1 && kBlackTree[0].value == -1);

constexpr int kLongestRunCode = 13;

}  // namespace

const CFaxG4Decoder::CodeNode* CFaxG4Decoder::WhiteTree() { return kWhiteTree.data(); }
const CFaxG4Decoder::CodeNode* CFaxG4Decoder::BlackTree() { return kBlackTree.data(); }

int32_t CFaxG4Decoder::ReadSource(uint8_t*, int32_t) { return 0; }
bool CFaxG4Decoder::PutRow(const uint8_t*, int32_t) { return true; }
bool CFaxG4Decoder::PutChanges(const int32_t*, int32_t) { return true; }

void CFaxG4Decoder::ResetReader() {
  sourceCount_ = 0;
  sourceIndex_ = 0;
  sourceDone_ = false;
  bits_ = 0;
  bitCount_ = 0;
}

// Tops the bit store up to at least 57 bits. Once the source has no more bytes the store fills with
// 0 bits: six of them read as a mode code are the end-of-block mark and eight of them as a run code
// are an error, so a block cut short always ends within a few codes.
void CFaxG4Decoder::Refill() {
  while (bitCount_ <= 56) {
    if (sourceIndex_ == sourceCount_) {
      if (!sourceDone_) {
        int32_t got = ReadSource(source_, kSourceBufferSize);
        sourceCount_ = std::clamp(got, 0, kSourceBufferSize);
        sourceIndex_ = 0;
        sourceDone_ = sourceCount_ == 0;
      }
      if (sourceDone_) {
        bitCount_ = 64;
        return;
      }
    }
    bits_ |= uint64_t(source_[sourceIndex_++]) << (56 - bitCount_);
    bitCount_ += 8;
  }
}

// One code, walked through the tree a bit at a time.
int32_t CFaxG4Decoder::ReadCode(const CodeNode* tree) {
  if (bitCount_ < kLongestRunCode) Refill();
  int32_t node = 0;
  do {
    node = tree[node].next[NextBit()];
    if (node == 0) throw CFaxG4DecodeError("Group 4 data holds a run-length code that does not exist");
  } while (tree[node].value < 0);
  return tree[node].value;
}

// A run: make-up codes until a terminating code.
int64_t CFaxG4Decoder::ReadRun(const CodeNode* tree) {
  int64_t run = 0;
  int32_t code;
  do {
    code = ReadCode(tree);
    run += code;
  } while (code >= 64);
  return run;
}

CFaxG4Decoder::LineEnd CFaxG4Decoder::DecodeLine() {
  const int32_t width = width_;
  const int32_t* ref = reference_;
  // b1 never moves past the first closing copy of the width, so b1 and b2 stay inside the line.
  const int32_t lastB1 = referenceCount_ + 1;
  int32_t* line = coding_;
  int32_t count = 0;
  int32_t a0 = 0;
  unsigned color = 0;  // 0 white, 1 black
  int32_t b1 = 1;      // index of b1 in the reference line

  auto append = [&](int32_t position) {
    if (count == codingCapacity_) throw CFaxG4DecodeError("Group 4 line holds more changes than it has room for");
    line[++count] = position;
  };
  // b1 is the first change of the reference line right of a0 whose colour is opposite to the
  // current colour; the same parity of index keeps the colour.
  auto advanceB1 = [&]() {
    while (ref[b1] <= a0 && ref[b1] < width) b1 += 2;
    if (b1 > lastB1) b1 = lastB1;
  };

  do {
    if (bitCount_ < 32) Refill();
    int offset;
    if (NextBit()) {
      offset = 0;
    } else if (NextBit()) {
      offset = NextBit() ? 1 : -1;
    } else if (NextBit()) {
      // Horizontal: a run of the current colour, then one of the other.
      for (int i = 0; i < 2; ++i) {
        int64_t end = a0 + ReadRun(color ? kBlackTree.data() : kWhiteTree.data());
        a0 = static_cast<int32_t>(std::min<int64_t>(end, width));
        append(a0);
        color ^= 1;
      }
      advanceB1();
      continue;
    } else if (NextBit()) {
      // Pass: a0 moves under b2, the colour stays.
      a0 = std::max(a0, ref[b1 + 1]);
      b1 += 2;
      advanceB1();
      continue;
    } else if (NextBit()) {
      offset = NextBit() ? 2 : -2;
    } else if (NextBit()) {
      offset = NextBit() ? 3 : -3;
    } else {
      // Six 0 bits: the end-of-block mark (or an extension code, which this coding does not use).
      // The rest of both end-of-line codes is passed over unread.
      if (bitCount_ < 18) Refill();
      SkipBits(18);
      return LineEnd::EndOfBlock;
    }
    // Vertical: a1 lies `offset` pixels from b1.
    int32_t a1 = std::min(ref[b1] + offset, width);
    if (a1 < a0) throw CFaxG4DecodeError("Group 4 line changes colour left of its current position");
    a0 = a1;
    append(a0);
    color ^= 1;
    if (ref[b1 - 1] > a0) {
      --b1;
    } else {
      ++b1;
      advanceB1();
    }
  } while (a0 < width);

  codingCount_ = count;
  return LineEnd::Complete;
}

void CFaxG4Decoder::PackRow() {
  if (row_.empty()) return;
  uint8_t* row = row_.data();
  std::memset(row, 0, row_.size());
  auto setBits = [row](int32_t from, int32_t to) {
    if (from >= to) return;
    int32_t first = from >> 3, last = (to - 1) >> 3;
    uint8_t head = uint8_t(0xFF >> (from & 7));
    uint8_t tail = uint8_t(0xFF << (7 - ((to - 1) & 7)));
    if (first == last) {
      row[first] |= head & tail;
      return;
    }
    row[first] |= head;
    if (last > first + 1) std::memset(row + first + 1, 0xFF, size_t(last - first - 1));
    row[last] |= tail;
  };
  const int32_t* e = coding_;
  for (int32_t i = 1; i <= codingCount_; i += 2) setBits(e[i], i + 1 <= codingCount_ ? e[i + 1] : width_);
}

int32_t CFaxG4Decoder::Decode(int32_t width, int32_t rows, Delivery delivery) {
  ResetReader();
  if (width < 0 || width > kMaxWidth || rows < 0) return 0;
  Refill();

  std::vector<int32_t> lines;
  std::vector<uint8_t> row;
  try {
    lines.assign(2 * size_t(width + kLineSlack), 0);
    row.assign(size_t(width + 7) / 8, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  row_.swap(row);
  struct Release {
    CFaxG4Decoder* self;
    ~Release() {
      std::vector<uint8_t>().swap(self->row_);
      self->reference_ = self->coding_ = nullptr;
    }
  } release{this};

  width_ = width;
  reference_ = lines.data();
  coding_ = lines.data() + width + kLineSlack;
  // Element 0 and the three closing copies of the width take four entries.
  codingCapacity_ = width + kLineSlack - 4;
  reference_[0] = -1;
  reference_[1] = reference_[2] = reference_[3] = width;
  referenceCount_ = 0;
  coding_[0] = -1;
  codingCount_ = 0;

  int32_t delivered = 0;
  for (;;) {
    codingCount_ = 0;
    if (DecodeLine() == LineEnd::EndOfBlock) break;
    if (delivered >= rows) break;
    bool more;
    if (delivery == Delivery::Changes) {
      more = PutChanges(coding_ + 1, codingCount_);
    } else {
      PackRow();
      more = PutRow(row_.data(), width);
    }
    ++delivered;
    if (!more) break;
    coding_[0] = -1;
    coding_[codingCount_ + 1] = coding_[codingCount_ + 2] = coding_[codingCount_ + 3] = width;
    std::swap(reference_, coding_);
    referenceCount_ = codingCount_;
  }
  int64_t result = int64_t(width / 8) * rows;
  return static_cast<int32_t>(std::min<int64_t>(result, INT32_MAX));
}

}  // namespace lumen::control
