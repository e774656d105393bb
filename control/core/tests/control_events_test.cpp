// The control's events reach hosts connected to the connection point with their DISPIDs and
// parameters, and the answers of the question events come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/connection_point.h"
#include "control/core/control_events.h"
#include "oleauto/bstr.h"
#include "oleauto/event_firing.h"

namespace {

using lumen::ComPtr;
using namespace lumen::control;

class EventSource : public lumen::ComObject<IConnectionPointContainer> {
 public:
  EventSource() : point_(this, DIID__DLumenEvents) { list_.Add(&point_); }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override { return list_.EnumConnectionPoints(points); }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return list_.FindConnectionPoint(iid, point);
  }
  IConnectionPoint* point() { return &point_; }

 private:
  lumen::ConnectionPoint point_;
  lumen::ConnectionPointList list_;
};

class ControlEventsTest : public ::testing::Test {
 protected:
  ControlEventsTest() : source_(lumen::MakeComObject<EventSource>()), events_(source_->point()) {}
  ComPtr<lumen::DispatchSink> Connect() {
    auto sink = lumen::MakeComObject<lumen::DispatchSink>(DIID__DLumenEvents);
    DWORD cookie = 0;
    EXPECT_EQ(source_->point()->Advise(sink.get(), &cookie), S_OK);
    return sink;
  }
  ComPtr<EventSource> source_;
  ControlEvents events_;
};

TEST_F(ControlEventsTest, NoHostMeansConsent) {
  EXPECT_EQ(events_.NotifyFileOpen("/d/a.dwg"), 1);
  EXPECT_EQ(events_.NotifyFileClose("/d/a.dwg"), 1);
  std::string name = "proposal.xcm";
  EXPECT_EQ(events_.NotifyRedlineFileSave("/d/a.dwg", &name), 1);
  EXPECT_EQ(name, "proposal.xcm");
  ControlEvents unconnected;
  EXPECT_EQ(unconnected.NotifyFileOpen("x"), 1);
}

TEST_F(ControlEventsTest, EventsArriveWithTheirDispidsAndParameters) {
  auto sink = Connect();
  std::vector<std::string> seen;
  sink->On(kEventOpenUrl, [&](std::string url) { seen.push_back("OpenUrl " + url); });
  sink->On(kEventSetupComplete, [&]() { seen.push_back("SetupComplete"); });
  sink->On(kEventInitialize, [&]() { seen.push_back("Initialize"); });
  sink->On(kEventFileActivate, [&](std::string f) { seen.push_back("FileActivate " + f); });
  sink->On(kEventPickElement, [&](int32_t h) { seen.push_back("Pick " + std::to_string(h)); });
  sink->On(kEventNewElement, [&](int32_t h) { seen.push_back("New " + std::to_string(h)); });
  sink->On(kEventDeleteElement, [&](int32_t h) { seen.push_back("Delete " + std::to_string(h)); });
  sink->On(kEventChangeElement, [&](int32_t h) { seen.push_back("Change " + std::to_string(h)); });
  sink->On(kEventCustomButtonPushed, [&](int32_t id) { seen.push_back("Button " + std::to_string(id)); });
  sink->On(kEventRedlineFileSaved, [&](std::string f) { seen.push_back("Saved " + f); });
  sink->On(kEventLoadComplete, [&](std::string f, int32_t page) { seen.push_back("Loaded " + f + " " + std::to_string(page)); });
  sink->On(kEventBeforePrint, [&](int32_t dc, int32_t layout, int32_t page, int32_t w, int32_t h) {
    seen.push_back("Before " + std::to_string(dc) + "," + std::to_string(layout) + "," + std::to_string(page) + "," +
                   std::to_string(w) + "," + std::to_string(h));
  });
  sink->On(kEventAfterPrint, [&](int32_t, int32_t, int32_t page, int32_t, int32_t) {
    seen.push_back("After " + std::to_string(page));
  });

  events_.FireInitialize();
  events_.FireOpenUrl("http://x/y");
  events_.FireFileActivate("a.dwg");
  events_.FirePickElement(11);
  events_.FireNewElement(12);
  events_.FireDeleteElement(13);
  events_.FireChangeElement(14);
  events_.FireCustomButtonPushed(7);
  events_.FireRedlineFileSaved("");
  events_.FireLoadComplete("a.dwg", 3);
  events_.FireBeforePrint(100, 1, 2, 4800, 6600);
  events_.FireAfterPrint(100, 1, 2, 4800, 6600);
  events_.FireSetupComplete();
  EXPECT_EQ(seen, (std::vector<std::string>{"Initialize", "OpenUrl http://x/y", "FileActivate a.dwg", "Pick 11",
                                            "New 12", "Delete 13", "Change 14", "Button 7", "Saved ",
                                            "Loaded a.dwg 3", "Before 100,1,2,4800,6600", "After 2",
                                            "SetupComplete"}));
}

