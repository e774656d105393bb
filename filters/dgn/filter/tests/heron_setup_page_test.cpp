// Heron's setup page as a host shows it, on Qt's offscreen platform: made by the module, given the
// filter among its objects, worked through its edits and browse buttons with the modal requests
// answered by script, and relabelled from "Heron.txt" beside the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "com/activation.h"
#include "com/registry_value.h"
#include "com/task_memory.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "kernel/label_lines.h"
#include "kv_setup_microstation_v8.h"
#include "testing/test_support.h"
#include "filter_registry.h"
#include "interfaces/engine.h"
#include "ui/common_dialogs.h"
#include "ui/property_frame.h"
#include "ui/test_driver.h"

namespace lumen {
namespace {

using ui::ModalAnswer;
using ui::ModalKind;
using ui::ModalRequest;

// A page site that records the status changes it is told of.
class RecordingSite final : public ComObject<IPropertyPageSite> {
 public:
  HRESULT OnStatusChange(DWORD flags) override {
    changes.push_back(flags);
    return S_OK;
  }
  HRESULT GetLocaleID(LCID* locale) override {
    *locale = 0;
    return S_OK;
  }
  HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
  std::vector<DWORD> changes;
};

class HeronSetupPageTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(LUMEN_HERON_PATH); }
  // Registers the filter module at `heron` and makes its filter and page.
  void Open(const std::string& heron) {
    testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, heron});
    ASSERT_EQ(CreateInstanceByProgID("Heron.KvFilterMicrostationV8", CLSCTX_ALL, IKvFilterSetup::kIid, filter_.put_void()),
              S_OK);
    ASSERT_EQ(CreateInstanceByProgID("Heron.KvSetupMicrostationV8", CLSCTX_ALL, IID_IPropertyPage, page_.put_void()),
              S_OK);
    ASSERT_TRUE(frame_.CreateEx(0, nullptr, "filter setup", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr));
    site_ = MakeComObject<RecordingSite>();
    page_->SetPageSite(site_.get());
  }
  void TearDown() override {
    page_->Deactivate();
    frame_.DestroyWindow();
  }
  // Activates the page with `objects` in the frame; its dialog, or null.
  HWND Activate(std::vector<IUnknown*> objects, HRESULT* result = nullptr) {
    page_->SetObjects(static_cast<ULONG>(objects.size()), objects.data());
    RECT place{0, 0, 600, 400};
    const HRESULT hr = page_->Activate(frame_.m_hWnd, &place, TRUE);
    if (result) *result = hr;
    return ::GetWindow(frame_.m_hWnd, GW_CHILD);
  }
  std::string Setting(const char* name) {
    ComPtr<IDispatch> out;
    filter_->GetSettings(out.put());
    ComPtr<IKvAttributes> set;
    out->QueryInterface(IKvAttributes::kIid, set.put_void());
    Variant value;
    set->GetAttribute(Bstr(name).get(), nullptr, &value);
    return value.vt == VT_BSTR ? Utf8FromBstr(value.bstrVal) : "?";
  }

  ui::testing::TestDriver driver_;
  CWnd frame_;
  ComPtr<IKvFilterSetup> filter_;
  ComPtr<IPropertyPage> page_;
  ComPtr<RecordingSite> site_;
};

