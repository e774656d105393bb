// lumenrender [--server URL] [--out DIR] [--size WIDTHxHEIGHT] [--pages LIST] [--wait SECONDS] FILE
// A host of the viewer control without a window of its own: it creates "LUMEN.LumenCtrl.1" in a
// hidden host window, opens FILE (a local file, or with --server a document of that document server)
// and writes each page, laid out on a printer's sheet, as a PNG through the control's SavePreviewPNG.
// A document of several layouts (a DGN file's models, a drawing's sheets) is shown whole: its pages
// are counted through every layout, the first layout's pages first, and each file's line names its
// layout. The files go to DIR (default: the current folder) as <name>-<page>.png, pages counted from
// 1; one line per file is printed. LIST is "all" (the default) or page numbers and ranges such as
// "1,3-4".
// The sheet is the default printer's, else an A4 sheet at 300 dpi, turned to each page's own
// orientation: a landscape page lies on a landscape sheet and is written into a picture of a landscape
// --size as asked, a portrait page stands on an upright sheet (a --size of the other orientation is
// turned to the page's). The page is fitted to the sheet's printable area and centred in it, its
// drawing where the page puts it; the sheet fills the picture's width or height from its top-left
// corner. A page is written only once the control has told (LoadComplete) that it arrived whole, which
// it is waited for SECONDS (default 60).
// A 3D model of a local file, whose sheet
// preview holds no model, is drawn instead by the document engine's converter at the size the engine
// pictures a page; --size is refused for it.
// Exit status: 0 when every page was written, 1 for bad arguments, 2 for an unknown option or when
// FILE cannot be opened, 3
// when a page cannot be loaded whole or written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "com/activation.h"
#include "control/core/control_events.h"
#include "interfaces/converter.h"
#include "interfaces/engine.h"
#include "interfaces/open_failure.h"
#include "kernel/command_usage.h"
#include "kernel/files.h"
#include "kernel/path_check.h"
#include "kernel/synchronization.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_call.h"
#include "oleauto/error_info.h"
#include "oleauto/event_firing.h"
#include "oleauto/variant.h"
#include "tools/tool_support.h"
#include "ui/common_dialogs.h"
#include "ui/control_host.h"
#include "ui/modal.h"
#include "ui/wnd.h"

