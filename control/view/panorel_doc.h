// CPanorelDoc, the class-library document of the control's document, frame and view set. It holds no
// drawing data (the open files are the control state's documents): it records the file its view shows.
#pragma once

#include "ui/frame.h"

class CDocumentFile;

namespace lumen::control {

class CPanorelDoc : public CDocument {
  DECLARE_DYNCREATE(CPanorelDoc)

 public:
  CPanorelDoc();
  ~CPanorelDoc() override;

  // The view's current document (not owned), set when the view binds it.
  CDocumentFile* CurrentFile = nullptr;
};

}  // namespace lumen::control
