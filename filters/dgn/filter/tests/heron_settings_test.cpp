// Heron's settings through IKvFilterSetup and the page it names, with the engine's own attribute
// sets (the engine module and Heron registered in the test's registry).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "com/activation.h"
#include "com/task_memory.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "kv_filter_microstation_v8.h"
#include "oleauto/enum_variant.h"

namespace lumen {
namespace {

using Values = std::vector<std::pair<std::string, Variant>>;

ComPtr<IKvAttributes> SetOf(const Values& values) {
  ComPtr<IKvAttributes> set;
  EXPECT_EQ(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &set), S_OK);
  for (const auto& [name, value] : values) set->PutAttribute(Bstr(name).get(), value, 0);
  return set;
}

class HeronSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_HERON_PATH});
    ASSERT_EQ(CreateInstanceByProgID("Heron.KvFilterMicrostationV8", CLSCTX_ALL, IKvFilterSetup::kIid, setup_.put_void()),
              S_OK);
  }
  // The settings as "name=value" lines in the order of the set, strings quoted.
  std::vector<std::string> Settings() {
    ComPtr<IDispatch> out;
    EXPECT_EQ(setup_->GetSettings(out.put()), S_OK);
    ComPtr<IKvAttributes> set;
    out->QueryInterface(IKvAttributes::kIid, set.put_void());
    ComPtr<IUnknown> unknown;
    ComPtr<IEnumVARIANT> names;
    set->get_NewEnum(unknown.put());
    unknown->QueryInterface(IEnumVARIANT::kIid, names.put_void());
    std::vector<std::string> lines;
    for (Variant name; names->Next(1, &name, nullptr) == S_OK; name = Variant()) {
      Variant value;
      set->GetAttribute(name.bstrVal, nullptr, &value);
      lines.push_back(Utf8FromBstr(name.bstrVal) + "=" +
                      (value.vt == VT_BSTR ? "\"" + Utf8FromBstr(value.bstrVal) + "\"" : "vt" + std::to_string(value.vt)));
    }
    return lines;
  }
  HRESULT Put(const Values& values) { return setup_->PutSettings(SetOf(values).get()); }

  ComPtr<IKvFilterSetup> setup_;
};

TEST_F(HeronSettingsTest, ANewFilterHasThreeStringsAndPutsAnswerByWhatTheSetHeld) {
  EXPECT_EQ(Settings(), (std::vector<std::string>{"ReferenceFolders=\"\"", "ResourceFile=\"font.rsc\"", "SHXFonts=\"\""}));
  const struct {
    const char* what;
    Values values;
    HRESULT result;
    std::vector<std::string> after;
  } cases[] = {
      {"only the SHX folders", {{"SHXFonts", Variant("/fonts/shx")}}, S_FALSE,
       {"ReferenceFolders=\"\"", "ResourceFile=\"font.rsc\"", "SHXFonts=\"/fonts/shx\""}},
      {"a name that is no setting",
       {{"Colour", Variant("red")}, {"ReferenceFolders", Variant("/a;./b")}, {"ResourceFile", Variant("my.rsc")},
        {"SHXFonts", Variant("")}},
       E_FAIL, {"ReferenceFolders=\"/a;./b\"", "ResourceFile=\"my.rsc\"", "SHXFonts=\"\""}},
      {"a number for the resource file",
       {{"ReferenceFolders", Variant("")}, {"ResourceFile", Variant(int32_t{7})}, {"SHXFonts", Variant("x")}}, E_FAIL,
       {"ReferenceFolders=\"\"", "ResourceFile=\"my.rsc\"", "SHXFonts=\"x\""}},
      {"all three", {{"ReferenceFolders", Variant("r")}, {"ResourceFile", Variant("f.rsc")}, {"SHXFonts", Variant("s")}},
       S_OK, {"ReferenceFolders=\"r\"", "ResourceFile=\"f.rsc\"", "SHXFonts=\"s\""}},
      {"folders longer than any edit buffer", {{"ReferenceFolders", Variant(std::string(2000, 'd'))}}, S_FALSE,
       {"ReferenceFolders=\"" + std::string(2000, 'd') + "\"", "ResourceFile=\"f.rsc\"", "SHXFonts=\"s\""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Put(c.values), c.result) << c.what;
    EXPECT_EQ(Settings(), c.after) << c.what;
  }
  EXPECT_EQ(setup_->PutSettings(nullptr), S_FALSE);
  ComPtr<IDispatch> notASet;
  ASSERT_EQ(CreateInstanceByProgID(kv::kBlockRefsProgId, CLSCTX_ALL, IID_IDispatch, notASet.put_void()), S_OK);
  EXPECT_EQ(setup_->PutSettings(notASet.get()), E_FAIL);
  EXPECT_EQ(setup_->GetSettings(nullptr), E_POINTER);
}

TEST_F(HeronSettingsTest, TheClassIdIsLowerCaseWithoutBracesAndThePageIsNamed) {
  Bstr id;
  EXPECT_EQ(setup_->GetFilterClassId(id.put()), S_OK);
  EXPECT_EQ(Utf8FromBstr(id.get()), "c92c801a-0558-4cb1-87b7-4c155c34b7c6");
  EXPECT_EQ(setup_->GetFilterClassId(nullptr), S_OK);
  ComPtr<ISpecifyPropertyPages> specify;
  ASSERT_EQ(setup_->QueryInterface(ISpecifyPropertyPages::kIid, specify.put_void()), S_OK);
  CAUUID pages{};
  ASSERT_EQ(specify->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  EXPECT_EQ(pages.pElems[0], MakeGuid("{E368709B-DDFC-49B8-B669-3510A7A41931}"));
  CoTaskMemFree(pages.pElems);
}

}  // namespace
}  // namespace lumen
