// The small records of the display lists, read from writer-made streams at the file versions where
// their stored forms change: line visibility, line styles, line-font settings and their manager with
// its upgrade of old files, component properties, user properties, materials and the model
// environment with its splitters, feature names, folders, sketch pictures and the layer manager.
#include <gtest/gtest.h>

#include <functional>

#include "archive.h"
#include "archive_context.h"
#include "archive_writer.h"
#include "read_at.h"
#include "component_properties.h"
#include "feature_records.h"
#include "line_fonts.h"
#include "model_environment.h"

namespace lumen::solidworks {
namespace {

using testing::ArchiveWriter;
using testing::ReadAt;

TEST(LineFonts, LayerNamesAndTheirDefaultLineTypes) {
  EXPECT_STREQ(DefaultLineType("TanHidden"), "PHANTOM");
  EXPECT_STREQ(DefaultLineType("ViewArrow"), "HIDDEN");
  EXPECT_STREQ(DefaultLineType("Visible"), "CONTINUOUS");
  EXPECT_STREQ(DefaultLineType("*User Center"), "CENTER");
  EXPECT_EQ(DefaultLineType("hidden"), nullptr);
  EXPECT_STREQ(LineFontLayerName(13), "Explodelines");
  EXPECT_EQ(LineFontLayerName(kLineFontLayerCount), nullptr);
}

TEST(LineFonts, LineVisibilityAndStylesByVersion) {
  struct Case {
    int32_t version;
    const char* name;
    bool storesFlag;
    int32_t shown;
  };
  for (const Case& c : {Case{2600, "BLANK", false, 0}, Case{2600, "HIDDEN", false, 1}, Case{2688, "BLANK", true, 5},
                        Case{2550, "HIDDEN", false, 0}}) {
    ArchiveWriter w;
    w.String(c.name).Long(-1).Long(2);
    if (c.storesFlag) w.Long(5);
    moLineViz_c viz;
    ReadAt(c.version, w, [&](ArchiveReader& ar) { viz.Read(ar); });
    EXPECT_EQ(viz.shown, c.shown) << c.version << " " << c.name;
  }

  ArchiveWriter styles;
  styles.Long(2);
  styles.Object("moLineStyle_c");
  styles.String("DASH").String("- - -").Word(2).Double(0.25).Double(-0.125).Byte(1);
  styles.Null();
  ReadAt(3000, styles, [](ArchiveReader& ar) {
    const auto table = ReadLineStyleTable(ar);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0]->lengthSum_, 1.375);
    EXPECT_EQ(table[0]->dashes_.count(), 2);
    EXPECT_EQ(table[0]->dashes_.as<double>()[1], -0.125);
  });
}

TEST(LineFonts, SettingsReadTheSecondValueFromVersion3231) {
  for (int32_t version : {3230, 3231}) {
    ArchiveWriter w;
    w.String("HIDDEN").Word(0xFFFE);
    if (version >= 3231) w.Word(9);
    uiLFConfig_c setting;
    ReadAt(version, w, [&](ArchiveReader& ar) { setting.Serialize(ar); });
    EXPECT_EQ(setting.weight_, -2);
    EXPECT_EQ(setting.secondValue_, version >= 3231 ? 9 : 0);
  }
}

std::map<std::string, std::pair<std::string, int>> SettingsOf(const uiLineFontMgr_c& manager) {
  std::map<std::string, std::pair<std::string, int>> out;
  for (const auto& [kind, setting] : manager.Settings()) out[kind] = {setting->typeName_, setting->weight_};
  return out;
}

