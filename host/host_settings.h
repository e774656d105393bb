// The host's command line and its settings file. Settings live in the user's configuration folder
// ($XDG_CONFIG_HOME, default ~/.config) as Lumen/ViewerHost.conf; the one setting is the translation
// file handed to the control, "TranslationFile" in the group "Control".
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lumen::host {

inline constexpr const char* kUsage = "usage: ViewerHost [--text-file FILE] [FILE]...\n";

struct HostOptions {
  QString text_file;  // --text-file: the translation file for this run, before the setting
  QStringList files;  // documents opened in order once the window is up
  bool help = false;
};

// The arguments after the program name; nullopt for an unknown option or a missing value.
std::optional<HostOptions> ParseCommandLine(const QStringList& arguments);

// The translation file: the command line's, else the setting's, else "Lumen.txt" beside the control's
// registered module (empty when the control is not registered).
QString TranslationFile(const HostOptions& options);

}  // namespace lumen::host
