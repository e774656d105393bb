// Search, extraction, snapping and entity lookup of whole documents: content streams made by the test
// writer (pages never drawn, pages never loaded, text documents), and engine documents through the
// test engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/activation.h"
#include "control/content/tests/content_stream_fixture.h"
#include "control/content/tests/vector_test_support.h"
#include "control/testing/test_engine_client.h"
#include "interfaces/engine_document.h"
#include "interfaces/text.h"
#include "oleauto/bstr.h"
#include "oleauto/variant.h"

namespace {

using content_test::ContentStreamTest;
using content_test::cs::Data;
using content_test::cs::Document;
using content_test::cs::Page;
using content_test::cs::TextBlock;
using content_test::cs::VectorBlock;
using lumen::control::EntityDescription;
using lumen::testing::TestEngine;
using lumen::testing::engine::Answer;
using vector_test::List;
using vector_test::Rec;

// A page index counts from 0, so hit starts at -1 and a box that was not filled in cannot pass for
// a match on page 0.
struct Box {
  int hit = -1, left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "page " << b.hit << " (" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

// Puts the page before the two flags, unlike FindText, so that most callers can leave the flags
// out. The result is 1 for a match and 0 for none; a content document answers E_FAIL when asked
// for one page that is not loaded. Page -1 means the whole document.
int Find(CDocumentFile& document, const std::string& text, int page, Box* box, int match_case = 0, int whole = 0) {
  return document.FindText(text, match_case, whole, page, &box->hit, &box->left, &box->top, &box->right, &box->bottom);
}
// Takes no search text, because the search state is held behind the document. It must therefore
// follow a Find on the same document.
int FindNext(CDocumentFile& document, Box* box) {
  return document.FindNextText(&box->hit, &box->left, &box->top, &box->right, &box->bottom);
}

// The block record comes before the data record holding its display list. Text pages further down
// pair TextBlock with data records of type 18 instead of 16.
Page VectorPageOf(const std::vector<uint8_t>& display_list) {
  Page page;
  page.records.push_back(VectorBlock({}));
  page.records.push_back(Data(16, display_list));
  return page;
}

class DocumentSearchTest : public ContentStreamTest {
 protected:
  // Five vector pages; the needle lies on pages 3 and 4 only, and page 0 holds a line drawn on
  // layer 4 with pen 7.
  Document FivePages() {
    // The order of the push_back calls sets the page indexes that the tests check, so a page
    // inserted here shifts the expected hits.
    std::vector<Page> pages;
    // Two separate search texts on one page show that extraction ends each with its own line
    // break. The two attributes must precede the line, since they apply to what is drawn after
    // them.
    pages.push_back(VectorPageOf(List()
                                     .SearchText(1, 2, 3, 4, "Hay")
                                     .SearchText(5, 6, 7, 8, "stack")
                                     .Attr(68, 4)
                                     .Attr(69, 7)
                                     .Line(0, 100, 200, 100)
                                     .bytes()));
    pages.push_back(VectorPageOf(List().SearchText(1, 1, 2, 2, "hay").bytes()));
    pages.push_back(VectorPageOf(List().Line(0, 0, 10, 10).bytes()));
    // "hay" stands first so that the needle is not the first text of its page: a search returning
    // the box of the first text would give (1, 1, 2, 2) instead of (10, 20, 30, 40). The capital N
    // and the words around it exercise case folding and whole-word matching.
    pages.push_back(VectorPageOf(List().SearchText(1, 1, 2, 2, "hay").SearchText(10, 20, 30, 40, "a Needle here").bytes()));
    pages.push_back(VectorPageOf(List().SearchText(50, 60, 70, 80, "needle").bytes()));
    Document d = content_test::OneLayout(std::move(pages));
    d.entity_texts = {{5, "Valve"}};
    return d;
  }
};

TEST_F(DocumentSearchTest, SearchOverAllPagesFindsPagesNeverDrawnOrLoaded) {
  auto document = Open(FivePages());
  ASSERT_EQ(document->CurrentPage, 0);
  Box box;
  // One page alone: the page must be there already, and is not loaded for it.
  EXPECT_EQ(Find(*document, "needle", 3, &box), E_FAIL);
  EXPECT_EQ(document->ContentPage(0, 3), nullptr);
  // Page 0 is loaded but has no needle, so the answer is 0 and not the E_FAIL of a page that is
  // absent.
  EXPECT_EQ(Find(*document, "needle", 0, &box), 0);
  EXPECT_EQ(Find(*document, "hay", 0, &box), 1);
  EXPECT_EQ(box, (Box{0, 1, 2, 3, 4}));
  EXPECT_EQ(Find(*document, "hay", 0, &box, 1), 0);  // case matters

  // Every page: the first match of the fourth page, its box as stored; the view stays on page 0.
  EXPECT_EQ(Find(*document, "needle", -1, &box, 0, 1), 1);
  EXPECT_EQ(box, (Box{3, 10, 20, 30, 40}));
  EXPECT_EQ(document->CurrentPage, 0);
  EXPECT_NE(document->ContentPage(0, 3), nullptr);
  // Next hits go on with the following pages, then there are none.
  EXPECT_EQ(FindNext(*document, &box), 1);
  EXPECT_EQ(box, (Box{4, 50, 60, 70, 80}));
  // Asked twice, because an exhausted search has to stay exhausted and not wrap round to the hit
  // on page 3.
  EXPECT_EQ(FindNext(*document, &box), 0);
  EXPECT_EQ(FindNext(*document, &box), 0);
  EXPECT_EQ(Find(*document, "missing", -1, &box), 0);
}

TEST_F(DocumentSearchTest, SearchableAndExtractedText) {
  auto document = Open(FivePages());
  EXPECT_EQ(document->IsSearchable(), 1);
  // The prefix shows that a content document appends to the caller's string. The engine path
  // replaces it, as EngineSearchTest checks.
  std::string text = "before:";
  EXPECT_EQ(document->GetPageText(0, &text), 1);
  EXPECT_EQ(text, "before:Hay\r\nstack\r\n");
  EXPECT_EQ(document->GetPageText(1, &text), E_FAIL);  // not loaded
  BSTR bstr = nullptr;
  // This variant has no earlier text to append to, so the prefix is absent. The caller owns the
  // string and frees it.
  ASSERT_EQ(document->GetPageTextBstr(0, &bstr), 1);
  EXPECT_EQ(lumen::Utf8FromBstr(bstr), "Hay\r\nstack\r\n");
  SysFreeString(bstr);

  // IsSearchable takes no page and judges the current one, so its answer changes once page 2 has
  // been loaded.
  ASSERT_EQ(document->LoadPageAndWait(2), 0);
  EXPECT_EQ(document->IsSearchable(), 0);  // a page without texts
  // Needed because GetPageText appends: without it the text of page 0 would still be there and
  // hide that page 2 adds nothing.
  text.clear();
  EXPECT_EQ(document->GetPageText(2, &text), 1);
  EXPECT_EQ(text, "");

  // Page 0 answered 1 at the start of the test, so going back to it leaves the overlay window as
  // the reason for the 0.
  document->OverlayWindow = 1;
  ASSERT_EQ(document->LoadPageAndWait(0), 0);
  EXPECT_EQ(document->IsSearchable(), 0);
}

TEST_F(DocumentSearchTest, TextDocumentExtractsTheWholeLayoutForAnyPage) {
  auto text_page = [](const std::string& words) {
    Page page;
    page.records.push_back(TextBlock());
    page.records.push_back(Data(18, List().Add(Rec(21).I({10, 10}).Text(words)).bytes()));
    return page;
  };
  // The second page also holds a line with advances, the kind of text a search tries.
  Page second = text_page("Beta");
  // The integers are x 100, baseline y 200, a count of 5 and then five advances of 12, one for
  // each letter of "Delta".
  second.records.push_back(Data(18, List().Add(Rec(20).I({100, 200, 5, 12, 12, 12, 12, 12}).Text("Delta")).bytes()));
  Document d = content_test::OneLayout({text_page("Alpha"), std::move(second), text_page("Gamma")});
  d.doc_type = 0;
  auto document = Open(d);
  EXPECT_EQ(document->IsSearchable(), 1);
  std::string first, last;
  EXPECT_EQ(document->GetPageText(0, &first), 1);
  // The words of the three pages are joined in page order, each followed by a space, with a single
  // line break at the end. The page argument makes no difference to this result.
  EXPECT_EQ(first, "Alpha Beta Delta Gamma \r\n");
  EXPECT_EQ(document->GetPageText(2, &last), 1);
  EXPECT_EQ(last, first);
  EXPECT_EQ(document->CurrentPage, 0);
  BSTR bstr = nullptr;
  ASSERT_EQ(document->GetPageTextBstr(1, &bstr), 1);
  EXPECT_EQ(lumen::Utf8FromBstr(bstr), first);
  SysFreeString(bstr);

  Box box;
  EXPECT_EQ(Find(*document, "delta", -1, &box), 1);
  EXPECT_EQ(box.hit, 1);
  EXPECT_EQ(box.left, 100);
  // The right edge is inclusive: 100 + 60 - 1 = 159.
  EXPECT_EQ(box.right, 100 + 5 * 12 - 1);  // the sum of the advances
  EXPECT_LT(box.top, 200);                 // the ascent above the baseline
  EXPECT_EQ(Find(*document, "Alpha", -1, &box), 0);  // plain runs are never searched
}

TEST_F(DocumentSearchTest, SnapsAndFindsEntitiesOnTheCurrentPage) {
  auto document = Open(FivePages());
  // The point lies 3 below the line at y 100, inside the tolerance of 5. The 9 in z is there to
  // show that a successful snap resets it to 0.
  double x = 50, y = 103, z = 9;
  EXPECT_EQ(document->SnapPoint(1, 5, &x, &y, &z), 1);
  EXPECT_EQ(x, 50.0);
  EXPECT_EQ(y, 100.0);
  EXPECT_EQ(z, 0.0);
  // Kind 2 snaps to the end of the line. The end (200, 100) is about 3.6 away from (198, 103),
  // still within 5.
  x = 198, y = 103, z = 9;
  EXPECT_EQ(document->SnapPoint(2, 5, &x, &y, &z), 2);
  EXPECT_EQ(x, 200.0);
  // 40 away from the line, so nothing snaps and the caller's coordinates must stay as they were.
  x = 50, y = 140;
  EXPECT_EQ(document->SnapPoint(1, 5, &x, &y, &z), 0);
  EXPECT_EQ(y, 140.0);

  // The line was drawn after records 68 (layer 4) and 69 (pen 7).
  EntityDescription d;
  ASSERT_EQ(document->GetEntityAtPoint(60.0, 102.0, 3.0, &d), S_OK);
  EXPECT_EQ(d.Found, 1);
  EXPECT_EQ(d.EntityKind, 2);
  EXPECT_EQ(d.Layer, 4);
  EXPECT_EQ(d.PenNumber, 7);
  EXPECT_EQ(d.SnapKind, 1);
  EXPECT_EQ(d.SnapX, 60.0);
  // The same description as a byte array. Layer and pen number are read at offsets 40 and 52,
  // which pins the layout that callers of this variant depend on.
  lumen::Variant bytes;
  ASSERT_EQ(document->GetEntityAtPoint(60.0, 102.0, 3.0, &bytes), S_OK);
  ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
  const uint8_t* raw = static_cast<const uint8_t*>(bytes.parray->pvData);
  EXPECT_EQ(raw[40], 4);  // layer
  EXPECT_EQ(raw[52], 7);  // pen number
  // 50 away from the line with a tolerance of 3. A miss is E_FAIL here, whereas SnapPoint reports
  // it as 0.
  EXPECT_EQ(document->GetEntityAtPoint(60.0, 150.0, 3.0, &d), E_FAIL);

  std::string label;
  // Label 5 is the one entry FivePages gives the document; 6 has no entry and -1 is not a usable
  // index.
  EXPECT_EQ(document->GetEntityLabel(5, &label), S_OK);
  EXPECT_EQ(label, "Valve");
  EXPECT_EQ(document->GetEntityLabel(6, &label), E_FAIL);
  EXPECT_EQ(document->GetEntityLabel(-1, &label), E_FAIL);

  // A page not loaded answers nothing.
  document->CurrentPage = 3;
  // These coordinates snapped on page 0 above, so the 0 comes from the page not being loaded and
  // not from the distance. Setting CurrentPage does not load it.
  x = 50, y = 103;
  EXPECT_EQ(document->SnapPoint(1, 5, &x, &y, &z), 0);
  EXPECT_EQ(document->GetEntityAtPoint(60.0, 102.0, 3.0, &d), E_FAIL);
}

// --- Engine documents ---

constexpr DWORD kContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Wires a document to scripted components by hand instead of opening one, so that each test sees
// exactly which calls reach the engine and with what arguments.
class EngineSearchTest : public ::testing::Test {
 protected:
  EngineSearchTest() {
    // EXPECT and not ASSERT, because the fatal assertions return from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(lumen::CreateInstanceByProgID(kKvTextProgId, kContext, &state_.Text), S_OK);
    EXPECT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, kContext, &document_.EngineDocument), S_OK);
    document_.SetOwner(&state_);
    state_.LocalMode = 1;
    // Drops whatever creating the two objects has recorded, so that the call lists in the tests
    // start with the tests' own calls.
    engine_.script().ClearCalls();
  }
  // Lets go of both interfaces while engine_ is still alive; the members are destroyed after this
  // body.
  ~EngineSearchTest() override {
    document_.EngineDocument = nullptr;
    state_.Text = nullptr;
  }

