// Pen-table files and plotter configuration texts, loaded onto the pens of a 2D vector page.
#include "control/content/document_file.h"
#include "control/content/testing/content_stream_writer.h"
#include "control/core/control_state.h"
#include "fuzz/fuzz_support.h"
#include "interfaces/engine_types.h"

namespace {
CDocumentFile* g_document = nullptr;
lumen::fuzz::ScratchFile* g_file = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumen::fuzz::UseScratchRegistry();
  namespace cs = lumen::testing::content;
  cs::Page page;
  page.name = "p";
  for (int n = 0; n < 12; ++n) page.pens.push_back({n, 0x000100u * uint32_t(n), n % 3, 0.1 * n});
  page.records = {cs::VectorBlock({.name = "v"}), cs::Data(16, std::vector<uint8_t>(16, 0))};
  cs::Document document;
  document.doc_type = lumen::kv::Vector_2D;
  document.layouts.push_back({"", {page}});
  static lumen::control::CControlState state;
  static lumen::fuzz::ScratchFile stream(".kvc");
  const auto bytes = cs::WriteContentStream(document).bytes;
  g_document = new CDocumentFile();
  g_document->SetOwner(&state);
  if (!g_document->OpenContentStream(nullptr, stream.Write(bytes.data(), bytes.size()), nullptr, "key") ||
      !g_document->SetActiveLayout(0))
    std::abort();
  g_file = new lumen::fuzz::ScratchFile(".kpt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_document->LoadPenTable(g_file->Write(data, size));
  g_document->RestorePenTable();
  return 0;
}
