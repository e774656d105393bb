// The loaded document against the test engine: what it asks the engine document and in which order,
// how the engine's events reach the host and come back, failures, and the end of the document, also
// when it is closed while the engine is still working for it.
#include "control/content/document_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "com/activation.h"
#include "com/connection_point.h"
#include "control/content/document_services.h"
#include "control/core/control_events.h"
#include "control/core/control_state.h"
#include "control/core/format_settings.h"
#include "control/markup/markup_facade.h"
#include "control/testing/test_engine_client.h"
#include "interfaces/local_engine.h"
#include "net/url_cache.h"
#include "oleauto/bstr.h"
#include "oleauto/event_firing.h"
#include "oleauto/variant.h"
#include "testing/test_support.h"

namespace {

using lumen::ComPtr;
using lumen::control::CControlState;
using lumen::control::ControlEvents;
using lumen::control::DocumentServices;
using lumen::testing::TestEngine;
using lumen::testing::engine::Answer;
using lumen::testing::engine::Event;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The control's side of its events: a connection point the host's sink is advised on.
class EventSource : public lumen::ComObject<IConnectionPointContainer> {
 public:
  EventSource() : point_(this, lumen::control::DIID__DLumenEvents) { list_.Add(&point_); }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return list_.EnumConnectionPoints(points);
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return list_.FindConnectionPoint(iid, point);
  }
  IConnectionPoint* point() { return &point_; }

 private:
  lumen::ConnectionPoint point_;
  lumen::ConnectionPointList list_;
};

class DocumentFileTest : public ::testing::Test {
 protected:
  DocumentFileTest()
      : source_(lumen::MakeComObject<EventSource>()),
        events_(source_->point()),
        host_(lumen::MakeComObject<lumen::DispatchSink>(lumen::control::DIID__DLumenEvents)) {
    DWORD cookie = 0;
    EXPECT_EQ(source_->point()->Advise(host_.get(), &cookie), S_OK);
    state_.Control = &events_;
    state_.Facade = new lumen::control::CMarkupFacade(nullptr, nullptr);  // the state deletes it
  }
  ~DocumentFileTest() override { lumen::control::SetDocumentServices({}); }

  // A document in slot 0, as the control state makes them.
  CDocumentFile* AddDocument() {
    CDocumentFile* document = state_.AddDocument();
    EXPECT_NE(document, nullptr);
    return document;
  }
  // The log from the first call after the document's creation on.
  std::vector<std::string> EngineCalls() const {
    std::vector<std::string> calls = engine_.Calls();
    if (!calls.empty() && calls.front() == "KvEngineDocument.created()") calls.erase(calls.begin());
    return calls;
  }

  TestEngine engine_;
  ComPtr<EventSource> source_;
  ControlEvents events_;
  ComPtr<lumen::DispatchSink> host_;
  CControlState state_;
};

