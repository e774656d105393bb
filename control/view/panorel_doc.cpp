#include "control/view/panorel_doc.h"

namespace lumen::control {

IMPLEMENT_DYNCREATE(CPanorelDoc, CDocument)

CPanorelDoc::CPanorelDoc() = default;
CPanorelDoc::~CPanorelDoc() = default;

}  // namespace lumen::control
