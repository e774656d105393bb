#include "display_items.h"

#include "archive_context.h"

namespace lumen::solidworks {

namespace {

constexpr size_t kHeader = 8;

}  // namespace

void uoDisplayItem_c::ReadPoints(ArchiveReader& ar, int count) {
  for (int i = 0; i < count; ++i) points_.emplace_back().Read(ar);
}

void uoDisplayItem_c::ReadText(ArchiveReader& ar) {
  uint32_t length = 0;
  texts_.push_back(ar.ReadString(&length));
  textLengths_.push_back(length);
}

void uoDisplayItem_c::ReadCharacters(ArchiveReader& ar, int64_t count) {
  if (count < 0) ar.Fail(ArchiveErrorKind::kGeneric, "character data of " + std::to_string(count) + " values");
  ar.RequireElements(static_cast<uint64_t>(count), 4);
  for (int64_t i = 0; i < count; ++i) characters_.push_back(ar.ReadDword());
}

void uoDisplayItem_c::Read(ArchiveReader& ar) {
  const int32_t size = ar.ReadLong();
  kind_ = ar.ReadLong();
  points_.clear(), reals_.clear(), integers_.clear(), texts_.clear(), textLengths_.clear(), characters_.clear();
  transform_.reset();
  flags_ = 0;
  if (kind_ <= 0 || kind_ > kLastKind) {
    if (size < 8 || uint64_t(size) - kHeader > ar.Remaining())
      ar.Fail(ArchiveErrorKind::kEndOfFile, "display item of kind " + std::to_string(kind_) + " and record size " +
                                                std::to_string(size));
    ar.Skip(uint64_t(size) - kHeader);
    return;
  }
  ReadKind(ar, FileVersionOf(ar));
}

void uoDisplayItem_c::ReadTextItem(ArchiveReader& ar, int32_t v) {
  ReadPoints(ar, 1);
  reals_ = {ar.ReadDouble(), ar.ReadDouble()};
  integers_ = {ar.ReadLong(), ar.ReadLong()};
  ReadText(ar);
  if (v >= 1835) {
    integers_.push_back(ar.ReadLong());
    reals_.push_back(ar.ReadDouble());
    reals_.push_back(ar.ReadDouble());
  } else {
    reals_.insert(reals_.end(), {0.000001, 0.000001});
  }
  if (v >= 2564 && ar.ReadWord() != 0) ReadCharacters(ar, textLengths_.back());
}

void uoDisplayItem_c::ReadFont(ArchiveReader& ar, int32_t v) {
  reals_.push_back(ar.ReadDouble());
  integers_.push_back(ar.ReadLong());
  reals_.push_back(ar.ReadDouble());
  reals_.push_back(ar.ReadDouble());
  integers_.push_back(ar.ReadLong());
  ReadText(ar);
  reals_.push_back(v >= 1327 ? ar.ReadDouble() : 1.0);
  reals_.push_back(v >= 2016 ? ar.ReadDouble() : 0.0);
}

void uoDisplayItem_c::ReadNote(ArchiveReader& ar, int32_t v) {
  ReadPoints(ar, 1);
  if (v >= 2933 && ar.ReadLong() != 0) {
    transform_ = std::make_unique<mgXform_c>();
    transform_->Read(ar);
    flags_ |= 4;
  }
  reals_.push_back(ar.ReadDouble());
  integers_.push_back(ar.ReadLong());
  if (integers_.back() != 0) flags_ |= 1;
  ReadText(ar);
  if (ar.ReadWord() != 0) ReadCharacters(ar, v >= 2796 ? ar.ReadLong() : int64_t{textLengths_.back()});
}

void uoDisplayItem_c::ReadSymbol(ArchiveReader& ar, int32_t v) {
  ReadPoints(ar, 1);
  if (v >= 3006 && ar.ReadLong() != 0) {
    transform_ = std::make_unique<mgXform_c>();
    transform_->Read(ar);
    flags_ = 1;
  }
  reals_ = {ar.ReadDouble(), ar.ReadDouble()};
  ReadText(ar);
  ReadText(ar);
}

void uoDisplayItem_c::ReadWeight(ArchiveReader& ar) {
  integers_.push_back(ar.ReadShort());
  reals_.push_back(ar.ReadFloat());
}

void uoDisplayItem_c::ReadKind(ArchiveReader& ar, int32_t v) {
  auto ints = [&](int n) {
    for (int i = 0; i < n; ++i) integers_.push_back(ar.ReadLong());
  };
  auto count = [&]() {
    const int32_t n = ar.ReadLong();
    if (n < 0) ar.Fail(ArchiveErrorKind::kGeneric, "polyline of " + std::to_string(n) + " points");
    ar.RequireElements(static_cast<uint32_t>(n), 24);
    return n;
  };
  switch (kind_) {
    case 1: ReadPoints(ar, 1), ints(2); break;
    case 2: ReadPoints(ar, 4), ints(1); break;
    case 3: ReadPoints(ar, 5), reals_ = {ar.ReadDouble(), ar.ReadDouble()}; break;
    case 4:
      ReadPoints(ar, 2);
      flags_ = v < 3065 ? (ar.ReadLong() != 0 ? 1 : 0) : ar.ReadByte();
      break;
    case 5: ReadPoints(ar, count()); break;
    case 6: {
      ints(1);
      ReadPoints(ar, count());
      break;
    }
    case 7:
    case 15: ReadTextItem(ar, v); break;
    case 8:
      ReadPoints(ar, 1);
      transform_ = std::make_unique<mgXform_c>();
      transform_->Read(ar);
      reals_.push_back(v >= 1326 ? ar.ReadDouble() : 1.0);
      ReadText(ar);
      break;
    case 9:
      if (v >= kCorpusFieldsVersion) {
        // Files of version 6000 and 7000: four int32, a WORD weight and a float (-1.0 seen) like a
        // line-font setting's, then two int32, and one more from 7000.
        ints(4), ReadWeight(ar), ints(v >= kLaterCorpusFieldsVersion ? 3 : 2);
        break;
      }
      ints(6), integers_.push_back(v >= 3238 ? ar.ReadLong() : 0);
      break;
    case 10:
    case 14: ReadFont(ar, v); break;
    case 11: ReadText(ar); break;
    case 12:
      // Files of version 6000 and 7000 store the second int32 as a WORD weight and a float.
      if (v >= kCorpusFieldsVersion)
        ints(1), ReadWeight(ar);
      else
        ints(2);
      integers_.push_back(v >= 3160 ? ar.ReadLong() : -1);
      integers_.push_back(v >= 3238 ? ar.ReadLong() : 0);
      ReadText(ar);
      break;
    case 13:
      ReadPoints(ar, 5);
      if (v >= 3161) reals_ = {ar.ReadDouble(), ar.ReadDouble()};
      break;
    case 18: ReadNote(ar, v); break;
    case 19: ReadSymbol(ar, v); break;
    default: break;  // 16, 17 and 20 carry nothing
  }
}

size_t uoDisplayItem_c::FlatSize() const {
  auto length = [&](size_t i) -> size_t { return i < textLengths_.size() ? textLengths_[i] + 1 : 1; };
  switch (kind_) {
    case 1: return 40;
    case 2: return 112;
    case 3:
    case 13: return 144;
    case 4: return 64;
    case 5: return 16 + 24 * points_.size();
    case 6: return 20 + 24 * points_.size();
    case 7:
    case 15: return 132 + 13 * length(0);
    case 8: return 176 + length(0);
    case 9: return 36;
    case 10:
    case 14: return 72 + length(0);
    case 11: return 16 + length(0);
    case 12: return 32 + length(0);
    case 18: return 64 + 9 * length(0);
    case 19: return 72 + length(0) + length(1);
    default: return kHeader;
  }
}

void suDynList::Serialize(ArchiveReader& ar) {
  const uint32_t count = ar.ReadCount();
  ar.RequireElements(count, kHeader);
  items_.clear();
  items_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) items_.emplace_back().Read(ar);
}

}  // namespace lumen::solidworks
