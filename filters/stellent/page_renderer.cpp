#include "page_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "ghostscript_renderer.h"
#include "msg_reader.h"
#include "rtf_reader.h"
#include "text_layout.h"
#include "wordperfect_reader.h"
#include "wpg_renderer.h"

namespace lumen::stellent {
namespace {

// RTF files larger than this are refused rather than read whole into memory.
constexpr std::streamoff kMaxRtfBytes = 64 << 20;

std::string ExtensionOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

HRESULT ReadRtfFile(const std::string& path, TextDocument* document, std::string* error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    *error = "The document cannot be read.";
    return E_FAIL;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxRtfBytes) {
    *error = "The RTF document is larger than 64 MiB.";
    return E_FAIL;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  return ReadRtf(bytes, document, error) ? S_OK : E_FAIL;
}

}  // namespace

DocumentKind KindOfDocument(std::string_view path, std::string_view head) {
  const std::string ext = ExtensionOf(path);
  const bool epsName = ext == "eps" || ext == "epsf" || ext == "epsi";
  // A printer job's header may stand before the program; a job without one is not PostScript.
  const bool pjl = head.starts_with("\x1b%-12345X@") || head.starts_with("%-12345X@");
  if (head.starts_with("%!") || (pjl && head.find("%!") != std::string_view::npos)) {
    const size_t start = head.find("%!");
    const std::string_view firstLine = head.substr(start, head.find('\n', start) - start);
    // The name tells an EPS figure from a PostScript program where its first line does not.
    return epsName || firstLine.find("EPSF") != std::string_view::npos ? DocumentKind::EncapsulatedPostScript
                                                                        : DocumentKind::PostScript;
  }
  if (head.starts_with("\xC5\xD0\xD3\xC6")) return DocumentKind::EncapsulatedPostScript;  // with a preview
  if (LooksLikeRtf(head)) return DocumentKind::RichText;
  if (head.starts_with("\xFFWPC")) {
    // WordPerfect's prefix: file type 0x16 is a graphic, anything else a document.
    return head.size() > 9 && static_cast<unsigned char>(head[9]) == 0x16 ? DocumentKind::WordPerfectGraphics
                                                                          : DocumentKind::WordPerfect;
  }
  return DocumentKind::Unsupported;
}

std::unique_ptr<PageRenderer> MakePageRenderer(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::PostScript: return std::make_unique<GhostscriptRenderer>(false);
    case DocumentKind::EncapsulatedPostScript: return std::make_unique<GhostscriptRenderer>(true);
    case DocumentKind::WordPerfect: return std::make_unique<TextPageRenderer>(ReadWordPerfectFile);
    case DocumentKind::RichText: return std::make_unique<TextPageRenderer>(ReadRtfFile);
    case DocumentKind::OutlookMessage: return std::make_unique<TextPageRenderer>(ReadMailMessageFile);
    case DocumentKind::WordPerfectGraphics: return std::make_unique<WpgRenderer>();
    case DocumentKind::Unsupported: break;
  }
  return nullptr;
}

void DrawPaper(HDC dc, double width, double height) {
  const RECT paper{0, 0, static_cast<LONG>(std::lround(width)), static_cast<LONG>(std::lround(height))};
  FillRect(dc, &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

}  // namespace lumen::stellent
