// The document filter as the engine drives it (the engine's tree module and Wren registered in the
// test's registry): the sniff, pages loaded in any order and compared with Ghostscript's pictures,
// the printer-job copy and where it goes, paged RTF, the failures, and the engine's text search over
// the pages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "com/activation.h"
#include "engine/document_tree/testing/server_registration.h"
#include "control/content/content_page.h"
#include "engine_content.h"
#include "gdi/metafile.h"
#include "filters/framework/testing/filter_test_support.h"
#include "filter_registry.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_blocks.h"
#include "interfaces/kv_filter.h"
#include "oleauto/bstr.h"
#include "oleauto/error_info.h"
#include "oleauto/variant.h"
#include "private_folder.h"
#include "stellent_fixtures.h"

extern char** environ;

namespace lumen {
namespace {

namespace fs = std::filesystem;

class StellentFilter : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_WREN_PATH}); }
  void TearDown() override {
    filter_ = nullptr;
    if (document_) document_->Close();
  }

  HRESULT Open(const std::string& path) {
    return lumen::testing::OpenWithFilter("Wren.KvFilterStellent", path, &document_, &filter_);
  }
  HRESULT OpenText(const std::string& name, const std::string& text) {
    const std::string path = dir_ / name;
    lumen::testing::WriteText(path, text);
    return Open(path);
  }
  HRESULT GetNode(const Variant& spec, bool load, ComPtr<IKvNode>* node = nullptr) {
    ComPtr<IDispatch> object;
    HRESULT hr = filter_->GetNode(spec, load ? VARIANT_TRUE : VARIANT_FALSE, object.put());
    if (node && object) object.As(node);
    return hr;
  }
  static Variant Attribute(IUnknown* object, const char* name, LONG* flags = nullptr) {
    return lumen::testing::NodeAttribute(object, name, flags);
  }
  Variant Contents(const char* name, LONG* flags = nullptr) {
    ComPtr<IDispatch> contents;
    document_->GetChild(Variant("Contents"), nullptr, nullptr, contents.put());
    return Attribute(contents.get(), name, flags);
  }
  static std::vector<uint8_t> MetafileOf(IUnknown* node) {
    for (const ComPtr<IDispatch>& child : testing::NodeChildren(node)) {
      ComPtr<IKvBlockData> data;
      child->QueryInterface(IKvBlockData::kIid, data.put_void());
      if (data && data->GetMetafile()) return data->GetMetafile()->bytes;
    }
    return {};
  }
  // The texts the page's block of named areas holds, a line each.
  static std::string PageTexts(IUnknown* node) {
    std::string texts;
    for (const ComPtr<IDispatch>& child : testing::NodeChildren(node)) {
      ComPtr<IKvBlockData> data;
      child->QueryInterface(IKvBlockData::kIid, data.put_void());
      if (const kv::Content2D* c = data ? data->Get2D() : nullptr)
        for (const std::string& t : c->texts) texts += t + "\n";
    }
    return texts;
  }
  static std::string Loaded(IUnknown* node) {
    Variant v = Attribute(node, "Loaded");
    return v.vt == VT_BOOL ? (v.boolVal ? "true" : "false") : "none";
  }
  // The files below the test's temporary folder: where the filter's private folders land.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(temp_.path()))
      if (e.is_regular_file()) files.push_back(e.path().string());
    return files;
  }

  lumen::testing::TempDir dir_;
  lumen::testing::TempDir temp_;
  lumen::testing::ScopedEnv tmpdir_{"TMPDIR", temp_.path().c_str()};
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
};

