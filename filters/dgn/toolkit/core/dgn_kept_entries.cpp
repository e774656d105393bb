#include "core/dgn_kept_entries.h"

#include <utility>

#include "storage/cfb.h"

namespace dgn {
namespace {

constexpr int32_t kStreamEntry = 2;
constexpr int32_t kStorageEntry = 1;

std::vector<std::pair<std::string, bool>> ListEntries(CfbStorageStack* stack) {
  std::vector<std::pair<std::string, bool>> names;
  char name[128];
  int32_t position = 0;
  for (int32_t kind; (kind = stack->NextEntry(&position, name, sizeof name)) != 0;) {
    if (name[0]) names.emplace_back(name, kind == kStorageEntry);
  }
  return names;
}

bool ReadStream(CfbStorageStack* stack, DgnKeepBudget& budget, DgnKeptEntry* entry) {
  if (!stack->OpenStreamA(entry->name.c_str())) return false;
  const uint32_t size = stack->RemainingSize();
  bool ok = size <= budget.bytes_left;
  if (ok) {
    budget.bytes_left -= size;
    entry->bytes.resize(size);
    uint32_t count = 0;
    ok = size == 0 || (stack->Read(entry->bytes.data(), size, &count) && count == size);
  }
  stack->CloseStream();
  return ok;
}

bool KeepAll(CfbStorageStack* stack, DgnKeepBudget& budget, std::vector<DgnKeptEntry>* out);

bool KeepOne(CfbStorageStack* stack, const std::string& name, bool is_storage, DgnKeepBudget& budget,
             std::vector<DgnKeptEntry>* out) {
  if (budget.entries_left == 0) return false;
  --budget.entries_left;
  DgnKeptEntry entry{name, is_storage, {}, {}};
  bool ok;
  if (is_storage) {
    ok = stack->OpenStorageA(name.c_str());
    if (ok) {
      ok = KeepAll(stack, budget, &entry.children);
      stack->CloseStorage();
    }
  } else {
    ok = ReadStream(stack, budget, &entry);
  }
  if (ok) out->push_back(std::move(entry));
  return ok;
}

bool KeepAll(CfbStorageStack* stack, DgnKeepBudget& budget, std::vector<DgnKeptEntry>* out) {
  bool ok = true;
  for (const auto& [name, is_storage] : ListEntries(stack)) ok = KeepOne(stack, name, is_storage, budget, out) && ok;
  return ok;
}

}  // namespace

bool dgn_keep_entries(CfbStorageStack* stack, const std::function<bool(const std::string&)>& known,
                      DgnKeepBudget& budget, std::vector<DgnKeptEntry>* out) {
  bool ok = true;
  for (const auto& [name, is_storage] : ListEntries(stack)) {
    if (!known(name)) ok = KeepOne(stack, name, is_storage, budget, out) && ok;
  }
  return ok;
}

bool dgn_write_kept_entries(CfbStorageStack* stack, const std::vector<DgnKeptEntry>& entries) {
  for (const DgnKeptEntry& entry : entries) {
    if (entry.is_storage) {
      bool ok = stack->CreateStorageA(entry.name.c_str()) && dgn_write_kept_entries(stack, entry.children);
      if (!stack->CloseStorage() || !ok) return false;
      continue;
    }
    if (!stack->CreateStreamA(entry.name.c_str())) return false;
    bool ok = entry.bytes.empty() || stack->Write(entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
    if (!stack->CloseStream() || !ok) return false;
  }
  return true;
}

}  // namespace dgn
