// A small reader of Outlook message files (.msg, a compound file of property streams): the sender,
// the recipients, the subject, the time it was sent and the plain-text body, as paged text.
#pragma once

#include <string>

#include "storage/storage.h"
#include "text_document.h"

namespace lumen::stellent {

struct MailMessage {
  std::u16string from, to, cc, subject, body;
  uint64_t sentTime = 0;  // FILETIME, 0 when the message does not say
};

// True when the storage has the streams of a message: its property table and property streams.
bool IsMailMessage(IStorage* storage);
// False (with *error) when the storage holds no message properties.
bool ReadMailMessage(IStorage* storage, MailMessage* message, std::string* error);
// The message as a text document: a header of labelled lines, then the body's paragraphs.
void MessageToDocument(const MailMessage& message, TextDocument* document);
// Both, from a file.
HRESULT ReadMailMessageFile(const std::string& path, TextDocument* document, std::string* error);

}  // namespace lumen::stellent
