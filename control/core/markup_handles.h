// The element-handle routines of the markup files: handles are unique within one markup document,
// handed out by the active document's counter and raised past every handle read from a file.
#pragma once

#include <cstdint>

namespace lumen::control {

class CMarkupContext;

// The active markup document's next handle, which is then advanced; 0 without an active document.
// The counter stops at the largest handle rather than wrapping.
int32_t NextMarkupHandle(CMarkupContext* context);
// Raises the active document's counter to handle + 1 unless it is already above the handle.
void ReserveMarkupHandle(CMarkupContext* context, int32_t handle);
// True when no element of any user set of the active markup document has the handle.
bool IsMarkupHandleFree(const CMarkupContext* context, int32_t handle);

}  // namespace lumen::control
