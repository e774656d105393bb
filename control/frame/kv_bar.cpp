#include "control/frame/kv_bar.h"

namespace lumen::control {

IMPLEMENT_DYNAMIC(CKvBar, CCommandBar)

}  // namespace lumen::control