TEST_F(StellentFilter, FormatFollowsTheSniffOfTheFirst1024Bytes) {
  struct Case {
    const char* name;
    std::string text;
    const char* format;
  } cases[] = {
      {"a.ps", "%!PS-Adobe-3.0\n", "Adobe Postscript"},
      {"a.rtf", "{\\rtf1 x}", "Document"},
      {"b.ps", "%!\nshowpage\n", "Document"},
      {"c.ps", "%!\n" + std::string(1100, '%') + "\nPS-Adobe", "Document"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(OpenText(c.name, c.text), S_OK) << c.name;
    LONG flags = 0;
    EXPECT_EQ(Attribute(document_.get(), "Format", &flags).Utf8(), c.format) << c.name;
    EXPECT_EQ(flags, 2);
    EXPECT_EQ(Attribute(document_.get(), "DocType").lVal, 0);
    EXPECT_EQ(Contents("TotalNodes").vt, VT_EMPTY) << "no page count before a page is loaded";
  }
}

TEST_F(StellentFilter, PostScriptPagesLoadInAnyOrderAndLookAsGhostscriptDrawsThem) {
  const std::string file = stellent::testing::GroffManPage(dir_);
  if (file.empty()) GTEST_SKIP() << "groff is missing";
  const int pages = stellent::testing::GhostscriptPageCount(file);
  ASSERT_GE(pages, 3);
  ASSERT_EQ(Open(file), S_OK);
  // The last page first, then the others backwards: each opens the document again when needed.
  for (int page = pages; page >= 1; --page) {
    ComPtr<IKvNode> node;
    ASSERT_EQ(GetNode(Variant(int32_t(page)), true, &node), S_OK) << page;
    EXPECT_EQ(Loaded(node.get()), "true");
    EXPECT_EQ(Attribute(node.get(), "NodeID").lVal, page);
    EXPECT_EQ(Contents("TotalNodes").lVal, pages);
    auto reference = stellent::testing::GhostscriptPage(file, page, false);
    ASSERT_TRUE(reference);
    EXPECT_NEAR(Attribute(node.get(), "MediaMaxX").dblVal, reference->width * 72.0 / 200, 1);
    EXPECT_NEAR(Attribute(node.get(), "MediaMaxY").dblVal, reference->height * 72.0 / 200, 1);
    EXPECT_EQ(Attribute(node.get(), "LpiX").dblVal, 72.0);
    const auto ours = stellent::testing::PlayPage(MetafileOf(node.get()), reference->width, reference->height);
    EXPECT_LT(gdi::test::Mismatch(ours, *reference, 2, 60), 0.002) << "page " << page;
  }
  filter_ = nullptr;
  EXPECT_TRUE(TemporaryFiles().empty()) << "the renderer's files go with the filter";
}

TEST_F(StellentFilter, APrinterJobIsReadFromAPrivateCopyThatGoesWithTheLastPage) {
  const std::string program =
      "%!PS-Adobe-3.0\n/Times-Roman findfont 20 scalefont setfont\n"
      "72 700 moveto (First page) show showpage\n72 700 moveto (Second page) show showpage\n";
  const std::string job = "\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = POSTSCRIPT\r\n" + program + "\x1b%-12345X";
  ASSERT_EQ(OpenText("job.PS", job), S_OK);
  EXPECT_EQ(Attribute(document_.get(), "Format").Utf8(), "Adobe Postscript");
  ComPtr<IKvNode> first;
  ASSERT_EQ(GetNode(Variant(), true, &first), S_OK);
  LONG flags = -1;
  EXPECT_EQ(Attribute(first.get(), "Default", &flags).boolVal, VARIANT_TRUE);
  EXPECT_EQ(flags, 0);
  std::vector<std::string> copies;
  for (const std::string& f : TemporaryFiles())
    if (fs::path(f).filename().string().starts_with("kvv")) copies.push_back(f);
  ASSERT_EQ(copies.size(), 1u);
  const fs::path copy(copies[0]);
  EXPECT_EQ(copy.extension(), ".ps");
  EXPECT_EQ((fs::status(copy.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
  EXPECT_TRUE(lumen::testing::ReadText(copy.string()).starts_with(program));
  ComPtr<IKvNode> second;
  ASSERT_EQ(GetNode(Variant(int32_t(2)), true, &second), S_OK);
  EXPECT_EQ(Contents("TotalNodes").lVal, 2);
  EXPECT_TRUE(TemporaryFiles().empty());
  EXPECT_FALSE(fs::exists(copy.parent_path()));

  // A filter let go of before its last page takes its copy along.
  ASSERT_EQ(OpenText("job2.ps", job), S_OK);
  ASSERT_EQ(GetNode(Variant(int32_t(1)), true), S_OK);
  EXPECT_FALSE(TemporaryFiles().empty());
  filter_ = nullptr;
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(StellentFilter, AOnePageDocumentIsCountedAndClosedInItsOneLoad) {
  ASSERT_EQ(OpenText("note.rtf", "{\\rtf1\\ansi Hello {\\b bold} world.\\par}"), S_OK);
  ComPtr<IKvNode> node;
  ASSERT_EQ(GetNode(Variant(false), false, &node), S_OK) << "load false still loads a page not yet loaded";
  EXPECT_EQ(Loaded(node.get()), "true");
  LONG flags = -1;
  EXPECT_EQ(Contents("TotalNodes", &flags).lVal, 1);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(Attribute(node.get(), "MediaMaxX").dblVal, 612.0);
  EXPECT_EQ(Attribute(node.get(), "MediaMaxY").dblVal, 792.0);
  const size_t blocks = testing::NodeChildren(node.get()).size();
  EXPECT_EQ(blocks, 2u) << "the metafile and the texts";
  const std::vector<uint8_t> emf = MetafileOf(node.get());
  ASSERT_GE(emf.size(), sizeof(ENHMETAHEADER));
  // The picture covers the page, not only its text, so the engine shows the text where it stands.
  ENHMETAHEADER header{};
  std::memcpy(&header, emf.data(), sizeof header);
  EXPECT_EQ(header.rclBounds.left, 0);
  EXPECT_EQ(header.rclBounds.top, 0);
  EXPECT_EQ(header.rclBounds.right, 611);
  EXPECT_EQ(header.rclBounds.bottom, 791);
  ASSERT_EQ(GetNode(Variant(int32_t(1)), true, &node), S_OK);
  EXPECT_EQ(testing::NodeChildren(node.get()).size(), blocks) << "a loaded page returns at once";
  EXPECT_EQ(GetNode(Variant(2.5), true), E_FAIL);
}

TEST_F(StellentFilter, AWordPerfectDocumentHasThePagesOfItsPageBreaks) {
  const std::string file = dir_ / "letter.wp";
  lumen::testing::WriteBytes(file, stellent::testing::WordPerfect51("First page.\n\x0C" "Second page.\n"));
  ASSERT_EQ(Open(file), S_OK);
  ComPtr<IKvNode> second;
  ASSERT_EQ(GetNode(Variant(int32_t(2)), true, &second), S_OK);
  EXPECT_EQ(Contents("TotalNodes").lVal, 2);
  EXPECT_EQ(PageTexts(second.get()), "Second page.\n");
  ComPtr<IKvNode> first;
  ASSERT_EQ(GetNode(Variant(int32_t(1)), true, &first), S_OK);
  EXPECT_EQ(PageTexts(first.get()), "First page.\n");
}

// A compound file source reaches the filter as a storage; its name still opens the document.
TEST_F(StellentFilter, AnOutlookMessageIsOnePageOfSearchableText) {
  const std::string file = dir_ / "note.msg";
  stellent::testing::WriteOutlookMessage(file);
  ASSERT_EQ(Open(file), S_OK);
  EXPECT_EQ(Attribute(document_.get(), "Format").Utf8(), "Document");
  ComPtr<IKvNode> node;
  ASSERT_EQ(GetNode(Variant(), true, &node), S_OK);
  EXPECT_EQ(Contents("TotalNodes").lVal, 1);
  const std::string texts = PageTexts(node.get());
  EXPECT_EQ(texts, "From:\tAda Lovelace\nSent:\t2022-06-18 04:26 UTC\nTo:\tCharles Babbage\nSubject:\tQuarterly "
                   "drawings \xC3\xBC\nFirst line of the body.\nSecond line.\n");
}

// A page's media grow to what its drawing reaches: right and bottom beyond the page add its left and
// top edge once more, as the outside viewer's filter did (the paper puts them at 0 here); a drawing
// inside keeps the page's size.
TEST_F(StellentFilter, APageGrowsToTheBoundsOfItsDrawing) {
  // The graphic's y grows upwards from the page's bottom edge.
  struct Case {
    int16_t y, width, height;
    bool grows;
  } cases[] = {{-1000, 12000, 13000, true}, {600, 6000, 6000, false}};
  for (const Case& c : cases) {
    const std::string file = dir_ / "plate.wpg";
    lumen::testing::WriteBytes(file, stellent::testing::RectangleWpg(10200, 13200, 600, c.y, c.width, c.height));
    ASSERT_EQ(Open(file), S_OK);
    ComPtr<IKvNode> node;
    ASSERT_EQ(GetNode(Variant(int32_t(1)), true, &node), S_OK);
    const kv::ContentMetafile* metafile = nullptr;
    for (const ComPtr<IDispatch>& child : testing::NodeChildren(node.get())) {
      ComPtr<IKvBlockData> data;
      child->QueryInterface(IKvBlockData::kIid, data.put_void());
      if (data && data->GetMetafile()) metafile = data->GetMetafile();
    }
    ASSERT_TRUE(metafile);
    const KvBounds& b = metafile->bounds;
    EXPECT_EQ(b.left, 0) << "the paper";
    EXPECT_EQ(b.top, 0);
    if (c.grows) {
      EXPECT_GT(b.right, 612);
      EXPECT_GT(b.bottom, 792);
      EXPECT_EQ(Attribute(node.get(), "MediaMaxX").dblVal, double(b.left + b.right));
      EXPECT_EQ(Attribute(node.get(), "MediaMaxY").dblVal, double(b.top + b.bottom));
    } else {
      EXPECT_EQ(Attribute(node.get(), "MediaMaxX").dblVal, 612.0);
      EXPECT_EQ(Attribute(node.get(), "MediaMaxY").dblVal, 792.0);
    }
  }
}

TEST_F(StellentFilter, WithoutARendererOrWithAFailingOneNoPageIsMarkedLoaded) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"broken.ps", "%!PS-Adobe-3.0\nnosuchoperator\n", "undefined"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(OpenText(c.name, c.text), S_OK) << c.name;
    ComPtr<IKvNode> node;
    EXPECT_EQ(GetNode(Variant(int32_t(1)), true, &node), E_FAIL) << c.name;
    ASSERT_TRUE(node);
    EXPECT_NE(Loaded(node.get()), "true") << c.name;
    EXPECT_TRUE(testing::NodeChildren(node.get()).empty());
    std::optional<ErrorDetails> error = TakeErrorDetails();
    ASSERT_TRUE(error) << c.name;
    EXPECT_NE(error->description.find(c.message), std::string::npos) << error->description;
    EXPECT_EQ(error->source, "Wren.KvFilterStellent");
  }
  // A page past the end is no page either.
  ASSERT_EQ(OpenText("short.rtf", "{\\rtf1 one page}"), S_OK);
  EXPECT_EQ(GetNode(Variant(int32_t(3)), true), E_FAIL);
}

// Starts kvdump on a file with no output; its process id.
pid_t StartKvdump(const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = LUMEN_KVDUMP_PATH, name = file;
  char* argv[] = {program.data(), name.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The interpreter's folders go with a viewer stopped by SIGTERM or SIGINT while a page is drawn; one
// that a process no longer running left goes when the next viewer makes its own.
TEST_F(StellentFilter, TheInterpretersFilesGoWhenTheViewerIsStoppedOrWasKilled) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const fs::path stale = fs::path(temp_.path()) / ("wren-" + std::to_string(gone) + "-Ab12Cd");
  const fs::path alive = fs::path(temp_.path()) / ("wren-" + std::to_string(getpid()) + "-Ef34Gh");
  for (const fs::path& folder : {stale, alive}) {
    fs::create_directory(folder);
    lumen::testing::WriteText(folder / "page1.ppm", "P6\n1 1\n255\nabc");
  }
  const std::string file = dir_ / "endless.ps";
  lumen::testing::WriteText(file, "%!PS-Adobe-3.0\n{ 1 pop } loop\n");
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const pid_t pid = StartKvdump(file);
    ASSERT_GT(pid, 0);
    const std::string prefix = "wren-" + std::to_string(pid) + "-";
    auto own_folders = [&] {
      int found = 0;
      for (const auto& e : fs::directory_iterator(temp_.path())) found += e.path().filename().string().starts_with(prefix);
      return found;
    };
    for (int tries = 0; tries < 400 && own_folders() == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(own_folders(), 1) << "kvdump made no folder";
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(own_folders(), 0);
  }
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(alive / "page1.ppm"));
  fs::remove_all(alive);
}

// A signal that comes when a folder has just been made, before its maker has returned it, takes that
// folder too, with every other folder of the process. And the temporary folder may change while the
// viewer runs (TMPDIR set again): a signal takes the folders made in the first one as well as those
// made in the last. Each case runs in a child program (tests/private_folder_child.cpp) stopped by
// SIGTERM.
TEST_F(StellentFilter, ASignalTakesEveryFolderOfTheProcessWhereverAndHoweverLateItWasMade) {
  lumen::testing::TempDir second;
  const std::vector<std::vector<std::string>> cases = {{"moment"}, {"two-temps", second.path()}};
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    std::vector<std::string> argv = {LUMEN_PRIVATE_FOLDER_CHILD_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const lumen::testing::CommandResult child = lumen::testing::RunCommand(argv);
    EXPECT_EQ(child.status, -1) << "the signal did not end it: " << child.err;
    const std::string prefix = "wren-" + std::to_string(std::atoi(child.out.c_str())) + "-";
    ASSERT_GT(prefix.size(), std::string("wren-0-").size()) << child.out;
    for (const std::string& folder : {temp_.path(), second.path()})
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_FALSE(e.path().filename().string().starts_with(prefix)) << e.path();
  }
}

// Only a file with the signature of a kind the filter reads is taken: every other one is refused at
// the open and leaves the document as it was, so that the engine asks the next filter.
TEST_F(StellentFilter, AFileOfNoKindItReadsIsRefusedAtTheOpen) {
  const std::string elf = dir_ / "program";
  fs::copy_file("/bin/true", elf);
  const std::string visio = dir_ / "cut.vsd";
  stellent::testing::WriteCompoundFile(visio, {{"VisioDocument", "Visio (TM) Drawing"}});
  const std::string tableOnly = dir_ / "table.msg";
  stellent::testing::WriteCompoundFile(tableOnly, {{"__properties_version1.0", std::string(32, '\0')}});
  std::vector<std::string> files = {elf, visio, tableOnly};
  const std::pair<const char*, std::string> texts[] = {
      {"empty.ps", ""},
      {"random.bin", std::string("\x13\x9a\x00\xfe\x42\x17\x88\x01", 8)},
      {"memo.lwp", "WordPro\x00\x00 not a document of ours"},
      {"memo.sam", "[ver]\n"},
      {"letter.rtf", "nothing of RTF"},
      {"model.stl", "solid cube\nfacet normal 0 0 1\n"},
      {"job.prn", "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\n"},
  };
  for (const auto& [name, text] : texts) {
    files.push_back(dir_ / name);
    lumen::testing::WriteText(files.back(), text);
  }
  for (const std::string& file : files) {
    EXPECT_EQ(Open(file), E_FAIL) << file;
    LONG count = -1;
    document_->get_AttributeCount(&count);
    EXPECT_EQ(count, 0) << file;
    document_ = nullptr;
    filter_ = nullptr;
  }
}

// The engine opens the document through the filter registry, learns the page count from the first
// page, and finds a word of a page in the texts the filter put beside its picture.
TEST_F(StellentFilter, TheEngineFindsTheWordsOfPostScriptPages) {
  const std::string file = stellent::testing::GroffManPage(dir_);
  if (file.empty()) GTEST_SKIP() << "groff is missing";
  engine::EngineContent content;
  ASSERT_EQ(content.Open(file, engine::kDefaultFilterSettingsKey, {}), engine::kOpenOk);
  EXPECT_EQ(content.FilterName(), "KvFilterStellent");
  const int pages = content.Document().LayoutPageCount;
  EXPECT_EQ(pages, stellent::testing::GhostscriptPageCount(file));
  bool found = false;
  for (int page = 0; page < pages && !found; ++page)
    for (const engine::PageText& t : content.Texts(page))
      if (t.text.find("option30") != std::string::npos) {
        found = true;
        EXPECT_GT(page, 0);
        EXPECT_GT(t.x2, t.x1);
        EXPECT_GT(t.y2, t.y1);
      }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace lumen

namespace lumen {
namespace {

// Resident memory of this process now, in kilobytes, as the kernel counts it.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Paging through a long engine document keeps only the latest few pages, in the engine's pages and
// in the filter's tree: memory grows with the pages kept, not with the pages shown so far. Each
// page is an inch square of colour shading, a 24-bit picture of 120 kB that the interpreter draws
// quickly; a page let go is built again when it is shown again.
TEST_F(StellentFilter, PagingThroughFourHundredPagesKeepsMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's quarantine holds on to freed memory";
#endif
  constexpr int kPages = 400;
  const std::string file = dir_ / "pages.ps";
  lumen::testing::WriteText(file, "%!PS\n<</PageSize [72 72]>> setpagedevice 1 1 " + std::to_string(kPages) +
                                      " {pop <</ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 72 72]"
                                      " /Function <</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>>"
                                      ">> shfill showpage} for\n");
  engine::EngineContent content;
  ASSERT_EQ(content.Open(file, engine::kDefaultFilterSettingsKey, {}), engine::kOpenOk);
  ASSERT_EQ(content.Document().LayoutPageCount, kPages);
  long after_first = 0, peak = 0;
  for (int page = 0; page < kPages; ++page) {
    ASSERT_TRUE(content.SelectPage(page)) << page;
    if (page == 49) after_first = ResidentKilobytes();
    if (page > 49) peak = std::max(peak, ResidentKilobytes());
  }
  std::printf("resident after 50 pages %ld kB, at most %ld kB up to page %d\n", after_first, peak, kPages);
  // Unbounded, the pages would hold about 80 kB each: 28 MB here, 160 MB over 2,000 pages.
  EXPECT_LT(peak - after_first, 8 * 1024);
  EXPECT_FALSE(content.IsPageBuilt(0));
  EXPECT_TRUE(content.IsPageBuilt(kPages - 1));
  // The first page comes back as it was: its picture, its size.
  ASSERT_TRUE(content.SelectPage(0));
  const control::CContentPage* first = content.Document().CurrentContentPage();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->Blocks.empty());
  EXPECT_NEAR(content.Document().PageWidth, 73, 1);
}

}  // namespace
}  // namespace lumen
