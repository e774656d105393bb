// Advise, unadvise, enumeration and firing through ConnectionPoint, and the container's lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "com/connection_point.h"

namespace lumen {
namespace {

struct ITicks : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0C5E7A20-3D4B-4F0A-8E59-000000000001}");
  virtual HRESULT Tick(int32_t n) = 0;

 protected:
  ~ITicks() = default;
};

struct IOther : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{0C5E7A20-3D4B-4F0A-8E59-000000000002}");
  virtual HRESULT Other() = 0;

 protected:
  ~IOther() = default;
};

int g_sources = 0;
int g_sinks = 0;
int g_ticks = 0;

// An object with one outgoing interface, laid out as event sources are: the point is a member.
class Source : public ComObject<IConnectionPointContainer> {
 public:
  Source() : ticks_(this, ITicks::kIid) {
    ++g_sources;
    points_.Add(&ticks_);
  }
  ~Source() override { --g_sources; }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return points_.EnumConnectionPoints(points);
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return points_.FindConnectionPoint(iid, point);
  }

  void Fire(int32_t n) {
    for (const ComPtr<IUnknown>& sink : ticks_.Sinks()) static_cast<ITicks*>(sink.get())->Tick(n);
  }
  ConnectionPoint& ticks() { return ticks_; }

 private:
  ConnectionPoint ticks_;
  ConnectionPointList points_;
};

class Sink : public ComObject<ITicks> {
 public:
  Sink() { ++g_sinks; }
  ~Sink() override { --g_sinks; }
  HRESULT Tick(int32_t n) override {
    received.push_back(n);
    ++g_ticks;
    if (unadviseOnTick) point->Unadvise(cookie);
    return S_OK;
  }
  std::vector<int32_t> received;
  bool unadviseOnTick = false;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
};

class WrongSink : public ComObject<IOther> {
 public:
  HRESULT Other() override { return S_OK; }
};

ComPtr<IConnectionPoint> TicksPoint(Source* source) {
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(source->FindConnectionPoint(ITicks::kIid, point.put()), S_OK);
  return point;
}