TEST_F(DocumentFileTest, OpensThroughTheEngineDocumentInOrderAndKeepsItsAnswers) {
  auto& script = engine_.script();
  script.Set("KvEngineDocument.GetFormatTitle", Answer{"MicroStation V8 Drawing"});
  script.Set("KvEngineDocument.GetFormatName", Answer{"Heron DGN"});
  script.Set("KvEngineDocument.GetFileSizeLow", Answer{static_cast<int>(3000000000u)});
  script.Set("KvEngineDocument.GetFileSizeHigh", Answer{1});
  script.Set("KvEngineDocument.GetLayoutCount", Answer{3});
  script.Set("KvEngineDocument.GetDocType", Answer{3});
  script.Set("KvEngineDocument.GetLayout", Answer{"Model", 1}.When("0"));
  script.Set("KvEngineDocument.GetLayout", Answer{"", 4}.When("1"));  // no name: "Default"
  script.Set("KvEngineDocument.GetLayout", Answer{"Sheet 2", 2}.When("2"));
  state_.UseLocalCopy = 1;

  CDocumentFile* document = AddDocument();
  ASSERT_EQ(document->OpenEngineDocument("/plans/a.dgn"), 1);

  EXPECT_THAT(
      EngineCalls(),
      ElementsAre("KvEngineDocument.Advise(object)", "KvEngineDocument.SetOption(1)",
                  "KvEngineDocument.Open(\"/plans/a.dgn\")", "KvEngineDocument.GetFormatTitle(out)",
                  "KvEngineDocument.GetFormatName(out)", "KvEngineDocument.GetFileSizeLow(out)",
                  "KvEngineDocument.GetFileSizeHigh(out)", "KvEngineDocument.GetLayoutCount(out)",
                  "KvEngineDocument.GetDocType(out)", "KvEngineDocument.GetLayout(0, out, out, out)",
                  "KvEngineDocument.GetLayout(1, out, out, out)", "KvEngineDocument.GetLayout(2, out, out, out)"));
  EXPECT_EQ(document->Path, "/plans/a.dgn");
  EXPECT_EQ(document->SourcePath, "/plans/a.dgn");
  EXPECT_EQ(document->FormatName, "MicroStation V8 Drawing");
  EXPECT_EQ(document->FilterName, "Heron DGN");
  EXPECT_EQ(uint64_t{document->FileSizeHigh} << 32 | document->FileSizeLow, 7294967296u);
  EXPECT_EQ(document->DocType, 3);
  EXPECT_EQ(document->LayoutCount, 3);
  EXPECT_EQ(document->LayoutName, "Model");

  std::string name = "untouched";
  int pages = -7;
  EXPECT_EQ(document->GetLayoutName(1, &name), 1);
  EXPECT_EQ(name, "Default");
  EXPECT_EQ(document->GetLayoutPages(2, &pages), 1);
  EXPECT_EQ(pages, 2);
  name = "untouched";
  pages = -7;
  EXPECT_EQ(document->GetLayoutName(3, &name), 0);
  EXPECT_EQ(document->GetLayoutPages(-1, &pages), 0);
  EXPECT_EQ(name, "untouched");
  EXPECT_EQ(pages, -7);

  // The format's settings are the ones of the filter name; the markup document is keyed by the path.
  ASSERT_NE(document->FormatSettings, nullptr);
  EXPECT_EQ(document->FormatSettings->FormatName, "Heron DGN");
  EXPECT_EQ(document->FormatSettings, state_.GetFormatSettings("heron dgn", 3));
  EXPECT_EQ(document->Is3DModel, 0);
  ASSERT_EQ(state_.Facade->Context.DocumentCount, 1);
  EXPECT_EQ(state_.Facade->Context.Documents[0]->Key, "/plans/a.dgn");
  EXPECT_EQ(document->DocumentKey, "/plans/a.dgn");
}

TEST_F(DocumentFileTest, FailedReadsKeepTheDefaultsAndAThreeDimensionalModelGetsItsMatrix) {
  auto& script = engine_.script();
  script.Set("KvEngineDocument.GetFormatTitle", Answer::Result(E_FAIL));
  script.Set("KvEngineDocument.GetFormatName", Answer{"Gannet STL"});
  script.Set("KvEngineDocument.GetLayoutCount", Answer::Result(E_FAIL));
  script.Set("KvEngineDocument.GetLayout", Answer::Result(E_FAIL));
  script.Set("KvEngineDocument.GetDocType", Answer{4});
  state_.XmlConfigActive = 1;
  state_.XmlMarkupUrls = "http://srv/a.xml;";

  CDocumentFile* document = AddDocument();
  ASSERT_EQ(document->OpenEngineDocument("b.stl"), 1);
  EXPECT_EQ(document->FormatName, "");
  EXPECT_EQ(document->LayoutCount, 1);
  EXPECT_EQ(document->LayoutName, "Default");
  EXPECT_EQ(document->Is3DModel, 1);
  EXPECT_EQ(document->ViewMatrix[0], 1.0);
  EXPECT_EQ(document->ViewMatrix[5], 1.0);
  EXPECT_EQ(document->ViewMatrix[1], 0.0);
  EXPECT_EQ(document->ViewMatrix[15], 1.0);
  // Under an XML start-up configuration the markup document gets the configured markup files.
  ASSERT_EQ(state_.Facade->Context.DocumentCount, 1);
  EXPECT_EQ(state_.Facade->Context.Documents[0]->MarkupFileList, "http://srv/a.xml;");
  EXPECT_THAT(engine_.Calls(), ::testing::Not(::testing::Contains("KvEngineDocument.SetOption(1)")));
}

