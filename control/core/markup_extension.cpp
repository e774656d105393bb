#include "control/core/markup_extension.h"

#include <string>

#include "filter_registry.h"

namespace lumen::control {

bool IsDocumentExtension(std::string_view extension) {
  if (extension.empty()) return false;
  const std::string name = "x." + std::string(extension);
  for (const engine::RegisteredFilter& filter : engine::ListRegisteredFilters())
    if (engine::MatchesExtensions(filter.extensions, name)) return true;
  return false;
}

}  // namespace lumen::control
