#include "control/core/document_formats.h"

#include <string>

#include "filter_registry.h"

namespace lumen::control {

std::string OpenDialogFilter() {
  std::string filter = "All Files (*)|*|Kelvanto Content Format (*.KVC)|*.KVC|";
  for (const engine::OpenableFormat& format : engine::OpenableFormats())
    filter += format.name + " (" + format.patterns + ")|" + format.patterns + "|";
  return filter + "|";
}

}  // namespace lumen::control
