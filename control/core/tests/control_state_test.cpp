// The control state: construction defaults, layers, document slots, the preference exchange with the
// registry profile (each test has a fresh registry), and the format settings cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/core/control_state.h"
#include "control/core/file_routines.h"
#include "control/core/format_settings.h"
#include "registry/profile.h"
#include "registry/registry_location.h"
#include "registry/testing/hive_write_counter.h"

namespace {

using lumen::control::CControlState;
using lumen::control::CFormatSettings;

lumen::AppProfile Profile() {
  lumen::AppProfile profile("ZurerU");
  profile.SetRegistryKey("Kelvanto");
  return profile;
}

TEST(ControlState, FreshStateHasDefaultsAndNamedLayers) {
  CControlState state;
  EXPECT_EQ(state.MarkupLayerCount, 256);
  ASSERT_EQ(state.LayerInfo.size(), 1000u);
  EXPECT_EQ(state.LayerInfo[0].Name, "Markup Layer 1");
  EXPECT_EQ(state.LayerInfo[0].Color, 0x0000FFu);
  EXPECT_EQ(state.LayerInfo[255].Name, "Markup Layer 256");
  EXPECT_EQ(state.LayerInfo[2].Color, 0x00FFFFu);  // table entry (255, 255, 0)
  EXPECT_EQ(state.LayerInfo[3].Color, 0x00FF00u);  // table entry (0, 255, 0)
  for (int i = 256; i < 1000; ++i) {
    ASSERT_TRUE(state.LayerInfo[i].Name.empty()) << i;
    ASSERT_EQ(state.LayerInfo[i].Color, 0u) << i;
  }
  EXPECT_EQ(state.LayerInfo[999].State, 1);
  EXPECT_EQ(state.LayerInfo[999].CanToggle, 1);

  EXPECT_EQ(state.FileExt, "xcm");
  EXPECT_EQ(state.MessageCaption, "PanorelServer");
  EXPECT_EQ(state.PagesToPrint, "1");
  EXPECT_EQ(state.MagnifierScale, 3.0);
  EXPECT_EQ(state.ToolGroupVariants[9], 4);
  EXPECT_STREQ(state.TextFont.lfFaceName, "Arial");
  EXPECT_EQ(state.TextFont.lfHeight, -16);
  EXPECT_EQ(state.MeasureFont.lfHeight, -16);
  EXPECT_EQ(state.HeaderFont.lfHeight, -14);
  EXPECT_EQ(state.WaterMarkFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(state.UnzipLibraryPath, state.ModuleFolder() + "KvUnzip.dll");
  EXPECT_EQ(state.DisplayWidth, state.ScreenWidth);
  EXPECT_LE(state.UserName.size(), 99u);
}

TEST(ControlState, DialogFontUsesTahomaWhenPresent) {
  LOGFONT message{};
  std::strcpy(message.lfFaceName, "Segoe UI");
  message.lfPitchAndFamily = 0;
  EXPECT_EQ(CControlState::ChooseDialogFontFace(message, true), "Tahoma");
  EXPECT_EQ(CControlState::ChooseDialogFontFace(message, false), "MS Sans Serif");
  message.lfPitchAndFamily = 0x22;
  EXPECT_EQ(CControlState::ChooseDialogFontFace(message, true), "Segoe UI");
}

TEST(ControlState, DialogFontFollowsTheSystemMessageFont) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  CControlState state;
  ASSERT_NE(state.DialogFont, nullptr);
  LOGFONT dialog{};
  ASSERT_EQ(GetObjectA(state.DialogFont, sizeof dialog, &dialog), static_cast<int>(sizeof dialog));
  EXPECT_EQ(dialog.lfHeight, metrics.lfMessageFont.lfHeight);
  EXPECT_EQ(dialog.lfWeight, metrics.lfMessageFont.lfWeight);
  EXPECT_EQ(dialog.lfItalic, metrics.lfMessageFont.lfItalic);
  const std::string face = dialog.lfFaceName;
  EXPECT_TRUE(face == "Tahoma" || face == "MS Sans Serif") << face;
}

TEST(ControlState, UserNameIsCutTo99Bytes) {
  CControlState state;
  state.SetUserName(std::string(300, 'u'));
  EXPECT_EQ(state.UserName.size(), 99u);
  // A two-byte character straddling the limit is dropped whole.
  state.SetUserName(std::string(98, 'a') + "\xC3\xA9");
  EXPECT_EQ(state.UserName, std::string(98, 'a'));
}

// Documents are opaque to the state; these stand-ins count how many the state deletes.
std::vector<int> g_deleted;
char g_documents[200];

class ControlStateDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deleted.clear();
    static int next = 0;
    next = 0;
    lumen::control::SetDocumentFactory(
        {[](CControlState*) { return reinterpret_cast<CDocumentFile*>(&g_documents[next++]); },
         [](CDocumentFile* d) { g_deleted.push_back(static_cast<int>(reinterpret_cast<char*>(d) - g_documents)); }});
  }
  void TearDown() override { lumen::control::SetDocumentFactory({}); }
};

