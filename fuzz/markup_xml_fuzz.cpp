// Markup XML as a host or a collaboration peer hands it in: a whole markup document through
// SetMarkupXml, written out again, and the same text as one element through CreateElementFromXml.
#include <cstdint>
#include <string>

#include "control/markup/markup_context.h"
#include "control/markup/markup_facade.h"

using namespace lumen::control;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* facade = [] {
    auto* made = new CMarkupFacade(nullptr, nullptr);
    made->CreateMarkupDocument("fuzz.dwg");
    return made;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  facade->SetMarkupXml(text);
  std::string written;
  facade->GetMarkupXml(&written);
  int32_t handle = 0;
  if (facade->Context.ActiveUserSet()) facade->CreateElementFromXml(-1, text, &handle);
  return 0;
}