TEST_F(DocumentFileTest, EngineOpenFailureGivesTheEngineCodePlus1000AndLetsGoOfTheEngineDocument) {
  engine_.script().Set("KvEngineDocument.Open", Answer::Result(1));
  engine_.script().Set("KvEngineDocument.GetErrorCode", Answer{5});

  CDocumentFile* document = AddDocument();
  EXPECT_EQ(document->OpenEngineDocument("/plans/missing.dgn"), 0);
  EXPECT_EQ(state_.LastError, 1005);
  EXPECT_TRUE(document->Layouts.empty());
  EXPECT_EQ(document->EngineDocument, nullptr);
  EXPECT_THAT(EngineCalls(),
              ElementsAre("KvEngineDocument.Advise(object)", "KvEngineDocument.Open(\"/plans/missing.dgn\")",
                          "KvEngineDocument.GetErrorCode(out)", "KvEngineDocument.Unadvise(1)",
                          "KvEngineDocument.destroyed(sinks=0)"));
  EXPECT_EQ(state_.Facade->Context.DocumentCount, 0);
}

TEST_F(DocumentFileTest, LayoutCountsNoDocumentCanHaveFailTheOpen) {
  for (int count : {0, -3, CDocumentFile::kMaxLayouts + 1}) {
    engine_.script().Set("KvEngineDocument.GetLayoutCount", Answer{count});
    CDocumentFile* document = AddDocument();
    EXPECT_EQ(document->OpenEngineDocument("c.dwg"), 0) << count;
    EXPECT_TRUE(document->Layouts.empty()) << count;
    state_.RemoveDocument(document);
  }
  EXPECT_THAT(engine_.CallsOf("KvEngineDocument.GetLayout"), IsEmpty());
}

TEST_F(DocumentFileTest, EngineCreationFailureFailsTheOpen) {
  engine_.script().FailCreation("KvEngineDocument", REGDB_E_CLASSNOTREG);
  CDocumentFile* document = AddDocument();
  EXPECT_EQ(document->OpenEngineDocument("a.dgn"), 0);
  EXPECT_EQ(state_.LastError, 0);
}