TEST(LineFonts, TheManagerOfOldFilesGetsTheLaterSettings) {
  ArchiveWriter none;
  none.Object("uiLineFontMgr_c");
  none.Word(0);
  ReadAt(190, none, [](ArchiveReader& ar) {
    const auto* manager = ar.ReadObjectOf<uiLineFontMgr_c>();
    using Setting = std::pair<std::string, int>;
    EXPECT_EQ(SettingsOf(*manager), (std::map<std::string, Setting>{{"Centerlines", {"CENTER", 0}},
                                                                   {"Crosshatch", {"CONTINUOUS", 0}},
                                                                   {"CosmeticThread", {"DUMMYTHREAD", 0}},
                                                                   {"TanHidden", {"PHANTOM", 0}},
                                                                   {"ViewArrow", {"HIDDEN", 1}},
                                                                   {"Explodelines", {"PHANTOM", 0}},
                                                                   {"BreakLines", {"HIDDEN", 0}}}));
  });

  // Empty line types take their layer's default; a kind outside the layers stays empty. At 1297 the
  // "TanHidden" setting copies "TanVisible", "BreakLines" copies "Section".
  ArchiveWriter entries;
  entries.Object("uiLineFontMgr_c");
  entries.Word(4);
  entries.String("Hidden");
  entries.Object("uiLFConfig_c");
  entries.String("").Word(3);
  entries.String("Mine");
  entries.Object("uiLFConfig_c");
  entries.String("").Word(0);
  entries.String("TanVisible");
  entries.Object("uiLFConfig_c");
  entries.String("DOTTED").Word(2);
  entries.String("Section");
  entries.Object("uiLFConfig_c");
  entries.String("CHAIN").Word(4);
  ReadAt(1297, entries, [](ArchiveReader& ar) {
    const auto settings = SettingsOf(*ar.ReadObjectOf<uiLineFontMgr_c>());
    EXPECT_EQ(settings.at("Hidden"), (std::pair<std::string, int>{"HIDDEN", 0}));
    EXPECT_EQ(settings.at("Mine").first, "");
    EXPECT_EQ(settings.at("TanHidden"), (std::pair<std::string, int>{"DOTTED", 2}));
    EXPECT_EQ(settings.at("BreakLines"), (std::pair<std::string, int>{"CHAIN", 4}));
    EXPECT_EQ(settings.count("Centerlines"), 0u);
  });
}

TEST(ComponentProperties, SettingsVisibilityAndHolderByVersion) {
  struct Case {
    int32_t version;
    int settings;
    bool visibility, flag, trailingByte;
  };
  for (const Case& c : {Case{708, 9, false, false, false}, Case{1094, 11, false, false, false},
                        Case{1170, 11, false, false, false}, Case{1171, 11, true, true, false},
                        Case{1900, 13, true, true, true}, Case{2020, 15, true, true, true}}) {
    ArchiveWriter w;
    w.Object("moComponentProperty");
    for (int i = 0; i < c.settings; ++i) {
      w.String("T" + std::to_string(i)).Word(static_cast<uint16_t>(i));
      if (c.version >= 3231) w.Word(0);
    }
    if (c.visibility) {
      w.Word(4).Word(5);
      if (c.flag) w.Byte(0);
      w.Dword(6).Word(7).Word(8);
    }
    if (c.trailingByte) w.Byte(0xAA);
    ReadAt(c.version, w, [&](ArchiveReader& ar) {
      const auto* property = ar.ReadObjectOf<moComponentProperty>();
      EXPECT_EQ(moComponentProperty::StoredSettings(c.version), c.settings);
      EXPECT_EQ(property->settings_[c.settings - 1].typeName_, "T" + std::to_string(c.settings - 1));
      if (c.settings < 15) { EXPECT_EQ(property->settings_[c.settings].typeName_, "Visible"); }
      EXPECT_EQ(property->visibility_.valueA, c.visibility ? 4 : -1);
    });
  }
  // A visibility record of version 1094 has no flag byte.
  ArchiveWriter vis;
  vis.Word(1).Word(2).Dword(3).Word(4).Word(5);
  moEntVisProp_c visibility;
  ReadAt(1094, vis, [&](ArchiveReader& ar) { visibility.Read(ar); });
  EXPECT_EQ(visibility.flag, 1);
  EXPECT_EQ(visibility.visibility.valueD, 5);

  struct HolderCase {
    int32_t version;
    bool reference, name;
    int32_t oldList;
    std::vector<uint32_t> list;
  };
  for (const HolderCase& c : {HolderCase{2700, true, false, 0, {1, 2}}, HolderCase{2711, true, true, 0, {1, 2}},
                              HolderCase{2605, false, true, 0, {1, 2}}, HolderCase{2000, false, true, -1, {}},
                              HolderCase{2000, false, true, 7, {7}}}) {
    ArchiveWriter w;
    w.Object("moComponentPropertyHolder");
    if (c.reference) w.Null();
    if (c.name) w.String("Bolt-2");
    w.Null();
    if (c.version >= 2139)
      w.Count(2).Dword(1).Dword(2);
    else
      w.Long(c.oldList);
    ReadAt(c.version, w, [&](ArchiveReader& ar) {
      const auto* holder = ar.ReadObjectOf<moComponentPropertyHolder>();
      EXPECT_EQ(holder->name_, c.name ? "Bolt-2" : "") << c.version;
      EXPECT_EQ(holder->list_, c.list) << c.version;
    });
  }
}

