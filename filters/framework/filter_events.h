// The connection point of a filter's events (_IKvFilterEvents) and the calls that fire them.
#pragma once

#include "com/connection_point.h"
#include "interfaces/kv_filter.h"

namespace lumen {

class CProxy_IKvFilterEvents {
 public:
  // `container` is the filter object the point belongs to.
  explicit CProxy_IKvFilterEvents(IConnectionPointContainer* container) : point_(container, DIID__IKvFilterEvents) {}

  ConnectionPoint& Point() { return point_; }

  // Sets *abort to VARIANT_FALSE, then calls every advised sink in connection order with the same
  // flag, so a later sink sees what an earlier one wrote. The last sink's HRESULT, S_OK with none;
  // E_POINTER for a null flag, calling nobody.
  HRESULT Fire_Progress(LONG percent, VARIANT_BOOL* abort);
  // Each sink in turn sees what the previous one left in *path and *action; the last sink's HRESULT.
  // E_POINTER when either pointer is null.
  HRESULT Fire_FontPath(BSTR* path, LONG* action);
  HRESULT Fire_XrefPath(BSTR* path, LONG* action);

 private:
  template <class F>
  HRESULT ForEachSink(F call);

  ConnectionPoint point_;
};

}  // namespace lumen