TEST_F(DocumentFileTest, EngineEventsReachTheHostAndTheAnswersGoBackToTheEngine) {
  std::vector<std::string> host_seen;
  host_->On(lumen::control::kEventFontFile, [&](BSTR* name, int32_t* action) {
    host_seen.push_back("FontFile " + lumen::Utf8FromBstr(*name));
    SysFreeString(*name);
    *name = lumen::BstrFromUtf8("/fonts/simplex.shx");
    *action = 1;
  });
  host_->On(lumen::control::kEventReferenceFile, [&](BSTR* name, int32_t* action) {
    host_seen.push_back("ReferenceFile " + lumen::Utf8FromBstr(*name) + " " + std::to_string(*action));
    if (lumen::Utf8FromBstr(*name) == "ref2.dgn") *action = 2;
  });
  std::vector<int> progress;
  std::vector<std::string> passwords_offered;
  DocumentServices services;
  services.set_progress = [&](CControlState* state, int percent, int32_t* cancel) {
    EXPECT_EQ(state, &state_);
    progress.push_back(percent);
    *cancel = percent >= 90;
  };
  bool confirm = true;
  services.ask_password = [&](CControlState*, std::string* password) {
    passwords_offered.push_back(*password);
    if (!confirm) return false;
    *password = "secret";
    return true;
  };
  lumen::control::SetDocumentServices(services);

  engine_.script().Set("KvEngineDocument.Open",
                       Answer()
                           .Fire(Event{kEngineEventFontPath, {"simplex.shx", 0}})
                           .Fire(Event{kEngineEventXrefPath, {"ref1.dgn", 0}})
                           .Fire(Event{kEngineEventXrefPathEx, {"ref2.dgn", "C:\\old\\ref2.dgn", 0}})
                           .Fire(Event{kEngineEventProgress, {40}})
                           .Fire(Event{kEngineEventProgress, {95}})
                           .Fire(Event{kEngineEventPassword, {"old"}}));
  CDocumentFile* document = AddDocument();
  ASSERT_EQ(document->OpenEngineDocument("a.dgn"), 1);
  // The password dialog cancelled leaves the engine's text as it was.
  confirm = false;
  EXPECT_EQ(engine_.script().Fire("KvEngineDocument", 0, Event{kEngineEventPassword, {"kept"}}), S_OK);

  std::vector<std::string> events;
  for (const auto& record : engine_.script().Calls())
    if (record.event) events.push_back(record.Text());
  EXPECT_THAT(
      events,
      ElementsAre("event KvEngineDocument.FontPath(\"/fonts/simplex.shx\", 1)",
                  "event KvEngineDocument.XrefPath(\"ref1.dgn\", 0)",
                  "event KvEngineDocument.XrefPathEx(\"ref2.dgn\", \"C:\\old\\ref2.dgn\", 2)",
                  "event KvEngineDocument.Progress(40, 0)", "event KvEngineDocument.Progress(95, 1)",
                  "event KvEngineDocument.Password(\"secret\")", "event KvEngineDocument.Password(\"kept\")"));
  EXPECT_THAT(host_seen,
              ElementsAre("FontFile simplex.shx", "ReferenceFile ref1.dgn 0", "ReferenceFile ref2.dgn 0"));
  EXPECT_THAT(progress, ElementsAre(40, 95));
  EXPECT_THAT(passwords_offered, ElementsAre("old", "kept"));
}

TEST_F(DocumentFileTest, WithoutAHostOrAFrameTheEngineArgumentsStayAsTheyWere) {
  state_.Control = nullptr;
  engine_.script().Set("KvEngineDocument.Open", Answer()
                                                    .Fire(Event{kEngineEventFontPath, {"simplex.shx", 3}})
                                                    .Fire(Event{kEngineEventProgress, {50, 0}})
                                                    .Fire(Event{kEngineEventPassword, {"pw"}}));
  CDocumentFile* document = AddDocument();
  ASSERT_EQ(document->OpenEngineDocument("a.dgn"), 1);
  std::vector<std::string> events;
  for (const auto& record : engine_.script().Calls())
    if (record.event) events.push_back(record.Text());
  EXPECT_THAT(events,
              ElementsAre("event KvEngineDocument.FontPath(\"simplex.shx\", 3)",
                          "event KvEngineDocument.Progress(50, 0)", "event KvEngineDocument.Password(\"pw\")"));
}

