#include "com/connection_point.h"

#include <algorithm>
#include <memory>
#include <new>

#include "com/snapshot_enumerator.h"

namespace lumen {

namespace {

struct ConnectionSnapshot {
  ComPtr<IUnknown> sink;
  DWORD cookie;
};

struct ConnectionItems : FetchedOrSingleArguments<E_POINTER> {
  using Item = CONNECTDATA;
  using Stored = ConnectionSnapshot;
  static HRESULT Hand(const Stored& c, Item* out) {
    *out = CONNECTDATA{c.sink.CopyOut(), c.cookie};
    return S_OK;
  }
  static void Take(Item& item) {
    if (item.pUnk) item.pUnk->Release();
    item.pUnk = nullptr;
  }
};


using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, ConnectionItems>;
using PointEnumerator = SnapshotEnumerator<IEnumConnectionPoints, InterfacePointerItems<IConnectionPoint, FetchedOrSingleArguments<E_POINTER>>>;

}  // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid) : container_(container), iid_(iid) {}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid != IID_IUnknown && riid != IConnectionPoint::kIid) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }

// Nothing of the point may be touched after this: the last reference deletes the container and the
// point with it.
ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  container_->AddRef();
  *container = container_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie) *cookie = 0;
  if (!sink || !cookie) return E_POINTER;
  ComPtr<IUnknown> outgoing;
  if (FAILED(sink->QueryInterface(iid_, outgoing.put_void())) || !outgoing) return CONNECT_E_CANNOTCONNECT;

  std::lock_guard lock(mutex_);
  // After the 32-bit counter has gone round, skip 0 and the cookies still held.
  auto inUse = [this](DWORD c) {
    return std::any_of(connections_.begin(), connections_.end(), [c](const Connection& x) { return x.cookie == c; });
  };
  while (nextCookie_ == 0 || inUse(nextCookie_)) ++nextCookie_;
  DWORD given = nextCookie_++;
  connections_.push_back(Connection{given, std::move(outgoing)});
  *cookie = given;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  ComPtr<IUnknown> released;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [cookie](const Connection& c) { return c.cookie == cookie; });
    if (cookie == 0 || it == connections_.end()) return CONNECT_E_NOCONNECTION;
    released = std::move(it->sink);
    connections_.erase(it);
  }
  // The sink is released outside the lock: its destructor may well call back into this point.
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  *connections = nullptr;
  ConnectionEnumerator::List items;
  {
    std::lock_guard lock(mutex_);
    items.reserve(connections_.size());
    for (const Connection& c : connections_) items.push_back(ConnectionSnapshot{c.sink, c.cookie});
  }
  IEnumConnections* enumerator = ConnectionEnumerator::Create(std::move(items));
  if (!enumerator) return E_OUTOFMEMORY;
  *connections = enumerator;
  return S_OK;
}

std::vector<ComPtr<IUnknown>> ConnectionPoint::Sinks() const {
  std::lock_guard lock(mutex_);
  std::vector<ComPtr<IUnknown>> sinks;
  sinks.reserve(connections_.size());
  for (const Connection& c : connections_) sinks.push_back(c.sink);
  return sinks;
}

size_t ConnectionPoint::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

void ConnectionPoint::UnadviseAll() {
  std::vector<Connection> released;
  {
    std::lock_guard lock(mutex_);
    released.swap(connections_);
  }
}

void ConnectionPointList::Add(ConnectionPoint* point) {
  if (point) points_.push_back(point);
}

ConnectionPoint* ConnectionPointList::Find(REFIID iid) const {
  for (ConnectionPoint* point : points_)
    if (point->Iid() == iid) return point;
  return nullptr;
}

HRESULT ConnectionPointList::FindConnectionPoint(REFIID iid, IConnectionPoint** point) const {
  if (!point) return E_POINTER;
  *point = nullptr;
  ConnectionPoint* found = Find(iid);
  if (!found) return CONNECT_E_NOCONNECTION;
  found->AddRef();
  *point = found;
  return S_OK;
}

HRESULT ConnectionPointList::EnumConnectionPoints(IEnumConnectionPoints** points) const {
  if (!points) return E_POINTER;
  *points = nullptr;
  PointEnumerator::List items;
  items.reserve(points_.size());
  for (ConnectionPoint* point : points_) items.push_back(ComPtr<IConnectionPoint>(point));
  IEnumConnectionPoints* enumerator = PointEnumerator::Create(std::move(items));
  if (!enumerator) return E_OUTOFMEMORY;
  *points = enumerator;
  return S_OK;
}

}  // namespace lumen
