#include "path_resolution.h"

#include <mutex>

#include "kernel/code_pages.h"
#include "storage/moniker.h"

namespace prism {
namespace {

std::recursive_mutex g_lock;
const std::u16string g_documentFolder;

std::u16string DisplayName(IMoniker* moniker) {
  lumen::ComPtr<IBindCtx> bind;
  LPOLESTR name = nullptr;
  if (!moniker || FAILED(CreateBindCtx(0, bind.put())) || FAILED(moniker->GetDisplayName(bind.get(), nullptr, &name)) ||
      !name)
    return {};
  std::u16string text(name);
  CoTaskMemFree(name);
  return text;
}

lumen::ComPtr<IMoniker> FileMoniker(const std::u16string& path) {
  lumen::ComPtr<IMoniker> moniker;
  if (path.empty() || FAILED(CreateFileMoniker(path.c_str(), moniker.put()))) return {};
  return moniker;
}

bool IsAbsolute(const std::u16string& path) {
  return !path.empty() && (path[0] == u'/' || path[0] == u'\\' || (path.size() > 1 && path[1] == u':'));
}

}  // namespace

std::u16string DocumentFolder() {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  return g_documentFolder;
}

std::u16string RelativePath(const std::u16string* path, const std::u16string* base) {
  if (!path) return {};
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  std::u16string from = base ? *base : g_documentFolder;
  auto target = FileMoniker(*path), origin = FileMoniker(from);
  if (!target || !origin) return *path;
  lumen::ComPtr<IMoniker> relative;
  if (FAILED(origin->RelativePathTo(target.get(), relative.put())) || !relative) return *path;
  std::u16string name = DisplayName(relative.get());
  return name.empty() ? *path : name;
}

std::u16string AbsolutePath(const std::u16string* path, const std::u16string* base) {
  if (!path) return {};
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  std::u16string from = base ? *base : g_documentFolder;
  auto own = FileMoniker(*path);
  if (!own) return *path;
  if (IsAbsolute(*path) || from.empty()) {
    std::u16string name = DisplayName(own.get());
    return name.empty() ? *path : name;
  }
  auto origin = FileMoniker(from + u"\\");
  lumen::ComPtr<IMoniker> joined;
  if (!origin || FAILED(origin->ComposeWith(own.get(), TRUE, joined.put())) || !joined) return *path;
  std::u16string name = DisplayName(joined.get());
  return name.empty() ? *path : name;
}

std::string AbsolutePathNarrow(const std::string& path, const std::string* base) {
  std::u16string wide = lumen::MultiByteToUtf16(CP_ACP, path);
  std::u16string wideBase = base ? lumen::MultiByteToUtf16(CP_ACP, *base) : std::u16string();
  return lumen::Utf16ToMultiByte(CP_ACP, AbsolutePath(&wide, base ? &wideBase : nullptr));
}

}  // namespace prism
