// EngineContent, what our engine keeps of one open document: the document tree a format filter fills,
// the filter itself, and the document's pages built from the tree's nodes as content pages with
// their blocks, inside a loaded document (CDocumentFile) that answers the page, layer, block, pen,
// geometry and drawing questions the way it does for content streams. The engine document serves it
// to the control; the display, printer, text and converter components reach it through
// IKvEngineContent on the engine document they are handed.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "com/unknown.h"
#include "control/content/document_file.h"
#include "interfaces/kv_filter.h"

namespace lumen::engine {

// A text of a page with the box it stands in, in drawing units. Filters draw a text's glyphs into
// the block as outlines and then mark its box with the text, so the box is for search and extraction
// only: the page shows the glyphs the filter drew, and drawing the text again would show it twice.
struct PageText {
  std::string text;  // UTF-8
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Error codes of Open (the engine document's GetErrorCode).
enum OpenError : int32_t {
  kOpenOk = 0,
  kOpenNoSource = 1,    // the path names nothing that can be read
  kOpenNoFilter = 2,    // no enabled filter takes the source
  kOpenNoContents = 3,  // the filter described no contents
  kOpenAborted = 4,     // a progress handler asked to stop
  kOpenFailed = 5,      // anything else (no memory, a component missing)
  kOpenHtml = 6,        // an HTML document, which only a web browser shows
  kOpenUnreadable = 7,  // a filter took the source but could not read its first page
};

class EngineContent {
 public:
  // What the document's filter reports while it loads: progress (true to stop), fonts and
  // reference files (the handler may replace the name).
  struct Events {
    std::function<bool(int32_t percent)> progress;
    std::function<void(std::string* name, int32_t* action)> fontPath;
    std::function<void(std::string* name, int32_t* action)> xrefPath;
  };

  EngineContent();
  ~EngineContent();
  EngineContent(const EngineContent&) = delete;
  EngineContent& operator=(const EngineContent&) = delete;

  // Opens a path or URL through the first filter of `settingsKey`'s order that takes it; kOpenOk or
  // an OpenError. The first layout is selected and its first page built.
  int32_t Open(const std::string& path, const std::string& settingsKey, Events events);
  void Close();
  bool IsOpen() const { return open_; }

  CDocumentFile& Document() { return document_; }
  const std::string& FormatTitle() const { return formatTitle_; }
  const std::string& FilterName() const { return filterName_; }
  uint64_t FileSize() const { return fileSize_; }

  // Selects a layout / a page of the current layout, building the page from its node when that has
  // not been done; false for an index that does not exist.
  bool SelectLayout(int index);
  bool SelectPage(int page);
  // The texts of a page of the current layout (built when needed); empty for a page without any.
  const std::vector<PageText>& Texts(int page);
  // Whether the page of the current layout has been built.
  bool IsPageBuilt(int page) const;
  // How the first raster of a built page of the current layout was stored ("None" for a page
  // without one, as for pictures stored plainly); empty for a page not built.
  std::string Compression(int page) const;

 private:
  class FilterSink;
  bool BuildPage(int layout, int page);
  HRESULT LoadNode(int layout, const VARIANT& spec, IDispatch** node);
  void ReadLayouts();
  ComPtr<IDispatch> ContentsOf(int layout) const;
  void RefreshLayout(int layout);

  CDocumentFile document_;
  ComPtr<IKvDocument> tree_;
  ComPtr<IKvFilter> filter_;
  ComPtr<FilterSink> sink_;
  DWORD sinkCookie_ = 0;
  Events events_;
  bool aborted_ = false;
  bool unreadable_ = false;  // the filter failed to load a page asked for
  std::string unreadableReason_;  // what the filter said of it, when it said anything
  bool open_ = false;
  std::string formatTitle_;
  std::string filterName_;
  uint64_t fileSize_ = 0;
  std::vector<int32_t> layoutContents_;  // the contents node of each layout (its child position)
  // What was built of each page the document keeps: the tree node it came from, its texts and
  // its picture's compression.
  struct BuiltPage {
    ComPtr<IDispatch> node;
    std::vector<PageText> texts;
    std::string compression;  // of its picture, "None" for none
  };
  std::map<std::pair<int, int>, BuiltPage> built_;
  void LetGoOfPage(int layout, int slot);
};

// Engine-private: the content behind an engine document of this engine.
struct IKvEngineContent : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{6C1F0B7E-2A59-4F0C-9E4B-3D8A51C2E7A4}");
  virtual EngineContent* Content() = 0;

 protected:
  ~IKvEngineContent() = default;
};

// The 16 doubles of a VARIANT holding a 4 x 4 matrix (VT_ARRAY | VT_R8, also by reference), row by
// row; false for anything else, fewer elements or values that are not finite.
bool ReadMatrixVariant(const VARIANT& value, std::array<double, 16>* matrix);

// The content of an engine document of this engine that is open, or null.
EngineContent* EngineContentOf(IUnknown* document);

}  // namespace lumen::engine