TEST_F(DocumentFileTest, CloseAndDeleteLetGoOfTheEngineDocumentAndItsEvents) {
  CDocumentFile* first = AddDocument();
  CDocumentFile* second = AddDocument();
  ASSERT_EQ(first->OpenEngineDocument("a.dgn"), 1);
  ASSERT_EQ(second->OpenEngineDocument("b.dgn"), 1);
  engine_.script().ClearCalls();

  first->Close();
  EXPECT_EQ(first->Closed, 1);
  EXPECT_EQ(first->EngineDocument, nullptr);
  EXPECT_THAT(engine_.Calls(), ElementsAre("KvEngineDocument.Unadvise(1)", "KvEngineDocument.Close()",
                                           "KvEngineDocument.destroyed(sinks=0)"));
  engine_.script().ClearCalls();
  // Deleting an open document (without Close) still unadvises and releases.
  EXPECT_EQ(state_.RemoveDocument(1), 1);
  EXPECT_THAT(engine_.Calls(), ElementsAre("KvEngineDocument.Unadvise(1)", "KvEngineDocument.destroyed(sinks=0)"));
  EXPECT_EQ(engine_.script().LiveObjects("KvEngineDocument"), 0);
  EXPECT_EQ(state_.RemoveDocument(0), 1);
}

TEST_F(DocumentFileTest, ADocumentClosedFromInsideProgressGoesOnlyWhenTheEngineHasReturned) {
  // The frame's progress display lets a window message through; here it is the host closing the
  // document the engine is still opening.
  DocumentServices services;
  services.set_progress = [&](CControlState* state, int, int32_t*) {
    CDocumentFile* document = state->DocumentSlots[0];
    document->Close();
    state->RemoveDocument(document);
  };
  lumen::control::SetDocumentServices(services);
  engine_.script().Set("KvEngineDocument.Open", Answer().Fire(Event{kEngineEventProgress, {30}}));

  CDocumentFile* document = AddDocument();
  EXPECT_EQ(document->OpenEngineDocument("a.dgn"), 0);
  EXPECT_EQ(state_.DocumentCount, 0);
  EXPECT_EQ(engine_.script().LiveObjects("KvEngineDocument"), 0);
  EXPECT_THAT(EngineCalls(), ElementsAre("KvEngineDocument.Advise(object)", "KvEngineDocument.Open(\"a.dgn\")",
                                         "event KvEngineDocument.Progress(30, 0)", "KvEngineDocument.Unadvise(1)",
                                         "KvEngineDocument.Close()", "KvEngineDocument.destroyed(sinks=0)"));
}

TEST_F(DocumentFileTest, ADocumentClosedWhileItsPageLoadsGoesWhenTheLoadHasReturned) {
  CDocumentFile* document = AddDocument();
  ASSERT_EQ(document->OpenEngineDocument("a.dgn"), 1);
  DocumentServices services;
  services.set_progress = [&](CControlState* state, int, int32_t*) {
    CDocumentFile* open = state->DocumentSlots[0];
    open->Close();
    state->RemoveDocument(open);
  };
  lumen::control::SetDocumentServices(services);
  engine_.script().Set("KvEngineDocument.SetActivePage", Answer().Fire(Event{kEngineEventProgress, {50}}));

  // The rest of the load still reads the page from the engine document; only then does it go.
  EXPECT_EQ(document->LoadPage(1), 1);
  EXPECT_EQ(state_.DocumentCount, 0);
  EXPECT_EQ(engine_.script().LiveObjects("KvEngineDocument"), 0);
}

TEST_F(DocumentFileTest, DeletingAUrlDocumentUnderAnXmlConfigurationRemovesItsDownloadedCopy) {
  lumen::testing::TempDir cache_home;
  lumen::testing::ScopedEnv cache_env("XDG_CACHE_HOME", cache_home.path().c_str());
  for (int xml_config : {1, 0}) {
    const std::string key = "http://example.com/docs/a.dwg";
    int fd = -1;
    std::string copy;
    DWORD error = 0;
    ASSERT_TRUE(lumen::net::CreateCacheFile(key, &fd, &copy, &error)) << error;
    close(fd);
    ASSERT_TRUE(lumen::net::CommitCacheEntry(key, copy, &error)) << error;

    state_.XmlConfigActive = xml_config;
    CDocumentFile* document = AddDocument();
    document->Path = "HTTP://example.com/docs/a.dwg";
    state_.RemoveDocument(document);
    lumen::net::CacheEntry entry;
    EXPECT_EQ(lumen::net::FindCacheEntry(key, &entry), xml_config == 0) << xml_config;
  }
}

