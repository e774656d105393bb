// The host's side of embedding a control: ControlHost makes a control by ProgID or class id, gives it
// a client site and its persisted properties from a property bag, activates it in place as a child
// window of one of the host's windows, and connects a sink to its events. PropertyBag is a bag of
// named values for the properties.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "com/connection_point.h"
#include "oleauto/variant.h"
#include "ui/ole_interfaces.h"

namespace lumen::ui {

// Named values; names are compared without regard to case, as a web page's parameters are.
class PropertyBag : public ComObject<IPropertyBag> {
 public:
  void Set(std::string_view name, const Variant& value);
  const Variant* Get(std::string_view name) const;
  // The names the object asked for, in order, found or not.
  const std::vector<std::string>& ReadRequests() const { return reads_; }

  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  HRESULT Write(LPCOLESTR name, VARIANT* value) override;

 private:
  std::vector<std::pair<std::string, Variant>> values_;
  std::vector<std::string> reads_;
};

class ControlHost {
 public:
  ControlHost();
  ~ControlHost();
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  // Makes the control ("Module.Class.1" or "{clsid}"), sets the client site before loading when the
  // control asks for that (OLEMISC_SETCLIENTSITEFIRST) and after it otherwise, loads the properties
  // from `bag` (a new, empty state without one) and activates it in place in `parent` at `rect`.
  HRESULT Create(std::string_view progIdOrClsid, HWND parent, const RECT& rect, IPropertyBag* bag = nullptr);
  // The same, connecting `sink` to the control's default event interface after loading and before
  // activation, as containers do, so that the events the control fires while its window is created
  // reach the sink.
  HRESULT Create(std::string_view progIdOrClsid, HWND parent, const RECT& rect, IPropertyBag* bag, IUnknown* sink);
  // Connects `sink` to the event interface `events`, or to the control's default source interface for
  // IID_NULL. One connection at a time; a new one replaces the old.
  HRESULT Advise(IUnknown* sink, const IID& events = IID_NULL);
  HRESULT Unadvise();
  HRESULT Save(IPropertyBag* bag, BOOL clearDirty = TRUE);
  HRESULT Move(const RECT& rect);
  // Disconnects, closes and releases the control; its window goes with it.
  void Close();

  IUnknown* Object() const { return object_.get(); }
  IDispatch* Dispatch() const { return dispatch_.get(); }
  HWND Window() const;
  DWORD MiscStatus() const { return misc_; }
  // Ambient properties the site answers (DISPID_AMBIENT_USERMODE and the like).
  void SetAmbient(DISPID dispid, const Variant& value);
  int ShowObjectCalls() const;

 private:
  class Site;
  ComPtr<Site> site_;
  ComPtr<IUnknown> object_;
  ComPtr<IOleObject> ole_;
  ComPtr<IDispatch> dispatch_;
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
  DWORD misc_ = 0;
};

}  // namespace lumen::ui