TEST(ConnectionPoint, AdviseAndUnadviseCheckSinksAndCookies) {
  ComPtr<Source> source = MakeComObject<Source>();
  ComPtr<IConnectionPoint> point = TicksPoint(source.get());
  ComPtr<Sink> a = MakeComObject<Sink>(), b = MakeComObject<Sink>(), c = MakeComObject<Sink>();

  DWORD cookie = 77;
  ComPtr<WrongSink> wrong = MakeComObject<WrongSink>();
  EXPECT_EQ(point->Advise(wrong->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(point->Advise(a->Identity(), nullptr), E_POINTER);

  DWORD ca = 0, cb = 0, cc = 0;
  ASSERT_EQ(point->Advise(a->Identity(), &ca), S_OK);
  ASSERT_EQ(point->Advise(b->Identity(), &cb), S_OK);
  ASSERT_EQ(point->Unadvise(cb), S_OK);
  ASSERT_EQ(point->Advise(c->Identity(), &cc), S_OK);
  ASSERT_EQ(point->Advise(b->Identity(), &cb), S_OK);
  std::set<DWORD> cookies{ca, cb, cc};
  EXPECT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies.count(0), 0u);

  struct Case {
    DWORD cookie;
    HRESULT expected;
  } cases[] = {{0, CONNECT_E_NOCONNECTION}, {0xDEAD, CONNECT_E_NOCONNECTION}, {cc, S_OK}, {cc, CONNECT_E_NOCONNECTION}};
  for (const Case& k : cases) EXPECT_EQ(point->Unadvise(k.cookie), k.expected) << k.cookie;

  source->Fire(5);
  EXPECT_EQ(a->received, std::vector<int32_t>{5});
  EXPECT_EQ(b->received, std::vector<int32_t>{5});
  EXPECT_TRUE(c->received.empty());
}

TEST(ConnectionPoint, SinksUnadvisingWhileFiredAllGetTheEvent) {
  ComPtr<Source> source = MakeComObject<Source>();
  ComPtr<IConnectionPoint> point = TicksPoint(source.get());
  std::vector<ComPtr<Sink>> sinks;
  for (int i = 0; i < 3; ++i) {
    sinks.push_back(MakeComObject<Sink>());
    sinks.back()->point = point.get();
    sinks.back()->unadviseOnTick = true;
    ASSERT_EQ(point->Advise(sinks.back()->Identity(), &sinks.back()->cookie), S_OK);
  }
  // Each handler removes itself; the handlers still to come must not be skipped or freed.
  sinks.clear();  // only the point holds them now
  g_ticks = 0;
  source->Fire(1);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(source->ticks().ConnectionCount(), 0u);
  EXPECT_EQ(g_sinks, 0);
}

TEST(ConnectionPoint, EnumerationIsASnapshot) {
  ComPtr<Source> source = MakeComObject<Source>();
  ComPtr<IConnectionPoint> point = TicksPoint(source.get());
  DWORD cookies[3];
  for (DWORD& cookie : cookies) {
    ComPtr<Sink> sink = MakeComObject<Sink>();
    ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  }
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
  for (DWORD cookie : cookies) ASSERT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(g_sinks, 3) << "the snapshot holds the sinks it lists";

  CONNECTDATA data[4] = {};
  ULONG fetched = 0;
  EXPECT_EQ(connections->Next(2, data, nullptr), E_POINTER);
  ASSERT_EQ(connections->Next(1, data, nullptr), S_OK);
  ComPtr<IEnumConnections> clone;
  ASSERT_EQ(connections->Clone(clone.put()), S_OK);
  ASSERT_EQ(connections->Next(4, data + 1, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 2u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(data[i].dwCookie, cookies[i]);
    EXPECT_EQ(static_cast<ITicks*>(data[i].pUnk)->Tick(i), S_OK);
    data[i].pUnk->Release();
  }
  // The clone goes on from where the original stood when it was cloned.
  ASSERT_EQ(clone->Next(1, data, &fetched), S_OK);
  EXPECT_EQ(data[0].dwCookie, cookies[1]);
  data[0].pUnk->Release();
  EXPECT_EQ(clone->Skip(5), S_FALSE);
  EXPECT_EQ(clone->Next(1, data, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  ASSERT_EQ(clone->Reset(), S_OK);
  EXPECT_EQ(clone->Skip(3), S_OK);

  connections = nullptr;
  clone = nullptr;
  EXPECT_EQ(g_sinks, 0);
}

TEST(ConnectionPoint, PointSharesTheLifetimeOfItsContainer) {
  ComPtr<IConnectionPoint> point;
  {
    ComPtr<Source> source = MakeComObject<Source>();
    point = TicksPoint(source.get());
    ComPtr<Sink> sink = MakeComObject<Sink>();
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  }
  EXPECT_EQ(g_sources, 1) << "a held point keeps its object";
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, ITicks::kIid);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point->GetConnectionPointContainer(container.put()), S_OK);
  ComPtr<IConnectionPoint> same;
  EXPECT_EQ(container->FindConnectionPoint(ITicks::kIid, same.put()), S_OK);
  EXPECT_EQ(same.get(), point.get());
  container = nullptr;
  same = nullptr;
  point = nullptr;
  EXPECT_EQ(g_sources, 0);
  EXPECT_EQ(g_sinks, 0) << "destroying the object releases the sinks still advised";
}

TEST(ConnectionPointContainer, FindsAndEnumeratesItsPoints) {
  ComPtr<Source> source = MakeComObject<Source>();
  IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
  EXPECT_EQ(source->FindConnectionPoint(IOther::kIid, &point), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
  EXPECT_EQ(source->FindConnectionPoint(ITicks::kIid, nullptr), E_POINTER);

  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(source->EnumConnectionPoints(points.put()), S_OK);
  IConnectionPoint* items[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(points->Next(2, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  IID iid{};
  items[0]->GetConnectionInterface(&iid);
  EXPECT_EQ(iid, ITicks::kIid);
  items[0]->Release();
}

}  // namespace
}  // namespace lumen