TEST_F(DocumentFileTest, TheOverlayWindowAnswersForItsSingleLayout) {
  CDocumentFile* overlay = AddDocument();
  overlay->InitOverlayWindow();
  overlay->LayoutName = "Overlay";
  std::string name;
  int pages = 0;
  EXPECT_EQ(overlay->GetLayoutName(5, &name), 1);
  EXPECT_EQ(overlay->GetLayoutPages(5, &pages), 1);
  EXPECT_EQ(name, "Overlay");
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(overlay->DocType, 5);
  ASSERT_NE(overlay->FormatSettings, nullptr);
  EXPECT_EQ(overlay->FormatSettings->FormatName, "Overlay Window");
}

TEST_F(DocumentFileTest, TheMarkupComponentsEventsReachTheHost) {
  std::vector<std::string> host_seen;
  host_->On(lumen::control::kEventRedlineFileOpen, [&](std::string file, BSTR* name, int32_t* ok) {
    host_seen.push_back("RedlineFileOpen " + file + " " + lumen::Utf8FromBstr(*name) + " " + std::to_string(*ok));
    SysFreeString(*name);
    *name = lumen::BstrFromUtf8("mine.xcm");
  });
  host_->On(lumen::control::kEventNewElement, [&](int32_t h) { host_seen.push_back("New " + std::to_string(h)); });
  host_->On(lumen::control::kEventDeleteElement,
            [&](int32_t h) { host_seen.push_back("Delete " + std::to_string(h)); });
  host_->On(lumen::control::kEventChangeElement,
            [&](int32_t h) { host_seen.push_back("Change " + std::to_string(h)); });
  host_->On(lumen::control::kEventPickElement,
            [&](int32_t h) { host_seen.push_back("Pick " + std::to_string(h)); });

  ComPtr<IKvLocalEngine> component;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvLocalEngine, CLSCTX_INPROC_SERVER, &component), S_OK);
  auto sink = lumen::MakeComObject<CLocalEngineSink>(&state_);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(component.As(&container), S_OK);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID__IKvLocalEngineEvents, point.put()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);

  CDocumentFile* current = nullptr;
  DocumentServices services;
  services.current_document = [&](CControlState*) { return current; };
  lumen::control::SetDocumentServices(services);

  auto& script = engine_.script();
  // Without a current document the markup file event goes nowhere.
  script.Fire("KvLocalEngine", 0, Event{kLocalEventRedlineFileOpen, {"a.xcm", 1}});
  current = AddDocument();
  current->Path = "/plans/a.dgn";
  script.Fire("KvLocalEngine", 0, Event{kLocalEventRedlineFileOpen, {"a.xcm", 1}});
  for (DISPID id :
       {kLocalEventNewElement, kLocalEventDeleteElement, kLocalEventChangeElement, kLocalEventPickElement})
    script.Fire("KvLocalEngine", 0, Event{id, {7}});
  EXPECT_THAT(host_seen,
              ElementsAre("RedlineFileOpen /plans/a.dgn a.xcm 1", "New 7", "Delete 7", "Change 7", "Pick 7"));
  EXPECT_EQ(engine_.CallsOf("KvLocalEngine.RedlineFileOpen").back().args, "\"mine.xcm\", 1");

  // The control's answer to a change or pick goes back to the component as the event's result.
  services.notify_element = [](CControlState*, lumen::control::ElementNotification kind, int32_t handle) {
    return kind == lumen::control::ElementNotification::kPick ? handle + 100 : 0;
  };
  lumen::control::SetDocumentServices(services);
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = 5;
  DISPPARAMS params = {&argument, nullptr, 1, 0};
  lumen::Variant result;
  ASSERT_EQ(sink->Invoke(kLocalEventPickElement, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 105);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

}  // namespace
