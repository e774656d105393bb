#include "filter_locator.h"

#include "oleauto/bstr.h"

namespace lumen::engine {

HRESULT LocateFilter(IKvDataObject* data, IKvDocument* document, IKvFilters* filters, ComPtr<IUnknown>* filter,
                     std::string* progId) {
  if (!data || !document || !filter) return E_POINTER;
  Bstr name;
  data->get_StorageName(name.put());
  return OpenWithFilters(CandidateFilters(name.Utf8()), data, document, filters, filter, progId);
}

}  // namespace lumen::engine
