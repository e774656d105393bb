// The view buckets of drawings of file version 6000 and later. Their view records in "DisplayLists"
// hold no bucket; the buckets are stored apart in "VBLists" (in "Contents", compressed as the display
// lists are): an int32 count, then that many references to a uiViewBucket_c, one for each view record
// in order. The buckets are owned by the list's archive, which lives as long as the list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "storage_access.h"
#include "view_bucket.h"

namespace lumen::solidworks {

class suArchiveContext_c;

class DrawingViewBucketList {
 public:
  DrawingViewBucketList();
  ~DrawingViewBucketList();

  // Reads the list of the file at `path` by `fileVersion`. A file without the stream has no buckets and
  // succeeds; a stream that does not decode or read fails with the reason in Failure().
  bool Load(const std::string& path, int32_t fileVersion);
  const std::vector<uiViewBucket_c*>& Buckets() const { return buckets_; }
  const std::string& Failure() const { return failure_; }

 private:
  suStorageAccess_c file_;
  std::unique_ptr<suArchiveContext_c> context_;
  std::vector<uiViewBucket_c*> buckets_;
  std::string failure_;
};

}  // namespace lumen::solidworks
