// KvTextCom: the engine's text component, searching and extracting the texts the blocks of an engine
// document's pages hold.
#include <algorithm>
#include <cctype>

#include "component_module.h"
#include "engine_content.h"
#include "interfaces/text.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"

namespace lumen::engine {
namespace {

// Letters compared without regard to ASCII case.
size_t FindFolded(std::string_view text, std::string_view pattern) {
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  auto fold = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto hit = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(),
                         [&](char a, char b) { return fold(a) == fold(b); });
  return hit == text.end() ? std::string_view::npos : static_cast<size_t>(hit - text.begin());
}

LONG Whole(double v) {
  if (!(v == v)) return 0;
  return static_cast<LONG>(std::clamp(v, -2147483648.0, 2147483647.0));
}

class KvText final : public ComObject<NoDispatchMembers<IKvText>> {
 public:
  HRESULT IsSearchable(IKvEngineDocument* document, LONG* searchable) override {
    if (!searchable) return E_POINTER;
    EngineContent* content = EngineContentOf(document);
    if (!content) return E_INVALIDARG;
    *searchable = content->Texts(content->Document().CurrentPage).empty() ? 0 : 1;
    return S_OK;
  }
  HRESULT ExtractText(IKvEngineDocument* document, LONG page, BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    EngineContent* content = EngineContentOf(document);
    if (!content) return E_INVALIDARG;
    if (page < 0 || page >= content->Document().LayoutPageCount) return E_INVALIDARG;
    std::string all;
    for (const PageText& t : content->Texts(page)) {
      all += t.text;
      all += "\r\n";
    }
    *text = BstrFromUtf8(all);
    return S_OK;
  }
  HRESULT Search(IKvEngineDocument* document, LONG start_page, BSTR text, LONG* hit_page, LONG* x1, LONG* y1,
                 LONG* x2, LONG* y2) override {
    EngineContent* content = EngineContentOf(document);
    if (!content) return E_INVALIDARG;
    last_ = ComPtr<IKvEngineDocument>(document);
    pattern_ = Utf8FromBstr(text);
    page_ = std::max<LONG>(start_page, 0);
    next_ = 0;
    return Continue(content, hit_page, x1, y1, x2, y2);
  }
  HRESULT SearchNext(LONG* hit_page, LONG* x1, LONG* y1, LONG* x2, LONG* y2) override {
    EngineContent* content = EngineContentOf(last_.get());
    if (!content) return E_FAIL;
    return Continue(content, hit_page, x1, y1, x2, y2);
  }

 private:
  // From the text after the last hit on: the next text of a page that holds the pattern.
  HRESULT Continue(EngineContent* content, LONG* hit_page, LONG* x1, LONG* y1, LONG* x2, LONG* y2) {
    if (pattern_.empty()) return E_INVALIDARG;
    const LONG pages = content->Document().LayoutPageCount;
    for (; page_ < pages; ++page_, next_ = 0) {
      const std::vector<PageText>& texts = content->Texts(page_);
      for (; next_ < texts.size(); ++next_) {
        const PageText& t = texts[next_];
        if (FindFolded(t.text, pattern_) == std::string_view::npos) continue;
        if (hit_page) *hit_page = page_;
        if (x1) *x1 = Whole(t.x1);
        if (y1) *y1 = Whole(t.y1);
        if (x2) *x2 = Whole(t.x2);
        if (y2) *y2 = Whole(t.y2);
        ++next_;
        return S_OK;
      }
    }
    return E_FAIL;
  }

  ComPtr<IKvEngineDocument> last_;
  std::string pattern_;
  LONG page_ = 0;
  size_t next_ = 0;
};

HRESULT CreateText(REFIID riid, void** object) { return CreateComInstance<KvText>(riid, object); }

}  // namespace
}  // namespace lumen::engine

LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreateText, ::lumen::MakeGuid("{3A6C8E15-7B2D-4F91-8C04-6E1A9D5B2C37}"),
                              "KvTextCom.KvText.1", kKvTextProgId, "KvText Class")
