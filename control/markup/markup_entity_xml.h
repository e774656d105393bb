// One markup element read from its markup XML "Entity" node.
#pragma once

#include "control/core/xml_node.h"
#include "control/markup/markup_context.h"

namespace lumen::control {

// Fills `element` (already in a user set of the active markup document) from the children of
// `entity`, keys in any case: the kind, style, placement names, texts, handle, colour, font, box and
// points. Keys it does not know, and the stamps and payload that come with the markup files, are
// skipped; a number that does not parse gives 0. The element keeps its handle unless the node names
// one that no other element of the document has.
void ReadEntityXml(const XmlNode& entity, CMarkupEntity* element);

}  // namespace lumen::control
