// Markup XML read back: one element from its "Entity" node, or a whole markup document.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "control/core/xml_node.h"
#include "control/markup/markup_context.h"

namespace lumen::control {

class CMarkupManager;
class CMarkupUserSet;

// Fills `element` (already in a user set of the active markup document) from the children of
// `entity`, keys in any case: the kind, style, placement names, texts, handle, colour, font, box,
// stamps, points with the holes and flags, and the payload. Keys it does not know are skipped; a
// number that does not parse gives 0. The element keeps its handle unless the node names one that
// no other element of the document has: those in `taken` when given (the handle read is added to it),
// else those of every element of the document.
void ReadEntityXml(const XmlNode& entity, CMarkupEntity* element, std::unordered_set<int32_t>* taken = nullptr);
// Replaces the document's users by those under the root's "Users", each with its save time and
// elements (1000 of each at most); 1. The set `keep`, when given, stays as it is (as the first and
// active user) and the text's user of its name is passed over.
int ReadMarkupXml(CMarkupManager* document, const XmlNode& root, CMarkupUserSet* keep = nullptr);

}  // namespace lumen::control
