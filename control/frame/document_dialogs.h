// The frame's dialogs over the active document that the view and the frame's commands open: the
// calibration and file information dialogs (view services) and the drawing-scale entry.
#pragma once

namespace lumen::control {

struct ViewServices;

// Installs the calibrate and file_information services.
void InstallDocumentDialogs(ViewServices* services);

}  // namespace lumen::control
