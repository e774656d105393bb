// lumenscript [--window] [--size WIDTHxHEIGHT] [--param NAME=VALUE]... [SCRIPT | -]
// A host of the viewer control that runs a script of automation calls, input and pictures (the
// syntax is in script_parser.h and README.md). It prints each result and every event the control
// fires; a failing statement stops the script with a message naming its line. The control's window
// is drawn off-screen unless --window asks for a real one on the display. --param hands the control a
// persisted property (ISAPIURL=URL for a document server) as a web page's PARAM would.
// Exit status: 0 when every statement ran, 1 for bad arguments or a script that does not parse,
// 2 for an unknown option or when a statement failed, 3 when the control cannot be made.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "com/activation.h"
#include "kernel/command_usage.h"
#include "kernel/files.h"
#include "event_printer.h"
#include "script_parser.h"
#include "script_runner.h"
#include "tools/tool_support.h"
#include "ui/control_host.h"
#include "ui/display.h"
#include "ui/wnd.h"

namespace {

constexpr const char* kUsage =
    "usage: lumenscript [--window] [--size WIDTHxHEIGHT] [--param NAME=VALUE]... [SCRIPT | -]\n";
constexpr const char* kControlProgId = "LUMEN.LumenCtrl.1";

struct Options {
  bool window = false;
  int width = 800, height = 600;
  std::vector<std::pair<std::string, std::string>> params;
  std::string script = "-";
  std::string screen_file;  // off-screen: the toolkit's screen description, removed once it is read
};

// Off screen, the toolkit's one screen is 800 by 800 pixels, and no window is made larger than a
// screen: the screen is described as large enough for the asked size, in a file the toolkit reads
// when it starts. False when the file cannot be written (the screen then keeps its size).
bool DescribeOffscreenScreen(Options* options) {
  std::string path;
  const int fd = lumen::CreateUniqueFile(lumen::TempFolder() + "lumenscript-screen", ".json", 0600, &path);
  if (fd < 0) return false;
  const std::string text = "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"offscreen\", \"x\": 0, \"y\": 0, "
                           "\"width\": " + std::to_string(std::max(options->width, 800)) +
                           ", \"height\": " + std::to_string(std::max(options->height, 800)) + "}]}\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    return false;
  }
  options->screen_file = path;
  setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
  return true;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  bool have_script = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--window") {
      options.window = true;
    } else if (arg == "--size" || arg == "--param") {
      if (i + 1 >= argc) return std::nullopt;
      const std::string value = argv[++i];
      if (arg == "--size" && !lumen::tools::ParseSize(value, &options.width, &options.height)) return std::nullopt;
      if (arg == "--param") {
        const size_t equals = value.find('=');
        if (equals == std::string::npos || equals == 0) return std::nullopt;
        options.params.emplace_back(value.substr(0, equals), value.substr(equals + 1));
      }
    } else if ((arg.size() > 1 && arg[0] == '-') || have_script) {
      return std::nullopt;
    } else {
      options.script = arg;
      have_script = true;
    }
  }
  return options;
}

// The statements of the script, or nullopt after printing why it cannot be read or parsed.
std::optional<std::vector<lumen::script::Statement>> ReadScript(const std::string& name) {
  std::ifstream file;
  if (name != "-") {
    file.open(name);
    if (!file) {
      std::fprintf(stderr, "lumenscript: cannot read the script %s\n", name.c_str());
      return std::nullopt;
    }
  }
  std::istream& in = name == "-" ? std::cin : file;
  std::vector<lumen::script::Statement> statements;
  std::string line, error;
  for (int number = 1; std::getline(in, line); ++number) {
    std::optional<lumen::script::Statement> s = lumen::script::ParseLine(line, number, &error);
    if (!s) {
      std::fprintf(stderr, "lumenscript: %s:%d: %s\n", name.c_str(), number, error.c_str());
      return std::nullopt;
    }
    statements.push_back(std::move(*s));
  }
  return statements;
}

// The control's event interface, from an instance made only to ask it: the sink must know the
// interface before the hosted control connects it.
lumen::ComPtr<lumen::script::EventPrinter> MakeEventPrinter() {
  IID events = IID_NULL;
  lumen::ComPtr<ITypeInfo> info;
  lumen::ComPtr<IUnknown> probe;
  if (SUCCEEDED(lumen::CreateInstanceByProgID(kControlProgId, CLSCTX_INPROC_SERVER, &probe)))
    lumen::script::DefaultEventInterface(probe.get(), &events, &info);
  return lumen::MakeComObject<lumen::script::EventPrinter>(events, std::move(info), stdout);
}

int RunScript(const Options& options, const std::vector<lumen::script::Statement>& statements) {
  CWnd top;
  if (!top.CreateEx(0, nullptr, "lumenscript", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, options.width, options.height,
                    nullptr, nullptr)) {
    std::fprintf(stderr, "lumenscript: no host window\n");
    return 3;
  }
  // The toolkit has read its screen with the first window.
  if (!options.screen_file.empty()) ::unlink(options.screen_file.c_str());
  int status = 0;
  {
    lumen::ComPtr<lumen::script::EventPrinter> events = MakeEventPrinter();
    lumen::ComPtr<lumen::ui::PropertyBag> bag = lumen::MakeComObject<lumen::ui::PropertyBag>();
    for (const auto& [name, value] : options.params) bag->Set(name, lumen::Variant(value.c_str()));
    RECT client{};
    GetClientRect(top.m_hWnd, &client);
    lumen::ui::ControlHost host;
    if (FAILED(host.Create(kControlProgId, top.m_hWnd, client, bag.get(), events.get())) || !host.Dispatch()) {
      std::fprintf(stderr, "lumenscript: the viewer control is not registered (run regsvr on Lumen.so)\n");
      top.DestroyWindow();
      return 3;
    }
    lumen::script::ScriptRunner runner(host.Dispatch(), host.Window(), events.get(), stdout, stderr);
    status = runner.Run(statements, options.script == "-" ? "stdin" : options.script) ? 0 : 2;
    host.Close();
  }
  top.DestroyWindow();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {"--size", "--param"}, {"--window"}, kUsage);
      answer >= 0)
    return answer;
  std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (options->window && !lumen::ui::DisplayConfigured()) {
    std::fprintf(stderr, "lumenscript: --window needs a display, and DISPLAY is not set\n");
    return 1;
  }
  std::optional<std::vector<lumen::script::Statement>> statements = ReadScript(options->script);
  if (!statements) return 1;
  if (!options->window && !DescribeOffscreenScreen(&*options)) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const int status = RunScript(*options, *statements);
  if (!options->screen_file.empty()) ::unlink(options->screen_file.c_str());
  return status;
}
