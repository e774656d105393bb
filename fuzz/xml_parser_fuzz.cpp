// The XML parser: the first element of the text, with and without the options the start-up
// configuration uses. What GetXml writes of a parsed tree must read back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/core/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lumen::control::XmlNode;
  using lumen::control::XmlParseInfo;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    XmlParseInfo info;
    info.trim_value = true;
    info.force_parse = true;
    XmlNode node;
    node.Load(text.c_str(), info);
  }
  XmlNode node;
  XmlParseInfo info;
  if (!node.Load(text.c_str(), info) || info.error_flag) return 0;
  const std::string written = node.GetXml();
  XmlNode again;
  XmlParseInfo again_info;
  if (!again.Load(written.c_str(), again_info) || again_info.error_flag) std::abort();
  if (again.GetXml() != written) std::abort();
  return 0;
}
