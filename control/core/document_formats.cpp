#include "control/core/document_formats.h"

#include <string>

#include "open_dialog_formats.h"

namespace lumen::control {

std::string OpenDialogFilter() {
  std::string filter;
  for (const engine::OpenableFormat& format : engine::OpenDialogFormats())
    filter += format.name + " (" + format.patterns + ")|" + format.patterns + "|";
  return filter + "|";
}

}  // namespace lumen::control
