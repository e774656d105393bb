/*
 * Turns the program's arguments into HostOptions, from which TranslationFile then picks the
 * translation file, trying each source only when the one before it is empty.
 */
#include "host/host_settings.h"

#include <QFileInfo>
#include <QSettings>

#include <string>

#include "com/class_registry.h"
#include "host/lumen_main.h"

namespace lumen::host {

std::optional<HostOptions> ParseCommandLine(const QStringList& arguments) {
  HostOptions options;
  bool only_files = false;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // A lone "-" counts as a file, as does everything after "--".
    if (only_files || arg == "-" || !arg.startsWith('-')) {
      options.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so an unknown option after --help still gives nullopt.
      options.help = true;
    } else if (arg == "--text-file" && i + 1 < arguments.size()) {
      // The value is taken even if it starts with "-"; as the last argument, --text-file falls
      // through to nullopt.
      options.text_file = arguments[++i];
    } else {
      return std::nullopt;
    }
  }
  return options;
}

QString TranslationFile(const HostOptions& options) {
  if (!options.text_file.isEmpty()) return options.text_file;
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Lumen", "ViewerHost");
  const QString set = settings.value("Control/TranslationFile").toString();
  if (!set.isEmpty()) return set;
  CLSID clsid;
  std::string module;
  if (FAILED(CLSIDFromProgID(kControlProgId, &clsid)) || FAILED(InprocServerPathOf(clsid, &module))) return QString();
  return QFileInfo(QString::fromStdString(module)).absolutePath() + "/Lumen.txt";
}

}  // namespace lumen::host