TEST(ModelEnvironment, UserPropertiesAndMaterialsByVersion) {
  ArchiveWriter props;
  props.Dword(3).Dword(0).Float(1.5f).Dword(2).String("steel").Dword(5);
  moUserProperty_c list;
  ReadAt(3000, props, [&](ArchiveReader& ar) { list.ReadUserProperties(ar); });
  ASSERT_EQ(list.userValues_.size(), 3u);
  EXPECT_EQ(list.userValues_[0].real, 1.5f);
  EXPECT_EQ(list.userValues_[1].text, "steel");
  EXPECT_EQ(list.userValues_[2].tag, 5);

  struct Case {
    int32_t version;
    bool textureFlag, values, thirdName, last;
  };
  for (const Case& c : {Case{2359, false, false, false, false}, Case{2360, true, false, false, false},
                        Case{2388, true, false, false, false}, Case{2389, true, true, false, false},
                        Case{3508, true, true, true, true}}) {
    ArchiveWriter w;
    w.String("A").String("B").Doubles({1, 2, 3, 4, 5, 6});
    if (c.textureFlag) {
      w.Long(1);
      for (int i = 0; i < 13; ++i) w.Double(i);
      w.String("wood.png").Word(0xFFFF).Long(3);
    }
    if (c.values)
      for (int i = 0; i < 5; ++i) w.Long(10 + i);
    if (c.thirdName) w.String("C");
    if (c.last) w.Long(99);
    w.Dword(0);
    uoMaterialProperties material;
    ReadAt(c.version, w, [&](ArchiveReader& ar) { material.Serialize(ar); });
    EXPECT_EQ(material.texture_ != nullptr, c.textureFlag) << c.version;
    if (material.texture_) { EXPECT_EQ(material.texture_->shortValue, -1); }
    EXPECT_EQ(material.values_[0], c.values ? 10 : 1) << c.version;
    uoMaterialProperties other;
    EXPECT_TRUE(material != other);
  }
}

ArchiveWriter& Splitter(ArchiveWriter& w, uint16_t rows, uint16_t columns, int32_t version) {
  w.Word(rows).Word(columns);
  for (int i = 0; i < 6; ++i) w.Word(0);
  for (int pane = 0; pane < rows * columns; ++pane) {
    w.Transform({}, 0, 0, 0, 1).Transform({}, 0, 0, 0, 1).Word(1);
    if (version >= 1117) w.Word(0xFFFF);
    if (version >= 438) w.Double(2.0);
    if (version >= 3035) w.String("pane");
  }
  return w;
}

