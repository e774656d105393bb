// The XML start-up configuration as the control reads it: the bytes as a configuration file, read
// through the configuration reader into a fresh control state with its markup facade. What the
// state holds afterwards must keep within its records: the layer count, the user name and the
// markup addresses within their sizes, the lists made of entries that each end in ";", and the
// configuration active exactly when it names a document and a markup file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/core/control_state.h"
#include "control/core/xml_configuration.h"
#include "control/markup/markup_facade.h"
#include "fuzz/fuzz_support.h"

namespace {

using lumen::control::CControlState;

bool IsList(const std::string& list) { return list.empty() || list.back() == ';'; }

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "after the configuration: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumen::fuzz::UseScratchRegistry();
  return 0;
}

// One control state for the whole run, as a control reads configuration after configuration. The
// layer records, their count and the user name are the only members a reading depends on; every
// input starts from the same ones, so that a finding replays alone.
class ConfiguredState {
 public:
  ConfiguredState() : layers_(state.LayerInfo), user_(state.UserName), layer_count_(state.MarkupLayerCount) {
    state.Facade = new lumen::control::CMarkupFacade(nullptr, nullptr);
  }
  CControlState& Fresh() {
    state.LayerInfo = layers_;
    state.MarkupLayerCount = layer_count_;
    state.UserName = user_;
    return state;
  }

 private:
  CControlState state;
  const std::vector<lumen::control::CMarkupLayerInfo> layers_;
  const std::string user_;
  const int layer_count_;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lumen::fuzz::ScratchFile file(".xml");
  static ConfiguredState configured;
  const std::string& path = file.Write(data, size);
  CControlState& state = configured.Fresh();
  // The control's MarkupLayers setter as far as the count goes: at least one layer, at most the records.
  auto set_layer_count = [&state](int count) {
    Check(count >= 1, "a layer count below 1 was asked for");
    state.MarkupLayerCount = count < CControlState::kLayerRecords ? count : CControlState::kLayerRecords;
  };
  lumen::control::ReadXmlConfiguration(state, path, set_layer_count);

  Check(state.LayerInfo.size() == static_cast<size_t>(CControlState::kLayerRecords), "the layer records changed");
  Check(state.UserName.size() < CControlState::kUserNameBytes, "the user name is too long");
  Check(state.MarkupFileUrl.size() < CControlState::kMarkupUrlBytes, "the markup file address is too long");
  Check(state.MarkupPostUrl.size() < CControlState::kMarkupUrlBytes, "the markup post address is too long");
  Check(IsList(state.XmlOverlayUrls) && IsList(state.XmlMarkupUrls), "a list entry lacks its \";\"");
  Check(state.OverlayCount >= 0 && (state.OverlayCount == 0) == state.XmlOverlayUrls.empty(),
        "the overlay count does not match the overlay list");
  Check(state.XmlConfigActive == (!state.XmlDocumentUrl.empty() && !state.XmlMarkupUrls.empty()),
        "the configuration is active without a document and a markup file, or inactive with them");
  return 0;
}