  // Declared first, hence built before and destroyed after the state and the document that use it.
  TestEngine engine_;
  lumen::control::CControlState state_;
  CDocumentFile document_;
};

TEST_F(EngineSearchTest, TextGoesToTheTextComponent) {
  auto& script = engine_.script();
  // Queued answers are used up one per call, in order. An answer given with Set stays, which is
  // why one for ExtractText serves both extractions below.
  script.Queue("KvText.IsSearchable", Answer{1});
  script.Queue("KvText.IsSearchable", Answer{0});
  script.Set("KvText.ExtractText", Answer{"engine text"});
  script.Set("KvText.Search", Answer{2, 10, 20, 30, 40});
  script.Queue("KvText.SearchNext", Answer{5, 1, 2, 3, 4});
  // The engine's failure means no more hits, and the document turns it into 0.
  script.Queue("KvText.SearchNext", Answer::Result(E_FAIL));
  EXPECT_EQ(document_.IsSearchable(), 1);
  EXPECT_EQ(document_.IsSearchable(), 0);
  std::string text = "replaced";
  EXPECT_EQ(document_.GetPageText(3, &text), 1);
  EXPECT_EQ(text, "engine text");
  BSTR bstr = nullptr;
  ASSERT_EQ(document_.GetPageTextBstr(3, &bstr), 1);
  EXPECT_EQ(lumen::Utf8FromBstr(bstr), "engine text");
  SysFreeString(bstr);
  Box box;
  // Both flags are set here, yet the recorded Search call carries just the document, the page and
  // the text.
  EXPECT_EQ(Find(document_, "needle", -1, &box, 1, 1), 1);
  EXPECT_EQ(box, (Box{2, 10, 20, 30, 40}));
  EXPECT_EQ(FindNext(document_, &box), 1);
  EXPECT_EQ(box, (Box{5, 1, 2, 3, 4}));
  EXPECT_EQ(FindNext(document_, &box), 0);
  EXPECT_THAT(engine_.Calls(),
              ::testing::ElementsAre("KvText.IsSearchable(KvEngineDocument#1, out)",
                                     "KvText.IsSearchable(KvEngineDocument#1, out)",
                                     "KvText.ExtractText(KvEngineDocument#1, 3, out)",
                                     "KvText.ExtractText(KvEngineDocument#1, 3, out)",
                                     "KvText.Search(KvEngineDocument#1, -1, \"needle\", out, out, out, out, out)",
                                     "KvText.SearchNext(out, out, out, out, out)",
                                     "KvText.SearchNext(out, out, out, out, out)"));

  // For an engine document a failed search and a failed extraction both come back as 0, not as
  // E_FAIL.
  script.Set("KvText.Search", Answer::Result(E_FAIL));
  script.Set("KvText.ExtractText", Answer::Result(E_FAIL));
  EXPECT_EQ(Find(document_, "needle", 0, &box), 0);
  EXPECT_EQ(document_.GetPageText(0, &text), 0);
  document_.OverlayWindow = 1;
  // With the log emptied, the check below proves that the overlay window settles the answer before
  // the engine is asked.
  engine_.script().ClearCalls();
  EXPECT_EQ(document_.IsSearchable(), 0);
  EXPECT_THAT(engine_.Calls(), ::testing::IsEmpty());
}

