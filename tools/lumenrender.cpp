// lumenrender [--server URL] [--out DIR] [--size WIDTHxHEIGHT] [--pages LIST] FILE
// A host of the viewer control without a window of its own: it creates "LUMEN.LumenCtrl.1" in a
// hidden host window, opens FILE (a local file, or with --server a document of that document server)
// and writes each page, laid out on a printer's sheet, as a PNG through the control's SavePreviewPNG.
// The files go to DIR (default: the current folder) as <name>-<page>.png, pages counted from 1; one
// line per file is printed. LIST is "all" (the default) or page numbers and ranges such as "1,3-4".
// The sheet is the default printer's, else an A4 sheet at 300 dpi. A 3D model of a local file, whose
// sheet preview holds no model, is drawn instead by the document engine's converter, as the engine
// pictures a page (--size does not apply to it).
// Exit status: 0 when every page was written, 1 for bad arguments, 2 when FILE cannot be opened, 3
// when a page cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "com/activation.h"
#include "interfaces/converter.h"
#include "interfaces/engine.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_call.h"
#include "oleauto/variant.h"
#include "ui/common_dialogs.h"
#include "ui/control_host.h"
#include "ui/modal.h"
#include "ui/wnd.h"

namespace {

using lumen::Variant;

constexpr const char* kUsage =
    "usage: lumenrender [--server URL] [--out DIR] [--size WIDTHxHEIGHT] [--pages all|LIST] FILE\n";
// Pages a document may have that the tool will walk.
constexpr int kMaxPages = 100000;

struct Options {
  std::string server, out = ".", file;
  int width = 0, height = 0;  // 0: the control's default preview size
  std::string pages = "all";
};

bool ParseSize(const std::string& text, int* width, int* height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  *width = w;
  *height = h;
  return true;
}

// Page numbers from 1 of "all" or "1,3-4", within `count`; nullopt for a list that is not one.
std::optional<std::set<int>> ParsePages(const std::string& text, int count) {
  std::set<int> pages;
  if (text == "all") {
    for (int i = 1; i <= count; ++i) pages.insert(i);
    return pages;
  }
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    int first = 0, last = 0;
    char dash = 0, rest = 0;
    const int read = std::sscanf(item.c_str(), "%d%c%d%c", &first, &dash, &last, &rest);
    if (read == 1) last = first;
    else if (read != 3 || dash != '-') return std::nullopt;
    if (first < 1 || last < first || last > count) return std::nullopt;
    for (int i = first; i <= last; ++i) pages.insert(i);
    start = end + 1;
  }
  return pages;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--server" || arg == "--out" || arg == "--size" || arg == "--pages") {
      const char* text = value();
      if (!text) return std::nullopt;
      if (arg == "--server") options.server = text;
      if (arg == "--out") options.out = text;
      if (arg == "--pages") options.pages = text;
      if (arg == "--size" && !ParseSize(text, &options.width, &options.height)) return std::nullopt;
    } else if (!arg.empty() && arg[0] == '-') {
      return std::nullopt;
    } else if (options.file.empty()) {
      options.file = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.file.empty()) return std::nullopt;
  return options;
}

// The control, called by member name.
class Control {
 public:
  explicit Control(IDispatch* dispatch) : dispatch_(dispatch) {}
  bool Put(const char* name, std::vector<Variant> args_then_value) {
    std::vector<VARIANT> raw(args_then_value.begin(), args_then_value.end());
    return SUCCEEDED(lumen::InvokeByName(dispatch_, name, DISPATCH_PROPERTYPUT, raw, nullptr));
  }
  Variant Get(const char* name, std::vector<Variant> args = {}) {
    std::vector<VARIANT> raw(args.begin(), args.end());
    Variant result;
    if (FAILED(lumen::InvokeByName(dispatch_, name, DISPATCH_PROPERTYGET, raw, &result))) return Variant();
    return result;
  }
  int32_t Long(const char* name, std::vector<Variant> args = {}) {
    Variant v = Get(name, std::move(args));
    return v.vt == VT_I4 ? v.lVal : v.vt == VT_UI4 ? static_cast<int32_t>(v.ulVal) : 0;
  }

 private:
  IDispatch* dispatch_;
};

// The base name of the output files: FILE's name without its folder and last extension.
std::string Stem(const std::string& file) {
  std::string name = file.substr(file.find_last_of("/\\") + 1);
  if (size_t query = name.find_first_of("?#"); query != std::string::npos) name.resize(query);
  if (size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "page" : name;
}

// The 3D model of a local file, page `page` from 0, as the document engine's converter pictures it;
// false when an engine component is missing or the model cannot be drawn.
bool WriteModelPicture(const std::string& file, int page, const std::string& target) {
  lumen::ComPtr<IKvEngine> engine;
  lumen::ComPtr<IKvEngineDocument> document;
  lumen::ComPtr<IKvConverter> converter;
  if (FAILED(lumen::CreateInstanceByProgID(kKvEngineProgId, CLSCTX_INPROC_SERVER, &engine)) ||
      FAILED(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &document)) ||
      FAILED(lumen::CreateInstanceByProgID(kKvConverterProgId, CLSCTX_INPROC_SERVER, &converter)))
    return false;
  lumen::Bstr key(kKvFilterSettingsKey), path(file), out(target), format("PNG");
  if (FAILED(engine->SetFilterKey(0, key.get())) || document->Open(path.get()) != 0) return false;
  const bool drawn = SUCCEEDED(document->SetActiveLayout(0)) && SUCCEEDED(document->SetActivePage(page)) &&
                     SUCCEEDED(converter->ConvertRaster(out.get(), document.get(), format.get()));
  document->Close();
  engine->Shutdown();
  return drawn;
}

