/*
 * Turns the "VBLists" stream of one drawing into a list of view buckets: Load opens the file,
 * enters "Contents", ties a context with the file version to the archive and then reads the
 * references. Archive errors and lack of memory during the reading end as text in failure_.
 */
#include "view_bucket_lists.h"

#include <new>

#include "archive_context.h"
#include "drawing_stream.h"

namespace lumen::solidworks {

DrawingViewBucketList::DrawingViewBucketList() = default;
DrawingViewBucketList::~DrawingViewBucketList() = default;

bool DrawingViewBucketList::Load(const std::string& path, int32_t fileVersion) {
  buckets_.clear();
  failure_.clear();
  if (!file_.OpenFile(path)) {
    failure_ = "the file does not open";
    return false;
  }
  file_.OpenSubStorage("Contents");
  if (!file_.OpenStream("VBLists")) {
    if (!file_.StreamFound()) return true;
    failure_ = file_.Failure();
    return false;
  }
  ArchiveReader& ar = file_.GetArchive();
  context_ = std::make_unique<suArchiveContext_c>(&ar);
  // Has to come before the reading, since uiViewBucket_c picks its fields by this version.
  context_->SetFileVersion(fileVersion);
  context_->Register();
  try {
    // A null reference takes two bytes: the count is bounded by the stream.
    const int32_t n = ReadStreamCount(ar, 2, "view buckets");
    buckets_.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) buckets_.push_back(ar.ReadObjectOf<uiViewBucket_c>());
  } catch (const ArchiveError& e) {
    failure_ = file_.StreamName() + ": " + e.what();
  } catch (const std::bad_alloc&) {
    failure_ = file_.StreamName() + ": out of memory at byte " + std::to_string(ar.Offset());
  }
  // A read that stops half way must not show the buckets before it.
  if (!failure_.empty()) buckets_.clear();
  return failure_.empty();
}

}  // namespace lumen::solidworks