TEST_F(ControlStateDocuments, SlotsFillCloseUpAndStopAt99) {
  CControlState state;
  EXPECT_EQ(state.GetActiveDocument(), nullptr);
  EXPECT_EQ(state.GetLastDocument(), nullptr);
  CDocumentFile* a = state.AddDocument();
  CDocumentFile* b = state.AddDocument();
  CDocumentFile* c = state.AddDocument();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(state.GetActiveDocument(), a);
  EXPECT_EQ(state.GetLastDocument(), c);

  EXPECT_EQ(state.RemoveDocument(0), 1);
  EXPECT_EQ(state.DocumentCount, 2);
  EXPECT_EQ(state.DocumentSlots[0], b);
  EXPECT_EQ(state.DocumentSlots[1], c);
  EXPECT_EQ(state.DocumentSlots[2], nullptr);
  EXPECT_EQ(g_deleted, std::vector<int>{0});
  EXPECT_EQ(state.RemoveDocument(5), 0);

  // A document in no slot changes nothing and is reported as not removed.
  EXPECT_EQ(state.RemoveDocument(reinterpret_cast<CDocumentFile*>(&g_documents[150])), 0);
  EXPECT_EQ(state.DocumentCount, 2);
  EXPECT_EQ(state.RemoveDocument(c), 1);
  EXPECT_EQ(state.GetLastDocument(), b);

  while (state.DocumentCount < 99) ASSERT_NE(state.AddDocument(), nullptr);
  EXPECT_EQ(state.AddDocument(), nullptr);
  EXPECT_EQ(state.DocumentCount, 99);
  EXPECT_EQ(state.DocumentSlots[99], nullptr);
}

TEST(ControlStatePreferences, EmptyProfileKeepsDefaultsAndNextStateReadsWhatWasSaved) {
  {
    CControlState state;
    EXPECT_EQ(state.InvertScale, 1);
    EXPECT_EQ(state.SnapColor, 0x800000u);
    EXPECT_EQ(state.PrMargL, 0.0);
    state.InvertScale = 0;
    state.SnapTolerance = 25;
    state.PrMargT = 12.5;
    state.HeaderText = "Drawing title";
    state.HeaderFont.lfItalic = 1;
    std::strcpy(state.HeaderFont.lfFaceName, "Courier New");
    state.MagnifierRect = {1, 2, 3, 4};
    state.StampCustom = "Approved";
    state.XRefFolders[4] = "/refs/fifth";
  }
  lumen::AppProfile profile = Profile();
  EXPECT_EQ(profile.GetProfileInt("Preferences", "InvertScale", 7), 0u);
  EXPECT_EQ(profile.GetProfileString("Print", "PrMargT"), "12.50000000");
  EXPECT_EQ(profile.GetProfileString("Print", "HeaderFont_FaceName"), "Courier New");
  EXPECT_EQ(profile.GetProfileInt("Magnifier", "Bottom", 0), 4u);

  CControlState next;
  EXPECT_EQ(next.InvertScale, 0);
  EXPECT_EQ(next.SnapTolerance, 25);
  EXPECT_EQ(next.PrMargT, 12.5);
  EXPECT_EQ(next.PrMargL, 0.0);  // a saved zero stays zero
  EXPECT_EQ(next.HeaderText, "Drawing title");
  EXPECT_EQ(next.HeaderFont.lfItalic, 1);
  EXPECT_STREQ(next.HeaderFont.lfFaceName, "Courier New");
  EXPECT_EQ(next.HeaderFont.lfOutPrecision, 3);  // not stored: the construction default
  EXPECT_EQ((std::array<int, 4>{1, 2, 3, 4}), next.MagnifierRect);
  EXPECT_EQ(next.StampCustom, "Approved");
  EXPECT_EQ(next.XRefFolders[4], "/refs/fifth");
}