// Moves the preview into place; a copy when the two folders lie on different file systems.
bool MovePreview(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return true;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  std::filesystem::remove(from);
  return !error;
}

int Render(const Options& options) {
  struct stat folder {};
  if (stat(options.out.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    std::fprintf(stderr, "lumenrender: %s is no folder\n", options.out.c_str());
    return 1;
  }
  if (options.server.empty() && access(options.file.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "lumenrender: cannot read %s: %s\n", options.file.c_str(), std::strerror(errno));
    return 2;
  }
  // Nobody answers dialogs here: their texts are printed and the dialogs cancelled.
  lumen::ui::SetModalHook([](const lumen::ui::ModalRequest& request) {
    if (!request.text.empty()) std::fprintf(stderr, "lumenrender: %s\n", request.text.c_str());
    lumen::ui::ModalAnswer answer;
    answer.answered = true;
    answer.result = request.kind == lumen::ui::ModalKind::kMessageBox ? IDOK : IDCANCEL;
    return answer;
  });
  if (!lumen::ui::DefaultPrinter()) {
    lumen::ui::SetDefaultPrinterSource([] {
      lumen::ui::PrinterDescription a4;
      a4.name = "A4 sheet";
      a4.resolution = 300;
      return std::optional<lumen::ui::PrinterDescription>(a4);
    });
  }

  CWnd top;
  if (!top.CreateEx(0, nullptr, "lumenrender", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, nullptr)) {
    std::fprintf(stderr, "lumenrender: no host window\n");
    return 2;
  }
  int status = 0;
  std::vector<std::pair<int, std::string>> models;  // pages of a local model and their files
  {
    lumen::ui::ControlHost host;
    lumen::ComPtr<lumen::ui::PropertyBag> bag = lumen::MakeComObject<lumen::ui::PropertyBag>();
    if (!options.server.empty()) bag->Set("ISAPIURL", Variant(options.server.c_str()));
    const RECT place{0, 0, 800, 600};
    if (FAILED(host.Create("LUMEN.LumenCtrl.1", top.m_hWnd, place, bag.get())) || !host.Dispatch()) {
      std::fprintf(stderr, "lumenrender: the viewer control is not registered (run regsvr on Lumen.so)\n");
      top.DestroyWindow();
      return 2;
    }
    Control control(host.Dispatch());
    control.Put(options.server.empty() ? "LocalSource" : "Source", {Variant(options.file.c_str())});
    const int layout = control.Long("ActiveLayout");
    const int count = control.Long("LayoutPages", {Variant(int32_t(layout))});
    if (control.Long("LoadedFiles") < 1 || count < 1) {
      std::fprintf(stderr, "lumenrender: cannot open %s\n", options.file.c_str());
      status = 2;
    } else if (count > kMaxPages) {
      std::fprintf(stderr, "lumenrender: %s has %d pages, more than %d\n", options.file.c_str(), count, kMaxPages);
      status = 2;
    } else if (std::optional<std::set<int>> pages = ParsePages(options.pages, count); !pages) {
      std::fprintf(stderr, "lumenrender: pages %s are not pages of 1 to %d\n", options.pages.c_str(), count);
      status = 1;
    } else {
      std::printf("%s: %d page%s, %s\n", options.file.c_str(), count, count == 1 ? "" : "s",
                  control.Get("FilterName").Utf8().c_str());
      const std::string stem = Stem(options.file);
      constexpr int kVector3D = 4;  // the document type of 3D models
      const bool local_model = options.server.empty() && control.Long("FileType") == kVector3D;
      for (int page : *pages) {
        const std::string target = options.out + "/" + stem + "-" + std::to_string(page) + ".png";
        if (local_model) {
          models.emplace_back(page, target);
          continue;
        }
        control.Put("ActivePage", {Variant(int32_t(page - 1))});
        const std::string preview = control.Long("ActivePage") == page - 1
                                        ? control.Get("SavePreviewPNG", {Variant(int32_t(options.width)),
                                                                         Variant(int32_t(options.height))})
                                              .Utf8()
                                        : std::string();
        if (preview.empty() || !MovePreview(preview, target)) {
          std::fprintf(stderr, "lumenrender: page %d of %s could not be written\n", page, options.file.c_str());
          status = 3;
          continue;
        }
        std::printf("page %d: %s\n", page, target.c_str());
      }
    }
    host.Close();
  }
  // The engine pictures a model from a document of its own, once the control has let go of its copy:
  // the model is held once.
  for (const auto& [page, target] : models) {
    if (!WriteModelPicture(options.file, page - 1, target)) {
      std::fprintf(stderr, "lumenrender: the model of %s could not be drawn\n", options.file.c_str());
      status = 3;
      continue;
    }
    std::printf("page %d: %s\n", page, target.c_str());
  }
  top.DestroyWindow();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // The tool shows no window: without a display it draws off-screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return Render(*options);
}
