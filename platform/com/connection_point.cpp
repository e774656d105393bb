#include "com/connection_point.h"

#include <algorithm>
#include <memory>
#include <new>

namespace lumen {

namespace {

// An enumerator over a list fixed when it was made. Clones share the list and copy the position.
template <class Interface, class Item, class Stored, Item (*Hand)(const Stored&)>
class SnapshotEnumerator final : public ComObject<Interface> {
 public:
  using List = std::vector<Stored>;
  explicit SnapshotEnumerator(std::shared_ptr<const List> items, size_t position = 0)
      : items_(std::move(items)), position_(position) {}

  HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!out || (!fetched && count != 1)) return E_POINTER;
    ULONG given = 0;
    while (given < count && position_ < items_->size()) out[given++] = Hand((*items_)[position_++]);
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    size_t left = items_->size() - position_;
    if (count > left) {
      position_ = items_->size();
      return S_FALSE;
    }
    position_ += count;
    return S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(Interface** copy) override {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    auto* clone = new (std::nothrow) SnapshotEnumerator(items_, position_);
    if (!clone) return E_OUTOFMEMORY;
    *copy = clone;
    return S_OK;
  }

 private:
  std::shared_ptr<const List> items_;
  size_t position_;
};

struct ConnectionSnapshot {
  ComPtr<IUnknown> sink;
  DWORD cookie;
};
CONNECTDATA HandConnection(const ConnectionSnapshot& c) { return CONNECTDATA{c.sink.CopyOut(), c.cookie}; }
IConnectionPoint* HandPoint(const ComPtr<IConnectionPoint>& p) { return p.CopyOut(); }

using ConnectionEnumerator =
    SnapshotEnumerator<IEnumConnections, CONNECTDATA, ConnectionSnapshot, &HandConnection>;
using PointEnumerator =
    SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>, &HandPoint>;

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
  auto items = std::make_shared<std::vector<ConnectionSnapshot>>();
  {
    std::lock_guard lock(mutex_);
    items->reserve(connections_.size());
    for (const Connection& c : connections_) items->push_back(ConnectionSnapshot{c.sink, c.cookie});
  }
  auto* enumerator = new (std::nothrow) ConnectionEnumerator(std::move(items));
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
  auto items = std::make_shared<std::vector<ComPtr<IConnectionPoint>>>();
  items->reserve(points_.size());
  for (ConnectionPoint* point : points_) items->push_back(ComPtr<IConnectionPoint>(point));
  auto* enumerator = new (std::nothrow) PointEnumerator(std::move(items));
  if (!enumerator) return E_OUTOFMEMORY;
  *points = enumerator;
  return S_OK;
}

}  // namespace lumen
