// The test engine answers as its script says and logs what the caller did: later tests of the control
// rely on both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/activation.h"
#include "control/testing/test_engine_client.h"
#include "interfaces/engine.h"
#include "interfaces/engine_document.h"
#include "interfaces/text.h"
#include "oleauto/bstr.h"
#include "oleauto/event_firing.h"

namespace {

using lumen::Bstr;
using lumen::ComPtr;
using lumen::testing::TestEngine;
using lumen::testing::engine::Answer;
using lumen::testing::engine::Event;
using ::testing::ElementsAre;

// Every creation below passes the same context, so the objects may come from an in-process server,
// a handler or a local server.
constexpr DWORD kContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

TEST(TestEngineTest, ComponentsAnswerFromTheScriptAndLogTheirInputs) {
  TestEngine engine;
  ComPtr<IKvEngine> kv;
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvEngineProgId, kContext, &kv), S_OK);
  // Answer{3} holds one out value and leaves the result at S_OK.
  engine.script().Set("KvEngine.GetFilterCount", Answer{3});
  engine.script().Queue("KvEngine.GetFilterExtension", Answer{"*.DGN"}.When("\"Heron\""));
  engine.script().Set("KvEngine.GetFilterExtension", Answer::Result(E_FAIL));

  // The start value of -1 shows that the out argument was really written, since a missing value
  // would leave it as it was.
  LONG count = -1;
  EXPECT_EQ(kv->GetFilterCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  Bstr patterns;
  // The queued answer waits for its argument; the set answer serves the others and later calls.
  EXPECT_EQ(kv->GetFilterExtension(Bstr("Gannet").get(), patterns.put()), E_FAIL);
  EXPECT_EQ(kv->GetFilterExtension(Bstr("Heron").get(), patterns.put()), S_OK);
  EXPECT_EQ(patterns.Utf8(), "*.DGN");
  // The same argument fails now: the queued answer was used up by the call before, and the set one
  // takes over.
  EXPECT_EQ(kv->GetFilterExtension(Bstr("Heron").get(), patterns.put()), E_FAIL);
  // Nothing is scripted for this method, so it succeeds and writes nothing. It also shows that
  // null out pointers are accepted and logged as NULL, while the one passed is logged as out.
  EXPECT_EQ(kv->GetSaveFormat(0, patterns.put(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            S_OK);
  // The object has to be released before the log is read, or the last record, "destroyed", would
  // be missing and one object would still count as live.
  kv = nullptr;

  EXPECT_THAT(
      engine.Calls(),
      ElementsAre(
          "KvEngine.created()", "KvEngine.GetFilterCount(out)", "KvEngine.GetFilterExtension(\"Gannet\", out)",
          "KvEngine.GetFilterExtension(\"Heron\", out)", "KvEngine.GetFilterExtension(\"Heron\", out)",
          "KvEngine.GetSaveFormat(0, out, NULL, NULL, NULL, NULL, NULL, NULL, NULL)", "KvEngine.destroyed()"));
  EXPECT_EQ(engine.script().LiveObjects("KvEngine"), 0);
}

TEST(TestEngineTest, EventsReachTheSinksDuringACallAndTheirAnswersAreLogged) {
  TestEngine engine;
  ComPtr<IKvEngineDocument> document;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, kContext, &document), S_OK);
  auto sink = lumen::MakeComObject<lumen::DispatchSink>(DIID__IKvEngineDocumentEvents);
  // The handler replaces a by-reference BSTR by the COM rule: it frees the string it was given and
  // leaves a new one for the caller. The log then shows the new name and the action 1, not the
  // scripted "simplex.shx" and 0.
  sink->On(kEngineEventFontPath, [](BSTR* name, int32_t* action) {
    SysFreeString(*name);
    *name = lumen::BstrFromUtf8("/fonts/" + std::string("simplex.shx"));
    *action = 1;
  });
  // A percent of 75 sets abort to 1 and 10 sets it to 0, which gives the two different Progress
  // records expected below.
  sink->On(kEngineEventProgress, [](int32_t percent, int16_t* abort) { *abort = percent > 50 ? 1 : 0; });

  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(document.As(&container), S_OK);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID__IKvEngineDocumentEvents, point.put()), S_OK);
  DWORD cookie = 0;
  // The sink is no object of the test engine, so the log names it "object". The cookie handed out
  // here comes back as the 1 in the Unadvise record.
  ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  EXPECT_EQ(engine.script().SinkCount("KvEngineDocument"), 1);

  // The result 1 is a success code other than the default S_OK, so the check on Open proves that
  // the script answered. Progress gets just its percent; abort then starts at 0.
  engine.script().Set("KvEngineDocument.Open", Answer::Result(1)
                                                   .Fire(Event{kEngineEventFontPath, {"simplex.shx", 0}})
                                                   .Fire(Event{kEngineEventProgress, {75}}));
  EXPECT_EQ(document->Open(Bstr("a.dgn").get()), 1);
  EXPECT_EQ(engine.script().Fire("KvEngineDocument", 0, Event{kEngineEventProgress, {10}}), S_OK);
  // There is no event 9, so the call is refused and leaves no record in the log.
  EXPECT_EQ(engine.script().Fire("KvEngineDocument", 0, Event{9, {}}), E_INVALIDARG);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // The point and the container are references to the document as well, so all three must go
  // before "destroyed" is logged. Unadvise came earlier, hence sinks=0.
  point = nullptr;
  container = nullptr;
  document = nullptr;

  EXPECT_THAT(
      engine.Calls(),
      ElementsAre("KvEngineDocument.created()", "KvEngineDocument.Advise(object)",
                  "KvEngineDocument.Open(\"a.dgn\")", "event KvEngineDocument.FontPath(\"/fonts/simplex.shx\", 1)",
                  "event KvEngineDocument.Progress(75, 1)", "event KvEngineDocument.Progress(10, 0)",
                  "KvEngineDocument.Unadvise(1)", "KvEngineDocument.destroyed(sinks=0)"));
}

TEST(TestEngineTest, CreationFailuresAndObjectArgumentsByName) {
  TestEngine engine;
  engine.script().FailCreation("KvText", REGDB_E_CLASSNOTREG);
  ComPtr<IKvText> text;
  EXPECT_EQ(lumen::CreateInstanceByProgID(kKvTextProgId, kContext, &text), REGDB_E_CLASSNOTREG);
  // S_OK lifts the refusal. The refused attempt is not counted as a created object, so the count
  // at the end is 1.
  engine.script().FailCreation("KvText", S_OK);
  ASSERT_EQ(lumen::CreateInstanceByProgID(kKvTextProgId, kContext, &text), S_OK);

  ComPtr<IKvEngineDocument> first, second;
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, kContext, &first), S_OK);
  ASSERT_EQ(lumen::CreateInstance(CLSID_KvEngineDocument, kContext, &second), S_OK);
  // Clearing the log drops the "created" records but keeps the numbering and the counts: the
  // second document is still #2 and both are still live.
  engine.script().ClearCalls();
  LONG searchable = 0;
  text->IsSearchable(second.get(), &searchable);
  EXPECT_THAT(engine.Calls(), ElementsAre("KvText.IsSearchable(KvEngineDocument#2, out)"));
  EXPECT_EQ(engine.script().LiveObjects("KvEngineDocument"), 2);
  EXPECT_EQ(engine.script().CreatedObjects("KvText"), 1);
}

}  // namespace