TEST(ControlStatePreferences, WrongTypesCountAsMissingAndValuesAreTakenApart) {
  lumen::AppProfile profile = Profile();
  profile.WriteProfileString("Preferences", "FillPolygons", "0");  // text where a number belongs
  profile.WriteProfileInt("Redline", "FileExt", 5);                // number where a text belongs
  profile.WriteProfileInt("Print", "HeaderFont_Italic", 0x00010001);
  profile.WriteProfileString("Print", "PrMargL", "0.0");
  profile.WriteProfileString("Print", "PrMargR", "abc");
  profile.WriteProfileString("Print", "PrMargB", "");
  profile.WriteProfileString("Print", "ScaleTo", "2.5");
  profile.WriteProfileString("Print", "HeaderFont_FaceName", std::string(80, 'F').c_str());
  profile.WriteProfileString("Stamp", "Custom", std::string(600, 's').c_str());
  // Members set after loading ignore the profile.
  profile.WriteProfileString("Preferences", "RasterSuffix", "x");
  // Poster counts are 1 to 99 sheets, whatever the profile says.
  profile.WriteProfileInt("Print", "HPosters", 199999);
  profile.WriteProfileInt("Print", "VPosters", -4);

  CControlState state;
  EXPECT_EQ(state.HPosters, 99);
  EXPECT_EQ(state.VPosters, 1);
  EXPECT_EQ(state.FillPolygons, 1);
  EXPECT_EQ(state.FileExt, "xcm");
  EXPECT_EQ(state.HeaderFont.lfItalic, 1);
  EXPECT_EQ(state.HeaderFont.lfHeight, -14);
  EXPECT_EQ(state.HeaderFont.lfUnderline, 0);
  EXPECT_EQ(state.PrMargL, 0.0);
  EXPECT_EQ(state.PrMargR, 0.0);  // no number: treated as missing
  EXPECT_EQ(state.PrMargB, 0.0);
  EXPECT_EQ(state.ScaleTo, 2.5);
  EXPECT_EQ(std::strlen(state.HeaderFont.lfFaceName), 31u);
  EXPECT_EQ(state.StampCustom.size(), 519u);
  EXPECT_EQ(state.AllowUpload, 1);
  EXPECT_EQ(state.FileTabs, 1);
  EXPECT_EQ(state.RasterSuffix, " - Raster");
}

TEST(ControlStatePreferences, ServerLocationsFollowStoreIsapi) {
  lumen::AppProfile profile = Profile();
  profile.WriteProfileString("Preferences", "ISAPI", "http://server/a.dll");
  profile.WriteProfileString("Preferences", "TextFileUrl", "http://server/Lumen.txt");
  {
    CControlState state;
    EXPECT_TRUE(state.IsapiUrl.empty());
    EXPECT_TRUE(state.TextFileUrl.empty());
    state.UploadUrl = "http://server/upload";
  }
  EXPECT_EQ(profile.GetProfileString("Preferences", "Upload", "none"), "none");
  EXPECT_EQ(profile.GetProfileString("Preferences", "ISAPI"), "http://server/a.dll");

  profile.WriteProfileInt("Preferences", "StoreISAPI", 1);
  {
    CControlState state;
    EXPECT_EQ(state.IsapiUrl, "http://server/a.dll");
    EXPECT_EQ(state.TextFileUrl, "http://server/Lumen.txt");
    state.UploadUrl = "http://server/upload";
  }
  EXPECT_EQ(profile.GetProfileString("Preferences", "Upload"), "http://server/upload");
}

