// The connection-point interfaces through which an object fires events to the sinks that advised it,
// and ConnectionPoint / ConnectionPointList, which implement them for an object that fires events.
#pragma once

#include <mutex>
#include <vector>

#include "com/unknown.h"

struct IConnectionPointContainer;

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B287-BAB4-101A-B69C-00AA00341D07}");
  // Hands out up to `count` connections, each sink AddRef'ed; S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnections** copy) = 0;

 protected:
  ~IEnumConnections() = default;
};

struct IConnectionPoint : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B286-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IEnumConnectionPoints : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B285-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;

 protected:
  ~IEnumConnectionPoints() = default;
};

struct IConnectionPointContainer : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{B196B284-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

namespace lumen {

// One outgoing interface of an object that fires events. The point lives inside that object (a
// member) and shares its reference count, so a client holding the point keeps the object alive.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // `container` is the object the point is a member of; it is not owned, only AddRef'ed through.
  ConnectionPoint(IConnectionPointContainer* container, REFIID iid);
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;
  ~ConnectionPoint();

  // IUnknown: the point answers IUnknown and IConnectionPoint; references count on the container.
  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  // Queries the sink for the outgoing IID (CONNECT_E_CANNOTCONNECT when it lacks it) and keeps that
  // pointer; cookies are non-zero and unique among the point's connections.
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  // CONNECT_E_NOCONNECTION for a cookie the point does not hold.
  HRESULT Unadvise(DWORD cookie) override;
  // A snapshot: it stays valid, and unchanged, while sinks come and go.
  HRESULT EnumConnections(IEnumConnections** connections) override;

  const IID& Iid() const { return iid_; }
  // The sinks advised now, each the pointer Advise got for the outgoing IID (for a dispinterface an
  // IDispatch*). A copy that holds its own references: firing through it is safe while handlers
  // unadvise or advise.
  std::vector<ComPtr<IUnknown>> Sinks() const;
  size_t ConnectionCount() const;
  // Drops every connection, for an object that shuts down before its clients unadvise.
  void UnadviseAll();

 private:
  struct Connection {
    DWORD cookie;
    ComPtr<IUnknown> sink;
  };

  IConnectionPointContainer* container_;
  IID iid_;
  mutable std::mutex mutex_;
  std::vector<Connection> connections_;
  DWORD nextCookie_ = 1;
};

// The connection points of one object, for its IConnectionPointContainer methods to forward to.
class ConnectionPointList {
 public:
  // The point is not owned; it is a member of the same object as the list.
  void Add(ConnectionPoint* point);
  ConnectionPoint* Find(REFIID iid) const;

  // CONNECT_E_NOCONNECTION for an outgoing IID none of the points serves.
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) const;
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) const;

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace lumen
