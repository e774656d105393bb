/*
 * Reads one face's triangle strips and the version-dependent fields around them, and checks that
 * the strips lie inside the arrays read. Serialize takes the fields in stream order and hands the
 * parameter list and the optional sub-record to their own readers; a field nobody needs must still
 * be read, or all that follows is read from the wrong place. Strip codes are rewritten as soon as
 * their arrays are in. Serialize does not check the strip lengths against the arrays, so StripsFit
 * has to be asked before the vertices are walked.
 */
#include "face_tessellation.h"

#include <cstring>

#include "archive_containers.h"
#include "archive_context.h"

namespace lumen::solidworks {

namespace {

// RewriteStripCodes turns the first code into 1 and the second into 0.
constexpr int32_t kStripCodeA = 2024;
constexpr int32_t kStripCodeB = 2016;

// A copy of its own that keeps the spare capacity; an absent array stays absent.
DynArray Copy(const DynArray& a) { return DynArray(a.get() ? amDynamicArrayCopy(a.get(), 0) : nullptr); }

}  // namespace

void uoFaceTessAux_c::Read(ArchiveReader& ar, int32_t v) {
  words[0] = ar.ReadLong();
  words[1] = ar.ReadLong();
  p = ReadDynArray(ar);
  q = ReadDynArray(ar);
  words[2] = ar.ReadLong();
  r = ReadDynArray(ar);
  s = ReadDynArray(ar);
  t = ReadDynArray(ar);
  if (v < 2418) return;
  // A presence word: zero means no points follow, otherwise exactly three do.
  if (ar.ReadLong() == 0) {
    points.reset();
    return;
  }
  points = std::make_unique<mgPoint_c[]>(3);
  for (int i = 0; i < 3; ++i) points[i].Read(ar);
}

// Members not listed here start from their defaults in a copy, so a new member that the copy needs
// must be added to this list.
uoFaceTessellation_c::uoFaceTessellation_c(const uoFaceTessellation_c& o)
    : faceWord_(o.faceWord_),
      stripCount_(o.stripCount_),
      stripLengths_(Copy(o.stripLengths_)),
      vertices_(Copy(o.vertices_)),
      normals_(Copy(o.normals_)),
      parameters_(Copy(o.parameters_)),
      wordA_(o.wordA_),
      wordB_(o.wordB_),
      box_(o.box_),
      faceDouble_(o.faceDouble_),
      listPresent_(o.listPresent_) {}

bool uoFaceTessellation_c::StripsFit() const {
  // Must pass before the lengths are read below; an absent array counts 0, so it allows no strips.
  if (stripCount_ < 0 || stripCount_ > stripLengths_.count()) return false;
  // 64 bits, since the sum of many int32 lengths can pass the int32 range.
  int64_t vertices = 0;
  for (int32_t i = 0; i < stripCount_; ++i) {
    if (StripLengths()[i] < 0) return false;
    vertices += StripLengths()[i];
  }
  // Floats one by one, or (files of version 6000 and 7000) points of three floats.
  auto holds = [&](const DynArray& a) {
    int growBy = 0, kind = 0, size = 0;
    if (a.get()) suDynamicGetStats(a.get(), &growBy, &kind, &size);
    // Strips of 4 and 5 make 9 vertices, or 27 floats: 27 elements of 4 bytes or 9 of 12 both hold
    // them. With no vertices even an absent array will do.
    return vertices == 0 || (a.get() && (size == 4 || size == 12) && vertices * 3 <= int64_t(a.count()) * (size / 4));
  };
  return holds(vertices_) && holds(normals_);
}

void uoFaceTessellation_c::RewriteStripCodes() {
  if (!stripCodes_.get() || stripCodeLengths_.count() == 0) return;
  // Both arrays must hold 4-byte words for the codes to be found.
  int growBy = 0, kind = 0, codeSize = 0, lengthSize = 0;
  suDynamicGetStats(stripCodes_.get(), &growBy, &kind, &codeSize);
  suDynamicGetStats(stripCodeLengths_.get(), &growBy, &kind, &lengthSize);
  if (codeSize != 4 || lengthSize != 4) return;
  auto* codes = static_cast<int32_t*>(stripCodes_.get());
  const int32_t* lengths = stripCodeLengths_.as<int32_t>();
  const int64_t words = stripCodes_.count();
  int64_t p = 0;
  for (int32_t i = 0; i < stripCount_ && i < stripCodeLengths_.count(); ++i) {
    // The lengths come from the stream and may lead before the start or past the end, so the
    // position is tested for each strip.
    if (p < 0 || p >= words) return;
    // The codes lie in one run of words per strip, the code first. Lengths of 3 and 5 put the
    // codes at words 0 and 3. An unknown code ends the walk, leaving earlier codes rewritten and
    // the rest as read.
    if (codes[p] == kStripCodeA)
      codes[p] = 1;
    else if (codes[p] == kStripCodeB)
      codes[p] = 0;
    else
      return;
    p += lengths[i];
  }
}

void uoFaceTessellation_c::ReadParameters(ArchiveReader& ar, int32_t v) {
  if (v < 731) {
    // Read only to get past it; these files leave the list marked absent.
    ReadDynArray(ar);
    return;
  }
  if (v <= 816) {
    // Files of version 731 to 816 store the array whole, while later ones store bare floats that
    // are built into entries below.
    parameters_ = ReadDynArray(ar);
    listPresent_ = true;
    return;
  }
  listPresent_ = ar.ReadLong() != 0;
  if (!listPresent_) return;
  const int32_t n = ar.ReadLong();
  if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, "parameter list of " + std::to_string(n));
  // An entry is a 4-byte float in the stream but 24 bytes in memory, so the count is checked
  // before room is made for it.
  ar.RequireElements(static_cast<uint32_t>(n), 4);
  parameters_.reset(suDynArrayAlloc(n, 100, 2, sizeof(ParameterEntry)));
  if (!parameters_.get()) ar.Fail(ArchiveErrorKind::kGeneric, "no memory for the parameter list");
  for (int32_t i = 0; i < n; ++i) {
    const ParameterEntry entry{0, 0, ar.ReadFloat(), 0};
    void* grown = amDynamicArrayAdd(parameters_.get(), &entry);
    // The owner lets go first, since an add that moves the array has already freed the old
    // address.
    parameters_.release();
    parameters_.reset(grown);
  }
}