TEST(ControlStatePreferences, StoredAddressesNeverCarryCredentials) {
  lumen::AppProfile profile = Profile();
  profile.WriteProfileInt("Preferences", "StoreISAPI", 1);
  {
    CControlState state;
    state.UploadUrl = "https://anna:s3cret@upload.example.com:8443/put?to=a@b";
    state.IsapiUrl = "http://svc@server/isapi.dll";
    state.TextFileUrl = "/opt/lumen/Lumen.txt";
  }
  EXPECT_EQ(profile.GetProfileString("Preferences", "Upload"), "https://upload.example.com:8443/put?to=a@b");
  EXPECT_EQ(profile.GetProfileString("Preferences", "ISAPI"), "http://server/isapi.dll");
  EXPECT_EQ(profile.GetProfileString("Preferences", "TextFileUrl"), "/opt/lumen/Lumen.txt");
}

TEST(ControlStatePreferences, CredentialStrippingTable) {
  struct Case {
    const char* url;
    const char* stored;
  } cases[] = {
      {"http://user:pw@host/x", "http://host/x"},
      {"ftp://user@host", "ftp://host"},
      {"http://a:b@c@host:80/", "http://host:80/"},       // the last '@' of the authority ends it
      {"http://host/path@not-a-user", "http://host/path@not-a-user"},
      {"http://host?q=a@b", "http://host?q=a@b"},
      {"C:\\files\\a@b.dwg", "C:\\files\\a@b.dwg"},  // no address at all
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lumen::control::StripUrlCredentials(c.url), c.stored) << c.url;
}

