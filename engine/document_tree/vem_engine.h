// The class ids of the engine's document-tree objects (their ProgIDs are in
// interfaces/kv_document_tree.h).
#pragma once

#include "com/guid.h"

namespace vem {

inline constexpr CLSID kDocumentClsid = lumen::MakeGuid("{0E82D1E9-BC6D-43BF-BA9A-163566F11582}");
inline constexpr CLSID kLayersClsid = lumen::MakeGuid("{3F5C8649-566A-4768-B471-1EF2058642DC}");
inline constexpr CLSID kDataObjectClsid = lumen::MakeGuid("{12497702-E926-4A7A-A20B-32AE8BCB3B13}");
inline constexpr CLSID kAttributeClsid = lumen::MakeGuid("{E9662AEF-A579-450E-9869-8A8CC27E5AF7}");
inline constexpr CLSID kBlockRefsClsid = lumen::MakeGuid("{08FCACCC-C76C-484F-9C05-DED6A48E8488}");
inline constexpr CLSID kRasterBlockClsid = lumen::MakeGuid("{D1567ED7-94C2-47F1-9F52-7D81DF017DB1}");

}  // namespace vem
