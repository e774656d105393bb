// The document filter's readers of outside bytes: the PostScript sniff and the choice of renderer,
// RTF documents with their layout in pages, Outlook messages (compound files), and what Ghostscript
// writes back (its texts and page pictures).
#include <algorithm>

#include "filters/stellent/ghostscript_renderer.h"
#include "filters/stellent/ghostscript_text.h"
#include "filters/stellent/msg_reader.h"
#include "filters/stellent/page_renderer.h"
#include "filters/stellent/ppm_picture.h"
#include "filters/stellent/postscript_sniff.h"
#include "filters/stellent/rtf_reader.h"
#include "filters/stellent/text_layout.h"
#include "fuzz/fuzz_support.h"

using lumen::ComPtr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lumen::stellent::SniffPostScript(bytes.substr(0, lumen::stellent::kSniffBytes));
  lumen::stellent::KindOfDocument("/fuzz/input", bytes.substr(0, lumen::stellent::kSniffBytes));

  lumen::stellent::TextDocument rtf;
  std::string error;
  if (lumen::stellent::ReadRtf(bytes, &rtf, &error) && size < 8192) lumen::stellent::LayOutText(rtf);

  ComPtr<ILockBytes> lockBytes = lumen::fuzz::OnGlobalMemory(data, size, CreateILockBytesOnHGlobal);
  ComPtr<IStorage> storage;
  if (lockBytes &&
      SUCCEEDED(StgOpenStorageOnILockBytes(lockBytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                           storage.put())) &&
      storage) {
    lumen::stellent::MailMessage message;
    if (lumen::stellent::ReadMailMessage(storage.get(), &message, &error)) {
      lumen::stellent::TextDocument document;
      lumen::stellent::MessageToDocument(message, &document);
      if (document.PlainText().size() < 8192) lumen::stellent::LayOutText(document);
    }
  }

  lumen::stellent::ReadGhostscriptTexts(bytes, 1000);
  std::vector<uint8_t> file(data, data + size);
  lumen::stellent::DibPicture picture;
  lumen::stellent::ReadPpmPicture(file, 1 << 20, &picture);
  return 0;
}