TEST(ControlState, TranslateMenuRelabelsPopupsInOrderAndItemsByCommand) {
  CControlState state;
  state.Translation.LoadText(
      "39-20 \"&Datei\"\n39-21 \"&Zuletzt\"\n39-22 \"&Ansicht\"\n39-263 \"\u00D6&ffnen...\"\n"
      "39-32772 \"&Optionen\"\n39-0 \"never a separator\"\n");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  HMENU view = CreatePopupMenu();
  AppendMenuA(recent, MF_STRING, 57616, "1 a.dwg");
  AppendMenuA(file, MF_STRING, 263, "&Open...");
  AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent");
  AppendMenuA(file, MF_STRING, 32772, "&Options..");
  MENUITEMINFOA radio{};
  radio.cbSize = sizeof radio;
  radio.fMask = MIIM_FTYPE;
  radio.fType = MFT_STRING | MFT_RADIOCHECK;
  SetMenuItemInfoA(file, 3, TRUE, &radio);
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");

  // File takes 20, its submenu Recent 21, then View 22; the next free number is 23.
  EXPECT_EQ(state.TranslateMenu(bar, 39, 20), 23);
  auto text = [](HMENU menu, int position) {
    char buffer[128] = {};
    GetMenuStringA(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
    return std::string(buffer);
  };
  EXPECT_EQ(text(bar, 0), "&Datei");
  EXPECT_EQ(text(bar, 1), "&Ansicht");
  EXPECT_EQ(text(file, 0), "\u00D6&ffnen...");
  EXPECT_EQ(text(file, 2), "&Zuletzt");
  EXPECT_EQ(text(file, 3), "&Optionen");
  EXPECT_EQ(text(recent, 0), "1 a.dwg") << "an item without a text keeps its own";
  EXPECT_EQ(GetMenuItemID(file, 1), 0u) << "the separator stays a separator";
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfoA(file, 3, TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << "relabelling keeps the item's other type flags";
  EXPECT_EQ(state.TranslateMenu(nullptr, 39, 7), 7);
  DestroyMenu(bar);
}

TEST(ControlStatePreferences, DecimalsUseTheLocaleSeparator) {
  CControlState state;
  state.DecimalSeparator = ',';
  EXPECT_EQ(state.FormatNumber(3.0, 8), "3,00000000");
  double value = 0;
  EXPECT_TRUE(state.ParseStoredNumber("3,25", &value));
  EXPECT_EQ(value, 3.25);
  EXPECT_TRUE(state.ParseStoredNumber("3.5", &value));
  EXPECT_EQ(value, 3.5);
  EXPECT_FALSE(state.ParseStoredNumber("12mm", &value));
  EXPECT_FALSE(state.ParseStoredNumber("", &value));
}

TEST(FormatSettings, OneObjectPerNameAndOneSectionPerFormat) {
  {
    CControlState state;
    CFormatSettings* first = state.GetFormatSettings("ABC Drawing", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(state.GetFormatSettings("abc drawing", 3), first);
    EXPECT_EQ(first->DocType, 1);
    EXPECT_EQ(first->KeepDrawingColors, 0);
    EXPECT_EQ(first->CustomUnitName, "mm");
    EXPECT_EQ(first->ModelBackColor, lumen::control::kModelBackColor);
    first->BackColor = 0x102030;
    first->ModelBackColor = 0x405060;
    first->UnitsPerMM = 2.5;

    CFormatSettings* text = state.GetFormatSettings("Text Document", 0);
    EXPECT_EQ(text->KeepDrawingColors, 1);
    EXPECT_EQ(state.GetFormatSettings("Sheet", 6)->KeepDrawingColors, 1);
    // A '\' in a format name stays inside one section.
    state.GetFormatSettings("Preferences\\..\\Evil", 1)->BackColor = 7;
    EXPECT_EQ(state.FormatSettingsCount, 4);
  }
  lumen::AppProfile profile = Profile();
  EXPECT_EQ(profile.GetProfileInt("ABC Drawing", "BackColor", 0), 0x102030u);
  EXPECT_EQ(profile.GetProfileInt("ABC Drawing", "ModelBackColor", 0), 0x405060u);
  EXPECT_EQ(profile.GetProfileString("ABC Drawing", "UnitsPerMM"), "2.50000000");
  EXPECT_EQ(profile.GetProfileInt("Text Document", "KeepDrawingColors", 9), 1u);
  EXPECT_EQ(profile.GetProfileInt("Preferences\\..\\Evil", "BackColor", 0), 7u);
  EXPECT_EQ(profile.GetProfileInt("Preferences", "BackColor", 99), 99u);
  EXPECT_EQ(profile.GetProfileInt("Evil", "BackColor", 99), 99u);

  CControlState next;
  CFormatSettings* again = next.GetFormatSettings("abc DRAWING", 1);
  EXPECT_EQ(again->BackColor, 0x102030u);
  EXPECT_EQ(again->BackColorFor(true), 0x405060u);
  EXPECT_EQ(again->UnitsPerMM, 2.5);
}

TEST(ControlStatePreferences, ClosingWritesTheUsersHiveOncePerSave) {
  lumen::testing::HiveWriteCounter counter(lumen::registry::CurrentRegistryLocation().user_folder,
                                           lumen::registry::kUserHiveFile);
  ASSERT_TRUE(counter.ok());
  {
    CControlState state;
    state.StampCustom = "Checked";
    state.GetFormatSettings("ABC Drawing", 1)->BackColor = 0x102030;
    state.GetFormatSettings("Text Document", 0);
    EXPECT_EQ(counter.Saves(), 0) << "loading writes nothing";
  }
  // The preferences in one write, then the format settings in one more.
  EXPECT_EQ(counter.Saves(), 2);
  lumen::AppProfile profile = Profile();
  EXPECT_EQ(profile.GetProfileInt("Pentable", "mm", -1), 1u);  // the first value of the preferences
  EXPECT_EQ(profile.GetProfileString("Stamp", "Custom"), "Checked");  // and the last
  EXPECT_EQ(profile.GetProfileInt("ABC Drawing", "BackColor", 0), 0x102030u);
  EXPECT_EQ(profile.GetProfileInt("Text Document", "KeepDrawingColors", 9), 1u);

  // A close that changes nothing writes nothing.
  { CControlState again; again.GetFormatSettings("ABC Drawing", 1); }
  EXPECT_EQ(counter.Saves(), 0);
}

TEST(FormatSettings, CacheIsBoundedAt200) {
  CControlState state;
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "F%d", i);
    ASSERT_NE(state.GetFormatSettings(name, 1), nullptr);
  }
  EXPECT_EQ(state.GetFormatSettings("one more", 1), nullptr);
  EXPECT_NE(state.GetFormatSettings("f7", 1), nullptr);
  EXPECT_EQ(state.FormatSettingsCount, 200);
}

}  // namespace
