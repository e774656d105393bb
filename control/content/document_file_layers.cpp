// The layer table of the current page: names, colours and on/off states, through the engine
// document or the page object of a content stream.
#include "control/content/content_page.h"
#include "control/content/document_file.h"
#include "kernel/text_case.h"
#include "oleauto/bstr.h"

using lumen::Bstr;
using lumen::control::CContentPage;

namespace {

const CContentPage::LayerRecord* LayerAt(const CContentPage* page, int index) {
  if (!page || index < 0 || static_cast<size_t>(index) >= page->Layers.size()) return nullptr;
  return &page->Layers[static_cast<size_t>(index)];
}

}  // namespace

int CDocumentFile::GetLayerCount() { return CountOnPage(&IKvEngineDocument::GetLayerCount, &CContentPage::Layers); }

int CDocumentFile::GetLayer(int index, std::string* name, COLORREF* color) {
  if (OverlayWindow || !name || !color) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    Bstr text;
    LONG value = 0, unused = 0;
    if (FAILED(engine->GetLayer(index, text.put(), &value, &unused))) return 0;
    *name = text.Utf8();
    *color = static_cast<COLORREF>(value);
    return 1;
  }
  const CContentPage::LayerRecord* layer = LayerAt(CurrentContentPage(), index);
  if (!layer) return 0;
  *name = layer->Name;
  *color = layer->Color;
  return 1;
}

int CDocumentFile::GetLayerState(int index, int* on) {
  if (OverlayWindow || !on) return 0;
  if (IKvEngineDocument* engine = Engine()) {
    BOOL state = 0;
    if (FAILED(engine->GetLayerState(index, &state))) return 0;
    *on = state != 0 ? 1 : 0;
    return 1;
  }
  const CContentPage* page = CurrentContentPage();
  const CContentPage::LayerRecord* layer = LayerAt(page, index);
  if (!layer || layer->Number >= page->LayerStateCount()) return 0;
  *on = page->LayerStates[static_cast<size_t>(layer->Number)];
  return 1;
}

int CDocumentFile::SetLayerState(int index, int on) {
  if (OverlayWindow) return 0;
  if (IKvEngineDocument* engine = Engine()) return SUCCEEDED(engine->SetLayerState(index, on ? 1 : 0)) ? 1 : 0;
  CContentPage* page = CurrentContentPage();
  const CContentPage::LayerRecord* layer = LayerAt(page, index);
  if (!layer || layer->Number >= page->LayerStateCount()) return 0;
  page->LayerStates[static_cast<size_t>(layer->Number)] = on;
  return 1;
}

void CDocumentFile::RestoreLayers() {
  if (OverlayWindow) return;
  if (IKvEngineDocument* engine = Engine()) {
    engine->RestoreLayers();
    return;
  }
  CContentPage* page = CurrentContentPage();
  if (!page) return;
  for (const CContentPage::LayerRecord& layer : page->Layers)
    if (layer.Number < page->LayerStateCount()) page->LayerStates[static_cast<size_t>(layer.Number)] = layer.InitialState;
}

int CDocumentFile::FindLayer(const std::string& name) {
  const int count = GetLayerCount();
  for (int i = 0; i < count; ++i) {
    std::string layer_name;
    COLORREF color = 0;
    // A layer that cannot be read ends the search without naming any layer.
    if (!GetLayer(i, &layer_name, &color)) return -1;
    if (lumen::EqualsNoCase(layer_name, name)) return i;
  }
  return -1;
}
