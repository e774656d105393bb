// The page renderer the filter draws documents with: it opens a file by its path, draws page n into
// a recording device context and says when n is the last page. One back end for each family of
// documents (PostScript through Ghostscript, word-processing files through their readers and a text
// layout of ours); which one serves a file follows from its signature.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/hresult.h"
#include "gdi/gdi.h"

namespace lumen::stellent {

// A text of a page where it stands: points from the page's top left corner.
struct PageText {
  std::string text;  // UTF-8
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct DrawnPage {
  double width = 0, height = 0;  // points; 0 when the renderer does not know
  std::vector<PageText> texts;
};

class PageRenderer {
 public:
  virtual ~PageRenderer() = default;
  // Reads enough of the document to know its pages. On failure *error says why, for the user.
  virtual HRESULT Open(const std::string& path, std::string* error) = 0;
  virtual int PageCount() const = 0;
  // Draws page `index` (from 0) on `dc`, one logical unit a point, y downwards from the page's top.
  virtual HRESULT DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) = 0;
};

enum class DocumentKind {
  PostScript,
  EncapsulatedPostScript,
  WordPerfect,
  WordPerfectGraphics,
  RichText,
  OutlookMessage,
  Unsupported,
};

// The kind of a stream document by its first bytes (`head`); the name only tells an EPS figure from
// a PostScript program. Unsupported for every file without a signature of a kind read here (an
// Outlook message is a compound file, told by its streams: IsMailMessage).
DocumentKind KindOfDocument(std::string_view path, std::string_view head);

// The renderer of a kind; null for Unsupported.
std::unique_ptr<PageRenderer> MakePageRenderer(DocumentKind kind);

// The white paper of a page of `width` by `height` points under what is drawn on it, so that the
// page's picture covers the whole page, wherever its drawing stands.
void DrawPaper(HDC dc, double width, double height);

}  // namespace lumen::stellent