TEST_F(HeronSetupPageTest, ThePageShowsTheFiltersSettingsAndAppliesEditsAndBrowsedFolders) {
  PROPPAGEINFO info{};
  ASSERT_EQ(page_->GetPageInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.pszTitle), u"Microstation 8.5");
  CoTaskMemFree(info.pszTitle);
  ComPtr<IKvAttributes> stranger;
  ASSERT_EQ(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &stranger), S_OK);
  HWND dialog = Activate({stranger.get(), filter_.get()});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui::testing::ItemText(dialog, kIdReferenceFolders), "");
  EXPECT_EQ(ui::testing::ItemText(dialog, kIdResourceFile), "font.rsc");
  EXPECT_EQ(ui::testing::ItemText(dialog, 235), "XRef Folders:");
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);

  // Typing into the resource file's edit alone makes the page dirty; Apply writes all three.
  ASSERT_TRUE(driver_.TypeText(dialog, kIdResourceFile, "my.rsc"));
  EXPECT_EQ(page_->IsPageDirty(), S_OK);
  EXPECT_EQ(site_->changes, (std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE}));
  ASSERT_EQ(filter_->PutSettings(nullptr), S_FALSE);
  EXPECT_EQ(page_->Apply(), S_OK);
  EXPECT_EQ(page_->IsPageDirty(), S_FALSE);
  EXPECT_EQ(site_->changes.back(), 0u);
  EXPECT_EQ(Setting("ResourceFile"), "my.rsc");
  EXPECT_EQ(Setting("ReferenceFolders"), "");
  EXPECT_EQ(Setting("SHXFonts"), "");

  // Two browses give two folders joined by ";"; a cancelled one still makes the page dirty.
  for (const char* folder : {"/drawings/refs", "/drawings/more"}) {
    driver_.Expect(ModalKind::kFolder, [folder](const ModalRequest& r) {
      EXPECT_EQ(r.caption, "Choose Folder");
      return ModalAnswer{.answered = true, .result = 1, .folder = folder};
    });
    ASSERT_TRUE(driver_.ClickButton(dialog, kIdBrowseReference));
  }
  EXPECT_EQ(ui::testing::ItemText(dialog, kIdReferenceFolders), "/drawings/refs;/drawings/more");
  page_->Apply();
  driver_.Expect(ModalKind::kFolder, [](const ModalRequest&) { return ModalAnswer{.answered = true, .result = 0}; });
  ASSERT_TRUE(driver_.ClickButton(dialog, kIdBrowseShx));
  EXPECT_EQ(ui::testing::ItemText(dialog, kIdShxFolders), "");
  EXPECT_EQ(page_->IsPageDirty(), S_OK);

  // The resource file is chosen among existing ".rsc" files, starting from the edit's text.
  driver_.Expect(ModalKind::kFileOpen, [](const ModalRequest& r) {
    EXPECT_EQ(r.fileName, "my.rsc");
    EXPECT_EQ(r.filters.size(), 1u);
    if (!r.filters.empty()) {
      EXPECT_EQ(r.filters[0].description, "Microstation Font File (*.rsc)");
      EXPECT_EQ(r.filters[0].patterns, "*.rsc");
    }
    EXPECT_EQ(r.type & (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST),
              OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    return ModalAnswer{.answered = true, .result = 1, .files = {"/fonts/ustn.rsc"}};
  });
  ASSERT_TRUE(driver_.ClickButton(dialog, kIdBrowseResource));
  EXPECT_EQ(ui::testing::ItemText(dialog, kIdResourceFile), "/fonts/ustn.rsc");
  EXPECT_EQ(page_->Apply(), S_OK);
  EXPECT_EQ(Setting("ReferenceFolders"), "/drawings/refs;/drawings/more");
  EXPECT_EQ(Setting("ResourceFile"), "/fonts/ustn.rsc");
  EXPECT_TRUE(driver_.Unexpected().empty());
  driver_.SavePng(dialog, lumen::testing::PictureFolder("heron") + "/setup_page.png");
}

TEST_F(HeronSetupPageTest, WithoutTheFilterAmongItsObjectsThePageCannotLoad) {
  ComPtr<IKvAttributes> stranger;
  ASSERT_EQ(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &stranger), S_OK);
  HRESULT result = S_OK;
  Activate({stranger.get()}, &result);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(page_->Apply(), E_FAIL) << "nowhere to store";
}

// The label file is read from the folder of the module that shows the page; this test gives a copy of
// the module a folder of its own, so that the pages of tests running beside it keep their own labels.
class HeronRelabelledPageTest : public HeronSetupPageTest {
 protected:
  void SetUp() override {
    const std::string copy = folder_ / std::filesystem::path(LUMEN_HERON_PATH).filename().string();
    std::filesystem::copy_file(LUMEN_HERON_PATH, copy);
    lumen::testing::WriteText(folder_ / kLabelFileName,
                              "; labels of the DGN setup page\n"
                              "0-1 \"Reference folders:\"\n"
                              "  0 - 4 \"Font resource\" ignored after the quote\n"
                              "0-1 \"a later line for 0-1\"\n"
                              "0-2-3 \"two dashes\"\n"
                              "x-5 \"not a number\"\n"
                              "0-5x \"not only digits\"\n"
                              "0-5 no quotes\n");
    Open(copy);
  }
  lumen::testing::TempDir folder_;
};

TEST_F(HeronRelabelledPageTest, TheLabelFileBesideTheModuleRenamesTheGroupsAndLabels) {
  HWND dialog = Activate({filter_.get()});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ui::testing::ItemText(dialog, 235), "Reference folders:");
  EXPECT_EQ(ui::testing::ItemText(dialog, 238), "Font resource");
  EXPECT_EQ(ui::testing::ItemText(dialog, 236), "SHX Font Folders");
  EXPECT_EQ(ui::testing::ItemText(dialog, 239), "Resource File:");
}

