// Resolution of a link moniker stored in a Ruvir Udar document to a file that can be opened: the
// name in the referencing document's folder (method 1), the relative path against that folder
// (method 2), and the stored absolute path (method 4). The product's file-management hooks do not
// exist in this system: each answers E_UNEXPECTED, and nothing is ever downloaded.
#pragma once

#include <string>

#include "storage/moniker.h"

namespace prism {

HRESULT JCreateFileOrCompositeMoniker(const OLECHAR* path, IMoniker** out);
HRESULT JGetFileMonikerFromComposite(IMoniker* moniker, IMoniker** file);
HRESULT JGetFileAndItemMonikersFromComposite(IMoniker* moniker, IMoniker** file, IMoniker** item);
// The display names of the whole moniker (when asked), its file part and its item part (without
// its leading "!").
HRESULT JGetFileAndItemNamesFromMoniker(IMoniker* moniker, std::u16string* file, std::u16string* item,
                                        std::u16string* display);
HRESULT JCreateMonikerFromPath(const std::u16string& folder, IMoniker* link, IMoniker** out);
HRESULT JCreateAbsoluteMonikerFromRelative(const std::u16string& folder, IMoniker* link, IMoniker** out);

// The product hooks; none is present, so each answers E_UNEXPECTED.
HRESULT JRFMS_IsValidLocalWorkingFolderFile(const OLECHAR* path, BOOL* valid);
HRESULT JRFMS_ResolveLinkBasedOnAbsolutePath(IMoniker* link, LPOLESTR* path);

// Resolves `link`; *path is allocated with CoTaskMemAlloc (null on failure) and *method is 1, 2 or
// 4. `document` is the referencing document's path, or null.
HRESULT JResolveLink(IMoniker* link, const OLECHAR* document, LPOLESTR* path, int* method, bool use_hooks,
                     bool accept_stored_unchecked);

}  // namespace prism