TEST_F(ControlEventsTest, AnswersComeBack) {
  auto sink = Connect();
  std::string opened;
  sink->On(kEventFileOpen, [&](std::string file, int32_t* ok) {
    opened = file;
    EXPECT_EQ(*ok, 1);
    *ok = 0;
  });
  sink->On(kEventFileClose, [&](std::string, int32_t* ok) { EXPECT_EQ(*ok, 1); });
  sink->On(kEventProgress, [&](int32_t percent, int32_t* abort) {
    EXPECT_EQ(*abort, 0);
    if (percent >= 50) *abort = 1;
  });
  // The host frees the proposed string and stores its own, as hosts do with BSTR*.
  sink->On(kEventRedlineFileSave, [&](std::string doc, BSTR* name, int32_t* ok) {
    EXPECT_EQ(doc, "/d/a.dwg");
    std::string proposal = lumen::Utf8FromBstr(*name);
    if (proposal == "refuse") {
      *ok = 0;
    } else if (proposal == "long") {
      SysFreeString(*name);
      *name = lumen::BstrFromUtf8(std::string(300, 'n'));
    } else if (!proposal.empty()) {
      SysFreeString(*name);
      *name = lumen::BstrFromUtf8("host-" + proposal);
    }
  });
  sink->On(kEventReferenceFile, [&](BSTR* name, int32_t* action) {
    SysFreeString(*name);
    *name = lumen::BstrFromUtf8("/refs/found.dwg");
    *action = 2;
  });

  EXPECT_EQ(events_.NotifyFileOpen("/d/a.dwg"), 0);
  EXPECT_EQ(opened, "/d/a.dwg");
  EXPECT_EQ(events_.NotifyFileClose("/d/a.dwg"), 1);
  int32_t abort = 0;
  events_.FireProgress(10, &abort);
  EXPECT_EQ(abort, 0);
  events_.FireProgress(60, &abort);
  EXPECT_EQ(abort, 1);

  std::string name = "";
  EXPECT_EQ(events_.NotifyRedlineFileSave("/d/a.dwg", &name), 1);
  EXPECT_EQ(name, "");
  name = "a.xcm";
  EXPECT_EQ(events_.NotifyRedlineFileSave("/d/a.dwg", &name), 1);
  EXPECT_EQ(name, "host-a.xcm");
  name = "refuse";
  EXPECT_EQ(events_.NotifyRedlineFileSave("/d/a.dwg", &name), 0);
  name = "long";
  EXPECT_EQ(events_.NotifyRedlineFileSave("/d/a.dwg", &name), 0);
  EXPECT_EQ(name, "long");

  std::string reference = "missing.dwg";
  int32_t action = 0;
  events_.FireReferenceFile(&reference, &action);
  EXPECT_EQ(reference, "/refs/found.dwg");
  EXPECT_EQ(action, 2);
}

}  // namespace