// The child of the frame that holds the page's controls.
HWND PageIn(HWND frame) {
  for (HWND child = ::GetWindow(frame, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgItem(child, kIdReferenceFolders)) return child;
  return nullptr;
}

// The filter's setup as the product shows it: the engine's ShowFilterSetup (the control's filter
// settings command) shows Heron's own page in a frame with OK, Cancel and Apply; OK applies what the
// user typed, the engine keeps it for the filter objects it makes later, and they start from it.
TEST(HeronSetupThroughEngine, TheEngineShowsTheFiltersOwnPageAndKeepsWhatItApplies) {
  testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_HERON_PATH, LUMEN_KVDOCCOM_PATH});
  ComPtr<IKvEngine> engine;
  ASSERT_EQ(CreateInstanceByProgID(kKvEngineProgId, CLSCTX_INPROC_SERVER, &engine), S_OK);
  const std::string settings_key = std::string(kKvFilterSettingsKey) + "\\HeronSetupTest";
  ASSERT_EQ(engine->SetFilterKey(0, Bstr(settings_key).get()), S_OK);
  ui::testing::TestDriver driver;
  Bstr caption("Lumen Filter"), filter("KvFilterMicrostationV8");
  std::string shown_caption, shown_folders, shown_font;
  bool apply_enabled_at_start = true, apply_enabled_when_dirty = false;
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    shown_caption = ui::testing::WindowText(r.window);
    HWND page = PageIn(r.window);
    EXPECT_NE(page, nullptr);
    if (!page) return ModalAnswer{};
    shown_font = ui::testing::ItemText(page, kIdResourceFile);
    apply_enabled_at_start = ::IsWindowEnabled(::GetDlgItem(r.window, ui::kIdPropertyFrameApply));
    driver.TypeText(page, kIdReferenceFolders, "/drawings/refs");
    apply_enabled_when_dirty = ::IsWindowEnabled(::GetDlgItem(r.window, ui::kIdPropertyFrameApply));
    driver.SavePng(r.window, lumen::testing::PictureFolder("heron") + "/setup_frame.png");
    driver.ClickButton(r.window, IDOK);
    return ModalAnswer{false, 0};
  });
  ASSERT_EQ(engine->ShowFilterSetup(0, 200, 200, caption.get(), filter.get()), S_OK);
  EXPECT_EQ(shown_caption, "Lumen Filter - Microstation 8.5");
  EXPECT_EQ(shown_font, "font.rsc");
  EXPECT_FALSE(apply_enabled_at_start);
  EXPECT_TRUE(apply_enabled_when_dirty);
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, settings_key + "\\KvFilterMicrostationV8\\Settings", "ReferenceFolders"),
            "/drawings/refs");

  // Shown again, a new filter object shows the kept folders; Cancel applies nothing.
  driver.Expect(ModalKind::kDialog, [&](const ModalRequest& r) {
    HWND page = PageIn(r.window);
    shown_folders = page ? ui::testing::ItemText(page, kIdReferenceFolders) : "?";
    if (page) driver.TypeText(page, kIdReferenceFolders, "/elsewhere");
    driver.ClickButton(r.window, IDCANCEL);
    return ModalAnswer{false, 0};
  });
  EXPECT_EQ(engine->ShowFilterSetup(0, 200, 200, caption.get(), filter.get()), S_FALSE);
  EXPECT_EQ(shown_folders, "/drawings/refs");

  // The filter that opens a document starts from the kept values too.
  ComPtr<IKvDataObject> data;
  ComPtr<IKvDocument> document;
  ASSERT_EQ(CreateInstanceByProgID(kv::kDataObjectProgId, CLSCTX_ALL, &data), S_OK);
  ASSERT_EQ(CreateInstanceByProgID(kv::kDocumentProgId, CLSCTX_ALL, &document), S_OK);
  const std::string drawing = lumen::testing::CorpusDir() + "/dgn/gdal_test_dgnv8.dgn";
  ASSERT_EQ(data->BindToStorage(Bstr(drawing).get(), VARIANT_TRUE), S_OK);
  engine::RegisteredFilter heron;
  ASSERT_TRUE(engine::FindRegisteredFilter("KvFilterMicrostationV8", &heron, settings_key));
  ComPtr<IUnknown> opened;
  ASSERT_EQ(engine::OpenWithFilters({heron}, data.get(), document.get(), nullptr, &opened, nullptr, settings_key), S_OK);
  ComPtr<IKvFilterSetup> setup;
  ASSERT_EQ(opened->QueryInterface(IKvFilterSetup::kIid, setup.put_void()), S_OK);
  ComPtr<IDispatch> out;
  ASSERT_EQ(setup->GetSettings(out.put()), S_OK);
  ComPtr<IKvAttributes> set;
  ASSERT_EQ(out->QueryInterface(IKvAttributes::kIid, set.put_void()), S_OK);
  Variant folders;
  ASSERT_EQ(set->GetAttribute(Bstr(kReferenceFoldersSetting).get(), nullptr, &folders), S_OK);
  EXPECT_EQ(Utf8FromBstr(folders.bstrVal), "/drawings/refs");
  document->Close();
  EXPECT_TRUE(driver.Unexpected().empty());
}

TEST(LabelLines, LinesOfTheLabelFileAsTheyAreReadOrSkipped) {
  const std::string longText(5000, 'w');
  const LabelSections sections = ParseLabelText("0-0 \"first\"\n"
                                                "\t0-1\t\"tabs\"  \r\n"
                                                "0-0 \"second\"\n"
                                                ";0-2 \"comment\"\n"
                                                "0-3 \"one quote\n"
                                                "-4 \"no section\"\n"
                                                "12-7 \"" + longText + "\"\n"
                                                "2147483648-1 \"too large\"\n"
                                                "0-9x \"letters\"\n",
                                                true);
  EXPECT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections.at(0), (std::map<int, std::string>{{0, "first"}, {1, "tabs"}}));
  EXPECT_EQ(sections.at(12).at(7), longText);
  // Without whole numbers a number's tail of letters is ignored, as the control's texts read it.
  EXPECT_EQ(ParseLabelText("0-9x \"letters\"").at(0).at(9), "letters");
}

}  // namespace
}  // namespace lumen
