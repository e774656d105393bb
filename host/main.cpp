// ViewerHost [--text-file FILE] [FILE]...: the desktop program that embeds the viewer control in its
// main form and opens the files named on the command line. It needs a display; without one it says
// so (lumenrender writes a document's pages as PNG files instead).
// Exit status: 0 when the main form was closed, 1 for bad arguments or no display, 3 when the viewer
// control cannot be made.
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "kernel/command_usage.h"
#include "host/host_settings.h"
#include "host/lumen_main.h"
#include "kernel/files.h"
#include "ui/display.h"

extern const unsigned char viewerhost_icon_png[];
extern const size_t viewerhost_icon_png_size;

namespace {

QIcon ProgramIcon() {
  QPixmap picture;
  picture.loadFromData(viewerhost_icon_png, static_cast<uint>(viewerhost_icon_png_size), "PNG");
  return QIcon::fromTheme("viewerhost", QIcon(picture));
}

}  // namespace

int main(int argc, char** argv) {
  if (int answer = lumen::AnswerHelpOrUnknownOption(argc, argv, {"--text-file"}, {"--", "-h"}, lumen::host::kUsage);
      answer >= 0)
    return answer;
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  const std::optional<lumen::host::HostOptions> options = lumen::host::ParseCommandLine(arguments);
  if (!options || options->help) return lumen::AnswerUsage(lumen::host::kUsage, options.has_value());
  if (!lumen::ui::DisplayConfigured()) {
    std::fputs("ViewerHost: no display (DISPLAY is not set); lumenrender FILE writes a document's pages as PNG\n",
               stderr);
    return 1;
  }
  lumen::EnsureRuntimeFolder();
  QApplication app(argc, argv);
  QApplication::setApplicationName("ViewerHost");
  QApplication::setOrganizationName("Lumen");
  QApplication::setDesktopFileName("viewerhost");
  QApplication::setWindowIcon(ProgramIcon());

  // The forms of the program, in the order it makes them: the main form, the layers dialog, the
  // pen-table dialog.
  lumen::host::TLumen_main main_form;
  lumen::host::TLayersDialog layers(&main_form);
  lumen::host::TPenTableDialog pens(&main_form);
  main_form.SetDialogs(&layers, &pens);
  if (!main_form.CreateControl(lumen::host::TranslationFile(*options))) {
    std::fputs("ViewerHost: the viewer control cannot be made (is LUMEN.LumenCtrl.1 registered?)\n", stderr);
    return 3;
  }
  main_form.show();
  // The files open once the form is on the screen, as if chosen through File > Open.
  QTimer::singleShot(0, &main_form, [&main_form, files = options->files] { main_form.OpenFiles(files); });
  return app.exec();
}