void uoFaceTessellation_c::Serialize(ArchiveReader& ar) {
  const int32_t v = FileVersionOf(ar);
  faceWord_ = ar.ReadLong();
  stripCount_ = ar.ReadLong();
  stripLengths_ = ReadDynArray(ar);
  vertices_ = ReadDynArray(ar);
  normals_ = ReadDynArray(ar);
  codesPresent_ = false;
  if (v >= 990) {
    stripCodes_ = ReadDynArray(ar);
    stripCodeLengths_ = ReadDynArray(ar);
    if (v >= 1332) {
      arrayC_ = ReadDynArray(ar);
      // Applies to versions 1332 to 1749; the count test keeps the write off an absent or empty
      // array.
      if (v < 1750 && arrayC_.count() > 0) *static_cast<uint8_t*>(arrayC_.get()) = 1;
    }
    // Needs the strip count and both code arrays, so it cannot run earlier.
    RewriteStripCodes();
    codesPresent_ = stripCodeLengths_.count() > 0;
  }
  dPresent_ = false;
  if (v >= 1254 && v <= 2672) {
    arrayD_ = ReadDynArray(ar);
    arrayE_ = ReadDynArray(ar);
    // Provisional: from version 1254 on it is worked out again once the extra word is known.
    dPresent_ = arrayD_.count() > 0;
  }
  ReadParameters(ar, v);
  wordA_ = ar.ReadLong();
  wordB_ = ar.ReadLong();
  box_.Read(ar);
  // Files of version 6000 and 7000 store no face double.
  if (v < kCorpusFieldsVersion) faceDouble_ = ar.ReadDouble();
  // Read and dropped, as is the array of versions 1276 to 3181 below.
  if (v >= 1182 && v <= 2011) ar.ReadLong();
  flag1182_ = 1;
  if (v >= 1254) extraWord_ = ar.ReadLong();
  if (v >= 1276 && v <= 3181) ReadDynArray(ar);
  if (v >= 1254) dPresent_ = extraWord_ != 0 || arrayD_.count() > 0;
  word1674_ = v >= 1674 ? ar.ReadLong() : 0;
  word2090_ = v >= 2090 ? ar.ReadDword() : 0;
  if (v >= 2107) {
    words2107_[0] = ar.ReadLong();
    words2107_[1] = ar.ReadLong();
    for (float& f : floats2107_) f = ar.ReadFloat();
  } else {
    words2107_[0] = 0, words2107_[1] = 1;
  }
  if (v >= 2305) {
    if (ar.ReadLong() != 0) arrayF_ = ReadDynArray(ar);
    // One presence word covers both arrays, G and H.
    if (ar.ReadLong() != 0) {
      arrayG_ = ReadDynArray(ar);
      arrayH_ = ReadDynArray(ar);
    }
  }
  if (v >= 2407) {
    aux_.reset();
    if (ar.ReadLong() != 0) {
      aux_ = std::make_unique<uoFaceTessAux_c>();
      aux_->Read(ar, v);
    }
  }
  // The object belongs to the stream's table, which frees it with the stream.
  if (v >= 2597 && v <= 3195) ar.ReadObject();
  if (v >= kCorpusFieldsVersion) {
    // Files of version 6000 and 7000 end the record with three int32 (0, 1 and -1 seen) and 16 bytes
    // whose form is not known.
    for (int32_t& word : laterWords_) word = ar.ReadLong();
    ar.Skip(kLaterBytes);
  }
}

}  // namespace lumen::solidworks
