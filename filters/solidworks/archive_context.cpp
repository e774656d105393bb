#include "archive_context.h"

#include <map>
#include <mutex>

#include "archive.h"

namespace lumen::solidworks {

namespace {

std::mutex& ContextMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<const ArchiveReader*, suArchiveContext_c*>& Contexts() {
  static auto* contexts = new std::map<const ArchiveReader*, suArchiveContext_c*>;
  return *contexts;
}

}  // namespace

void suArchiveContext_c::Register() {
  std::lock_guard lock(ContextMutex());
  Contexts()[archive_] = this;
  registered_ = true;
}

void suArchiveContext_c::Unregister() {
  if (!registered_) return;
  std::lock_guard lock(ContextMutex());
  auto found = Contexts().find(archive_);
  if (found != Contexts().end() && found->second == this) Contexts().erase(found);
  registered_ = false;
}

suArchiveContext_c* suArchiveContext_c::Lookup(const ArchiveReader* archive) {
  std::lock_guard lock(ContextMutex());
  auto found = Contexts().find(archive);
  return found == Contexts().end() ? nullptr : found->second;
}

suArchiveContext_c& ContextOf(const ArchiveReader& ar) {
  suArchiveContext_c* context = suArchiveContext_c::Lookup(&ar);
  if (!context) ar.Fail(ArchiveErrorKind::kGeneric, "no file version registered for the stream");
  return *context;
}

}  // namespace lumen::solidworks