TEST_F(EngineSearchTest, SnapsAndEntitiesGoToTheEngineDocument) {
  auto& script = engine_.script();
  script.Queue("KvEngineDocument.Snap2D", Answer{4, 12.5, 7.25});
  // Kind 0 means no snap, so the 99s that come with it must not reach the caller: x, y and z keep
  // 1, 2 and 3.
  script.Queue("KvEngineDocument.Snap2D", Answer{0, 99.0, 99.0});
  double x = 10.7, y = 5.2, z = 3;
  EXPECT_EQ(document_.SnapPoint(7, 4, &x, &y, &z), 4);
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(y, 7.25);
  EXPECT_EQ(z, 0.0);
  x = 1, y = 2, z = 3;
  EXPECT_EQ(document_.SnapPoint(7, 4, &x, &y, &z), 0);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(z, 3.0);
  // Sends the snap to Snap3D, which gets whole numbers: 10.7 and 5.2 arrive as 10 and 5, while
  // Snap2D received them unchanged. The depth comes back from the engine.
  document_.Is3DModel = 1;
  script.Set("KvEngineDocument.Snap3D", Answer{2, 1.5, 2.5, 3.5});
  x = 10.7, y = 5.2, z = 0;
  EXPECT_EQ(document_.SnapPoint(257, 4, &x, &y, &z), 2);
  EXPECT_EQ(z, 3.5);
  document_.Is3DModel = 0;

  EntityDescription sent;
  sent.Found = 1, sent.EntityKind = 8, sent.Layer = 4, sent.PenNumber = 7, sent.SnapX = 2.5;
  const auto b = sent.ToBytes();
  std::vector<uint8_t> longer(b.begin(), b.end());
  // The 28 filler bytes after the description have to be ignored, so the description read back
  // must equal the first 72 bytes.
  longer.resize(100, 0xEE);  // the engine may say more than the 72 bytes
  script.Queue("KvEngineDocument.GetEntityAtPoint", Answer{longer});
  script.Queue("KvEngineDocument.GetEntityAtPoint", Answer{std::vector<uint8_t>(b.begin(), b.begin() + 40)});
  script.Queue("KvEngineDocument.GetEntityAtPoint", Answer::Result(E_FAIL));
  EntityDescription d;
  // The coordinates and the tolerance are cut to whole numbers on the way, so 3.9 is logged as 3.
  EXPECT_EQ(document_.GetEntityAtPoint(1.0, 2.0, 3.9, &d), S_OK);
  EXPECT_EQ(d.ToBytes(), b);
  EXPECT_EQ(document_.GetEntityAtPoint(1.0, 2.0, 3.9, &d), E_FAIL);  // too short to be a description
  EXPECT_EQ(document_.GetEntityAtPoint(1.0, 2.0, 3.9, &d), E_FAIL);

  script.Set("KvEngineDocument.GetEntityLabel", Answer{"Pump 7"});
  std::string label;
  // A negative index is refused before the engine is called: the log below holds a single label
  // call, the one for 12.
  EXPECT_EQ(document_.GetEntityLabel(-1, &label), E_FAIL);
  EXPECT_EQ(document_.GetEntityLabel(12, &label), S_OK);
  EXPECT_EQ(label, "Pump 7");
  EXPECT_THAT(engine_.Calls(),
              ::testing::ElementsAre("KvEngineDocument.Snap2D(7, 4, 10.7, 5.2, out, out, out)",
                                     "KvEngineDocument.Snap2D(7, 4, 1, 2, out, out, out)",
                                     "KvEngineDocument.Snap3D(257, 4, 10, 5, out, out, out, out)",
                                     "KvEngineDocument.GetEntityAtPoint(1, 2, 3, out, NULL)",
                                     "KvEngineDocument.GetEntityAtPoint(1, 2, 3, out, NULL)",
                                     "KvEngineDocument.GetEntityAtPoint(1, 2, 3, out, NULL)",
                                     "KvEngineDocument.GetEntityLabel(12, out)"));
}

}  // namespace
