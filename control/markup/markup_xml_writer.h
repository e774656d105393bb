// Markup XML as written: the whole markup document (header, users, elements) or one element, into
// a markup file transport or a string sink. Every line ends in CR LF; texts are URL-encoded and
// attribute values escaped, so that whatever a name holds the text stays well-formed UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lumen::control {

class CMarkupEntity;
class CMarkupFileTransport;
class CMarkupManager;
class CMarkupUserSet;

// The whole markup document; 1. The sets' new and deleted elements are dropped first.
int WriteMarkupXml(CMarkupManager* document, CMarkupFileTransport* stream);
// One user's content: its save time, then its elements.
void WriteUserXml(CMarkupUserSet* set, bool three_d, CMarkupFileTransport* stream);
// One "Entity"; a pending modification raises the element's revision.
void WriteEntityXml(CMarkupEntity* element, bool three_d, CMarkupFileTransport* stream);
// One element wrapped as a document of its own.
std::string ElementXmlDocument(CMarkupEntity* element, bool three_d);
// The document as a markup XML file (or an upload for a URL); 0 when it cannot be written. An
// existing file that is not markup XML is kept (LastError 8).
int SaveMarkupXmlFile(CMarkupManager* document, std::string_view path);
// Whether the native file is markup XML: its first element, after an optional byte order mark, the
// declaration, comments and white space, is the markup root.
bool LooksLikeMarkupXmlFile(const std::string& native_path);

}  // namespace lumen::control
