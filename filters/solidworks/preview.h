// The file's own picture: the root stream "Preview" (a 32-bit byte count and a packed DIB) stored on
// the document as its "Thumbnail" raster block.
#pragma once

#include <string>

#include "interfaces/kv_document_tree.h"
#include "storage/storage.h"

namespace lumen::solidworks {

// S_OK with the thumbnail stored; a failure stores none and says why in *why.
HRESULT AttachPreview(IStorage* root, IKvDocument* document, std::string* why);

}  // namespace lumen::solidworks
