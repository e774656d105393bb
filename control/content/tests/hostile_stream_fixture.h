// A document that uses every part of the format, for the tests that cut and damage streams, and the
// walk that opens a stream and reads every page of it as far as it goes.
#pragma once

#include "control/content/tests/content_stream_fixture.h"

namespace content_test {

inline cs::Document EveryPartDocument() {
  cs::Document d;
  d.format_name = "Every part";
  d.data_block = Pattern(30);
  d.source_path = "C:\\every\\part.dwg";
  d.name_section = "names";
  d.entity_texts = {{1, "one"}, {2, "two"}};

  cs::Page first;
  first.name = "first";
  first.crop = {{0, 0, 10, 10}};
  first.second_rect = {{1, 1, 2, 2}};
  first.layers = {{.number = 0, .name = "zero"}, {.number = 3, .state = 0, .name = "three"}};
  first.pens = {{1, 0xFF, 0, 0.5}, {4, 0xFF00, 1, 0.25}};
  first.links = {{.kind = 0, .target = "http://example.org/"}, {.kind = 1, .page = 2}};
  first.records = {
      cs::VectorBlock({.name = "v",
                       .file = "f.dwg",
                       .kind = "k",
                       .attributes = std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"B", "2"}}}),
      cs::Data(16, Pattern(40), {.compress = true}),
      cs::Data(16, Pattern(30)),
      cs::RasterBlock({.width = 2, .height = 2, .bits_per_pixel = 8, .colors = {{{1, 2, 3}}, {{4, 5, 6}}}}),
      cs::RasterData(2, 1, Pattern(8), true),
      cs::GridBlock({5, 6}, {7}),
      cs::Data(21, Pattern(12)),
      cs::Marker(772),
      cs::TextBlock(),
      cs::Data(18, Pattern(12), {.compress = true}),
      cs::MetafileBlock(1, 9),
      cs::Data(19, Pattern(20)),
      cs::TriangleBlock("tri"),
      cs::Data(22, Pattern(24)),
  };
  cs::Page second;
  second.type = 514;
  cs::Page third;
  third.name = "third";
  third.records = {cs::VectorBlock({.type = 263, .name = "precise"}), cs::Data(23, Pattern(16))};
  d.layouts = {{"one", {first, second}}, {"two", {third}}};
  return d;
}

// Opens the document and loads every page of every layout until it ends. 1 when the stream opened and
// every page completed, 0 when the open was refused or some page could not be read whole.
inline int OpenAndReadEverything(CDocumentFile& doc, HINTERNET session, const std::string& path) {
  if (!doc.OpenContentStream(session, path, nullptr, "key")) return 0;
  int whole = 1;
  for (int layout = 0; layout < doc.LayoutCount; ++layout) {
    if (!doc.SetActiveLayout(layout)) {
      whole = 0;
      continue;
    }
    for (int page = 0; page < doc.LayoutPageCount; ++page)
      if (doc.LoadPageAndWait(page) != 0) whole = 0;
  }
  return whole;
}

}  // namespace content_test
