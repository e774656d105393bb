// Parsing a large markup-style XML document (about 50 MB, written to a temporary file first).
// With LUMEN_BENCH_XML set, the document is written to that path and kept, so that another parser
// can be timed on the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "control/core/xml_node.h"

namespace {

std::string MakeDocument(size_t target_size) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated markup -->\n<KelvantoMarkup version=\"2\">\n";
  xml.reserve(target_size + 4096);
  for (int user = 0; xml.size() < target_size; ++user) {
    xml += "  <User name=\"user" + std::to_string(user) + "\" color=\"#FF8000\" layer=\"3\">\n";
    for (int e = 0; e < 200 && xml.size() < target_size; ++e) {
      xml += "    <Element handle=\"" + std::to_string(user * 1000 + e) +
             "\" type=\"12\" subtype=\"0\" color=\"255\" width=\"0.5\" rotation=\"0\">\n";
      xml += "      <Points count=\"4\">10.5,20.25 30.75,40 50,60.5 70.125,80</Points>\n";
      xml += "      <Text font=\"Arial\" height=\"12\">Check &amp; revise dimension &lt;A&gt; on sheet " +
             std::to_string(e) + "</Text>\n";
      xml += "      <Data>eJzLSM3JyVcozy/KSQEAGgQEXQ==eJzLSM3JyVcozy/KSQEAGgQEXQ==</Data>\n";
      xml += "      <!-- note " + std::to_string(e) + " -->\n";
      xml += "    </Element>\n";
    }
    xml += "  </User>\n";
  }
  xml += "</KelvantoMarkup>\n";
  return xml;
}

struct Document {
  std::string path;
  bool keep = false;
  size_t text_size = 0;
  Document() {
    const char* wanted = std::getenv("LUMEN_BENCH_XML");
    if (wanted != nullptr && *wanted != '\0') {
      path = wanted;
      keep = true;
    } else {
      char name[] = "/tmp/lumen_xml_bench_XXXXXX";
      int fd = mkstemp(name);
      if (fd >= 0) close(fd);
      path = name;
    }
    std::string generated = MakeDocument(50u << 20);
    std::ofstream(path, std::ios::binary) << generated;
    text_size = generated.size();
  }
  ~Document() {
    if (!keep) std::remove(path.c_str());
  }
};

void BM_ParseMarkupXmlFile(benchmark::State& state) {
  static Document document;
  for (auto _ : state) {
    // Reading the file is part of the work, as it is for xmllint.
    std::ifstream in(document.path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    lumen::control::XmlNode root;
    lumen::control::XmlParseInfo info;
    const char* end = root.Load(text.c_str(), info);
    if (end == nullptr || root.GetChildCount() == 0) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root.children.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.text_size));
}
BENCHMARK(BM_ParseMarkupXmlFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