TEST(ModelEnvironment, SplittersAndTheEnvironmentByVersion) {
  ArchiveWriter two;
  Splitter(two, 1, 2, 3035);
  uiSplitterInfo_c splitter;
  ReadAt(3035, two, [&](ArchiveReader& ar) { splitter.Serialize(ar); });
  EXPECT_EQ(splitter.panes_[1].value2, 0);
  EXPECT_EQ(splitter.panes_[1].text, "pane");

  // More panes than the record holds end the stream.
  ArchiveWriter six;
  Splitter(six, 2, 3, 3035);
  ArchiveReader ar(six.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(3035);
  context.Register();
  uiSplitterInfo_c tooMany;
  EXPECT_THROW(tooMany.Serialize(ar), ArchiveError);

  for (int32_t version : {903, 904, 1301, 2278}) {
    ArchiveWriter w;
    w.Object("uiUserModelEnv_c");
    w.String("env");
    Splitter(w, 1, 1, version);
    if (version >= 904) w.Long(1).Long(2);
    if (version >= 1301) Splitter(w, 1, 1, version);
    if (version >= 2278) w.Long(3).Long(4);
    ReadAt(version, w, [&](ArchiveReader& in) {
      const auto* env = in.ReadObjectOf<uiUserModelEnv_c>();
      EXPECT_EQ(env->name_, "env");
      EXPECT_EQ(env->values1_[0], version >= 904 ? 1 : -1);
    });
  }
}

// A sketch picture as version v stores it: its settings (from 1904; the flag byte of setting 13,
// stored from 2645 to 2664, is `flag`), its data and (from 1900) a placement moved by x = 3.
ArchiveWriter SketchPicture(int32_t v, bool flag) {
  ArchiveWriter w;
  w.Object("moSketchBitmap_c");
  if (v >= 1904) {
    w.Object("moNodeName_c");
    w.String("Picture1");
    for (int i = 0; i < 7; ++i) w.Long(i);
    w.Dword(0).Byte(1);
    for (int i = 0; i < 4; ++i) w.Long(i);
    w.Double(0.5).Long(0);
    w.Object("moFolder_c");
    if (v >= 2011) w.String("s");
    if (v >= 2024) w.Byte(0);
    if (v >= 2057) w.Word(1).Word(2).Byte(0).Dword(3).Word(4).Word(5);  // visibility
    if (v >= 2342) w.Long(0);
    if (v >= 2461) w.Long(0);
    if (v >= 2645 && v <= 2664) {
      w.Byte(flag ? 1 : 0);
      if (flag) w.String("only when the flag is set");
    }
    if (v >= 2665) w.Dword(0);
    if (v >= 2763) w.Byte(0).Byte(0);
  }
  w.Object("moSketchBitmapData_c");
  w.Doubles({1, 2, 3}).Doubles({0.25, 0.5, 0}).Long(0).Long(0);
  if (v >= 1828) w.Long(0);
  if (v >= 1900) w.String("SketchPicture1");
  if (v >= 2956) w.Long(0);
  if (v >= 2993) w.Long(0).Long(0).Dword(0).Long(0);
  if (v >= 3060) w.Byte(0);
  if (v >= 1900) w.Long(1).Transform({}, 3, 0, 0, 1);
  return w;
}

TEST(FeatureRecords, SketchPicturesByVersion) {
  struct Case {
    int32_t version;
    bool flag;
    const char* stream;
    bool placed;
  };
  for (const Case& c : {Case{1800, false, "", false}, Case{1900, false, "SketchPicture1", true},
                        Case{2650, true, "SketchPicture1", true}, Case{2650, false, "SketchPicture1", true},
                        Case{2700, false, "SketchPicture1", true}, Case{3100, false, "SketchPicture1", true}}) {
    ReadAt(c.version, SketchPicture(c.version, c.flag), [&](ArchiveReader& ar) {
      const auto* picture = ar.ReadObjectOf<moSketchBitmap_c>();
      ASSERT_NE(picture, nullptr);
      ASSERT_NE(picture->data_, nullptr);
      EXPECT_EQ(picture->data_->origin_.z, 3) << c.version;
      EXPECT_EQ(picture->data_->sizes_[1], 0.5) << c.version;
      EXPECT_EQ(picture->data_->streamName_, c.stream) << c.version;
      EXPECT_EQ(picture->placement_ != nullptr, c.placed) << c.version;
      if (picture->placement_) { EXPECT_EQ(picture->placement_->Translation().x, 3) << c.version; }
    });
  }
  // At 2650 the set flag byte brings one more string than the same record of 2700 holds.
  EXPECT_GT(SketchPicture(2650, true).bytes().size(), SketchPicture(2650, false).bytes().size());
}

TEST(FeatureRecords, LayerManagerMapsNamesAndValues) {
  ArchiveWriter w;
  w.Object("uiLayerMgr_c");
  w.Count(2).Dword(1).String("Dims").Dword(7).String("Notes").Count(0);
  ReadAt(3000, w, [](ArchiveReader& ar) {
    const auto* layers = ar.ReadObjectOf<uiLayerMgr_c>();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->names_, (std::map<uint32_t, std::string>{{1, "Dims"}, {7, "Notes"}}));
    EXPECT_TRUE(layers->values_.empty());
  });
  // A count the stream cannot hold fails before anything is read.
  ArchiveWriter huge;
  huge.Object("uiLayerMgr_c");
  huge.Count(100000).Dword(1);
  ArchiveReader ar(huge.bytes());
  suArchiveContext_c context(&ar);
  context.SetFileVersion(3000);
  context.Register();
  EXPECT_THROW(ar.ReadObjectOf<uiLayerMgr_c>(), ArchiveError);
}

}  // namespace
}  // namespace lumen::solidworks
