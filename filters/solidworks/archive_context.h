// suArchiveContext_c: the file version of each stream being read, looked up by its archive, so that
// every Serialize reads the fields of that version.
#pragma once

#include <cstdint>

namespace lumen::solidworks {

class ArchiveReader;

// Files of versions 6000 and 7000 store fields that the forms of earlier versions do not have; the
// version each came with is not known, so they are read from 6000 on.
inline constexpr int32_t kCorpusFieldsVersion = 6000;
// Fields seen in files of version 7000 and not in those of 6000.
inline constexpr int32_t kLaterCorpusFieldsVersion = 7000;

class suArchiveContext_c {
 public:
  explicit suArchiveContext_c(ArchiveReader* archive) : archive_(archive) {}
  ~suArchiveContext_c() { Unregister(); }
  suArchiveContext_c(const suArchiveContext_c&) = delete;
  suArchiveContext_c& operator=(const suArchiveContext_c&) = delete;

  // Enters the context under its archive, replacing an earlier entry.
  void Register();
  void Unregister();
  void SetFileVersion(int32_t version) { version_ = version; }
  // The recorded version; 0 reads as 3800.
  int32_t FileVersion() const { return version_ ? version_ : 3800; }
  // Whether the polylines being read store two coordinates a point (the flag of the innermost bucket
  // being read; 0 outside every bucket).
  int32_t TwoDimensional() const { return twoD_; }
  void SetTwoDimensional(int32_t flag) { twoD_ = flag; }

  // The context registered for `archive`, or null.
  static suArchiveContext_c* Lookup(const ArchiveReader* archive);

 private:
  ArchiveReader* archive_;
  int32_t version_ = 0;
  int32_t twoD_ = 0;
  bool registered_ = false;
};

// The context of `ar`; a stream without a registered context fails the read.
suArchiveContext_c& ContextOf(const ArchiveReader& ar);
// The file version a class reads `ar` by.
inline int32_t FileVersionOf(const ArchiveReader& ar) { return ContextOf(ar).FileVersion(); }

}  // namespace lumen::solidworks