namespace {

using lumen::Variant;

constexpr const char* kUsage =
    "usage: lumenrender [--server URL] [--out DIR] [--size WIDTHxHEIGHT] [--pages all|LIST] [--wait SECONDS] "
    "FILE\n";
// Pages a document may have, over all its layouts, that the tool will walk.
constexpr int kMaxPages = 100000;

struct Options {
  std::string server, out = ".", file;
  int width = 0, height = 0;  // 0: the control's default preview size
  std::string pages = "all";
  int wait_seconds = 60;  // for each page to arrive whole
};

// A whole number of seconds from 1 to an hour.
bool ParseSeconds(const char* text, int* seconds) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 3600) return false;
  *seconds = static_cast<int>(value);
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
    if (arg == "--server" || arg == "--out" || arg == "--size" || arg == "--pages" || arg == "--wait") {
      const char* text = value();
      if (!text) return std::nullopt;
      if (arg == "--server") options.server = text;
      if (arg == "--out") options.out = text;
      if (arg == "--pages") options.pages = text;
      if (arg == "--size" && !lumen::tools::ParseSize(text, &options.width, &options.height)) return std::nullopt;
      if (arg == "--wait" && !ParseSeconds(text, &options.wait_seconds)) return std::nullopt;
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
  double Double(const char* name) {
    Variant v = Get(name);
    return v.vt == VT_R8 ? v.dblVal : 0.0;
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

// A page of the open document: its layout and its page in that layout, both from 0.
struct DocumentPage {
  int layout = 0, page = 0;
};

// The 3D model of a local file, a page of it, as the document engine's converter pictures it; false
// when an engine component is missing or the model cannot be drawn.
bool WriteModelPicture(const std::string& file, DocumentPage at, const std::string& target) {
  lumen::ComPtr<IKvEngine> engine;
  lumen::ComPtr<IKvEngineDocument> document;
  lumen::ComPtr<IKvConverter> converter;
  if (FAILED(lumen::CreateInstanceByProgID(kKvEngineProgId, CLSCTX_INPROC_SERVER, &engine)) ||
      FAILED(lumen::CreateInstance(CLSID_KvEngineDocument, CLSCTX_INPROC_SERVER, &document)) ||
      FAILED(lumen::CreateInstanceByProgID(kKvConverterProgId, CLSCTX_INPROC_SERVER, &converter)))
    return false;
  lumen::Bstr key(kKvFilterSettingsKey), path(file), out(target), format("PNG");
  if (FAILED(engine->SetFilterKey(0, key.get())) || document->Open(path.get()) != 0) return false;
  const bool drawn = SUCCEEDED(document->SetActiveLayout(at.layout)) && SUCCEEDED(document->SetActivePage(at.page)) &&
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

// Why the open failed, as the end of the message: what the filter said, else what the control's last
// error says, else what a file that was there and readable but did not open must be.
std::string OpenFailure(int32_t last_error, bool from_server, const std::string& filter_says) {
  return ": " + lumen::OpenFailureReason(last_error, from_server, filter_says);
}

// The message boxes the control shows while the file opens are held back until the open is done:
// one that says the file did not open is said once, in lumenrender's own line.
struct HeldMessages {
  bool holding = false;
  std::vector<std::string> texts;
};
HeldMessages& Held() {
  static HeldMessages held;
  return held;
}

// Prints the held texts, but for one that ends with `said_anyway`.
void ReleaseHeldMessages(const std::string& said_anyway) {
  HeldMessages& held = Held();
  held.holding = false;
  for (const std::string& text : held.texts) {
    const bool same = !said_anyway.empty() && text.size() >= said_anyway.size() &&
                      text.compare(text.size() - said_anyway.size(), said_anyway.size(), said_anyway) == 0;
    if (!same) std::fprintf(stderr, "lumenrender: %s\n", text.c_str());
  }
  held.texts.clear();
}

// The pages of the open document that the control announced complete (LoadComplete).
class PageEvents {
 public:
  PageEvents() : sink_(lumen::MakeComObject<lumen::DispatchSink>(lumen::control::DIID__DLumenEvents)) {
    sink_->On(lumen::control::kEventLoadComplete, [this](std::string, int32_t page) { loaded_.insert(page); });
  }
  IUnknown* Sink() const { return sink_->Identity(); }
  bool Loaded(int page) const { return loaded_.count(page) != 0; }
  // Another layout's pages are counted from 0 again.
  void Forget() { loaded_.clear(); }

 private:
  lumen::ComPtr<lumen::DispatchSink> sink_;
  std::set<int> loaded_;
};

// Serves the control's timers and messages until it has announced the page, for `seconds` at most.
bool WaitForPage(const PageEvents& events, int page, int seconds) {
  const DWORD start = GetTickCount();
  while (!events.Loaded(page)) {
    if (GetTickCount() - start > static_cast<DWORD>(seconds) * 1000) return false;
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
    Sleep(1);
  }
  return true;
}

// Shows the layout of `at` and goes to its page; false when the page did not arrive whole.
bool ShowPage(Control& control, PageEvents& events, const Options& options, DocumentPage at) {
  if (control.Long("ActiveLayout") != at.layout) {
    // The control announces page 0 of the layout it changes to, during the change or from its timer.
    events.Forget();
    control.Put("ActiveLayout", {Variant(int32_t(at.layout))});
    if (control.Long("ActiveLayout") != at.layout) return false;
  }
  // Going to a page finishes the page being loaded and loads the new one under the view's timer; a
  // page that broke off (a stream cut inside it) is never announced.
  control.Put("ActivePage", {Variant(int32_t(at.page))});
  return control.Long("ActivePage") == at.page && WaitForPage(events, at.page, options.wait_seconds);
}

// Turns the control's sheet to the shown page's own orientation, a landscape page onto a landscape
// sheet, so that the page fills the sheet and the picture. The control makes its sheet from the
// default printer with its first preview: a preview of one pixel is drawn and thrown away first, and
// the sheet is then turned for every page. A square page leaves the sheet as it is.
void TurnSheetToPage(Control& control) {
  static bool sheet_made = false;
  if (!sheet_made) {
    const std::string first = control.Get("SavePreviewPNG", {Variant(int32_t(1)), Variant(int32_t(1))}).Utf8();
    if (!first.empty()) unlink(first.c_str());
    sheet_made = true;
  }
  double width = control.Double("DocWidth"), height = control.Double("DocHeight");
  if (control.Long("Rotation") % 2 == 1) std::swap(width, height);  // quarter turns
  if (width <= 0 || height <= 0 || width == height) return;
  constexpr int32_t kPortrait = 1, kLandscape = 2;
  control.Put("PrintOrientation", {Variant(width > height ? kLandscape : kPortrait)});
}

// Writes page `number` (from 1, at `at`) of the open document; 0, or 3 when it did not arrive whole or
// could not be written.
int WritePage(Control& control, PageEvents& events, const Options& options, int number, DocumentPage at,
              const std::string& target) {
  if (!ShowPage(control, events, options, at)) {
    std::fprintf(stderr, "lumenrender: page %d of %s did not arrive whole\n", number, options.file.c_str());
    return 3;
  }
  TurnSheetToPage(control);
  const std::string preview =
      control.Get("SavePreviewPNG", {Variant(int32_t(options.width)), Variant(int32_t(options.height))}).Utf8();
  if (preview.empty() || !MovePreview(preview, target)) {
    std::fprintf(stderr, "lumenrender: page %d of %s could not be written\n", number, options.file.c_str());
    return 3;
  }
  return 0;
}

// The pages of every layout of the open document, the first layout's first; empty when there are
// more than kMaxPages.
std::vector<DocumentPage> DocumentPages(Control& control, int layouts) {
  std::vector<DocumentPage> pages;
  for (int layout = 0; layout < layouts; ++layout) {
    const int count = control.Long("LayoutPages", {Variant(int32_t(layout))});
    if (count > kMaxPages - static_cast<int>(pages.size())) return {};
    for (int page = 0; page < count; ++page) pages.push_back({layout, page});
  }
  return pages;
}

// A page of a local model, the number it is written under, the file its picture goes to and the
// layout's name for its line.
struct ModelPage {
  DocumentPage at;
  int number;
  std::string target, layout;
};

// Writes the chosen pages of the open document; the exit status. The pages of a local model are left
// in `models` for the engine to picture once the control is closed.
// `filter_says`: why the filter could not read the file, when it said.
int WritePages(Control& control, PageEvents& events, const Options& options, const std::string& filter_says,
               std::vector<ModelPage>* models) {
  const int layouts = control.Long("Layouts");
  if (control.Long("LoadedFiles") < 1 || layouts < 1 || control.Long("LayoutPages", {Variant(int32_t(0))}) < 1) {
    const std::string why = options.file + OpenFailure(control.Long("LastError"), !options.server.empty(), filter_says);
    ReleaseHeldMessages(why);
    std::fprintf(stderr, "lumenrender: cannot open %s\n", why.c_str());
    return 2;
  }
  ReleaseHeldMessages({});
  const std::vector<DocumentPage> all = DocumentPages(control, layouts);
  if (all.empty()) {
    std::fprintf(stderr, "lumenrender: %s has more than %d pages\n", options.file.c_str(), kMaxPages);
    return 2;
  }
  const int count = static_cast<int>(all.size());
  const std::optional<std::set<int>> pages = ParsePages(options.pages, count);
  if (!pages) {
    std::fprintf(stderr, "lumenrender: pages %s are not pages of 1 to %d\n", options.pages.c_str(), count);
    return 1;
  }
  constexpr int kVector3D = 4;  // the document type of 3D models
  const bool local_model = options.server.empty() && control.Long("FileType") == kVector3D;
  if (local_model && options.width > 0) {
    std::fprintf(stderr, "lumenrender: --size does not apply to %s: the engine pictures a 3D model at its own size\n",
                 options.file.c_str());
    return 1;
  }
  const std::string in_layouts = layouts > 1 ? " in " + std::to_string(layouts) + " layouts" : "";
  std::printf("%s: %d page%s%s, %s\n", options.file.c_str(), count, count == 1 ? "" : "s", in_layouts.c_str(),
              control.Get("FilterName").Utf8().c_str());
  const std::string stem = Stem(options.file);
  int status = 0;
  for (int number : *pages) {
    const DocumentPage at = all[static_cast<size_t>(number - 1)];
    const std::string target = options.out + "/" + stem + "-" + std::to_string(number) + ".png";
    // The layout is named where there is more than one.
    const std::string layout =
        layouts > 1 ? ", layout \"" + control.Get("LayoutName", {Variant(int32_t(at.layout))}).Utf8() + "\"" : "";
    if (local_model) {
      models->push_back({at, number, target, layout});
      continue;
    }
    const int written = WritePage(control, events, options, number, at, target);
    if (written != 0) {
      status = written;
      continue;
    }
    std::printf("page %d: %s%s\n", number, target.c_str(), layout.c_str());
  }
  return status;
}

int Render(const Options& options) {
  struct stat folder {};
  if (stat(options.out.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    std::fprintf(stderr, "lumenrender: %s is no folder\n", options.out.c_str());
    return 1;
  }
  if (options.server.empty()) {
    // Said before the control is asked, and before anything could wait on a FIFO.
    if (lumen::PathProblem problem = lumen::CheckFileToRead(options.file); problem != lumen::PathProblem::kNone) {
      std::fprintf(stderr, "lumenrender: cannot read %s: %s\n", options.file.c_str(), lumen::PathProblemText(problem));
      return 2;
    }
  }
  // Nobody answers dialogs here: their texts are printed and the dialogs cancelled.
  lumen::ui::SetModalHook([](const lumen::ui::ModalRequest& request) {
    if (request.kind == lumen::ui::ModalKind::kMessageBox && Held().holding) Held().texts.push_back(request.text);
    else if (!request.text.empty()) std::fprintf(stderr, "lumenrender: %s\n", request.text.c_str());
    return lumen::tools::UnattendedAnswer(request);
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
  std::vector<ModelPage> models;
  {
    lumen::ui::ControlHost host;
    PageEvents events;
    lumen::ComPtr<lumen::ui::PropertyBag> bag = lumen::MakeComObject<lumen::ui::PropertyBag>();
    if (!options.server.empty()) bag->Set("ISAPIURL", Variant(options.server.c_str()));
    const RECT place{0, 0, 800, 600};
    if (FAILED(host.Create("LUMEN.LumenCtrl.1", top.m_hWnd, place, bag.get(), events.Sink())) || !host.Dispatch()) {
      std::fprintf(stderr, "lumenrender: the viewer control is not registered (run regsvr on Lumen.so)\n");
      top.DestroyWindow();
      return 2;
    }
    Control control(host.Dispatch());
    Held().holding = true;
    control.Put(options.server.empty() ? "LocalSource" : "Source", {Variant(options.file.c_str())});
    // A filter's word on why it could not read the file stays with the thread until the next call.
    const std::optional<lumen::ErrorDetails> why = lumen::TakeErrorDetails();
    status = WritePages(control, events, options, why ? why->description : std::string(), &models);
    host.Close();
  }
  // The engine pictures a model from a document of its own, once the control has let go of its copy:
  // the model is held once.
  for (const ModelPage& model : models) {
    if (!WriteModelPicture(options.file, model.at, model.target)) {
      std::fprintf(stderr, "lumenrender: the model of %s could not be drawn\n", options.file.c_str());
      status = 3;
      continue;
    }
    std::printf("page %d: %s%s\n", model.number, model.target.c_str(), model.layout.c_str());
  }
  top.DestroyWindow();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {"--server", "--out", "--size", "--pages", "--wait"}, {},
                                                    kUsage);
      answer >= 0)
    return answer;
  std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // The tool shows no window: without a display it draws off-screen, and without a session it says
  // nothing about the missing runtime folder.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  lumen::EnsureRuntimeFolder();
  return Render(*options);
}
