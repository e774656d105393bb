// CPanorelDoc, the class-library document of the control's document, frame and view set. It holds no
// drawing data (the open files are the control state's documents); only its modified flag is used.
#pragma once

#include "ui/frame.h"

namespace lumen::control {

class CPanorelDoc : public CDocument {
  DECLARE_DYNCREATE(CPanorelDoc)

 public:
  CPanorelDoc();
  ~CPanorelDoc() override;
};

}  // namespace lumen::control
