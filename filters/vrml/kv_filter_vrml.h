// KvFilterVRML, the filter of the module Osprey: VRML 1.0 and VRML97 models (plain or gzip-compressed)
// are read by the exchange kit's VRML reader and the first view is drawn through WGLOutput into one 3D
// block under the document's single node.
#pragma once

#include <map>
#include <string>

#include "interfaces/kv_blocks.h"
#include "kit/oxu_kit.h"
#include "kv_filter_object.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterVRML = MakeGuid("{328A42AE-3D53-44FE-BE67-0A2F3819A086}");
inline constexpr GUID LIBID_OSPREYLib = MakeGuid("{E15C0B5E-EF39-458A-B796-2F3CCCFA6198}");

class KvFilterVRML final : public KvFilterObject<KvFilterVRML> {
 public:
  // "VRML" in any case within the first 199 bytes (of the inflated bytes when the stream is gzip).
  HRESULT RecogniseFormat(IStream* stream, LONG* docType, std::string* format);
  void PutCreationDefaults(IKvNode* node);
  HRESULT LoadNode(IKvNode* node);

 private:
  HRESULT LoadFile(IKvNode* node, const std::string& path);
  // The kit's reference hook during a load: a reference the model cannot open on its own goes to the
  // host through XrefPath, asked once a path and load.
  static void AskHost(HookList* list, void* self, void* argument);
  struct HostAnswer {
    LONG action = 3;
    std::string path;
  };
  std::map<std::string, HostAnswer> answers_;
  ComPtr<IKvBlock3D> block_;
};

namespace vrml {
// The first bytes of the stream as a format test sees them: up to 199, inflated when they start with
// the gzip signature. The stream is left at its start.
std::string LeadingText(IStream* stream);
// A private copy of a stream without a name, made with mkstemp in the temporary folder; "" when it
// cannot be made whole. The caller removes it.
std::string CopyToPrivateFile(IStream* stream);
}  // namespace vrml

}  // namespace lumen
