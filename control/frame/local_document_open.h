// Opening a local file into a document, shared by the frame's open and its archive open.
#pragma once

#include <string>

class CDocumentFile;

namespace lumen::control {

// Content streams need no format filter: the control reads them itself, whatever engine is
// registered; every other local file goes to the engine. `key` names the markup document of a stream.
int OpenLocalDocumentFile(CDocumentFile* document, const std::string& path, const std::string& key);

}  // namespace lumen::control
