// The host's command line and settings, and the program itself run where it cannot show a window.
#include <gtest/gtest.h>

#include <QSettings>

#include <cstdlib>
#include <filesystem>

#include "host/host_settings.h"
#include "testing/test_support.h"

namespace lumen::host {
namespace {

using lumen::testing::CommandResult;
using lumen::testing::RunCommand;

TEST(HostCommandLine, OptionsAndFiles) {
  struct Case {
    QStringList arguments;
    bool parses;
    QString text_file;
    QStringList files;
  };
  const Case cases[] = {
      {{}, true, "", {}},
      {{"a.stl", "b.dgn"}, true, "", {"a.stl", "b.dgn"}},
      {{"--text-file", "/x/Lumen.txt", "a.stl"}, true, "/x/Lumen.txt", {"a.stl"}},
      {{"--", "--text-file"}, true, "", {"--text-file"}},
      {{"-"}, true, "", {"-"}},
      {{"--text-file"}, false, "", {}},
      {{"--size", "10x10"}, false, "", {}},
  };
  for (const Case& c : cases) {
    const std::optional<HostOptions> options = ParseCommandLine(c.arguments);
    ASSERT_EQ(options.has_value(), c.parses) << c.arguments.join(' ').toStdString();
    if (!options) continue;
    EXPECT_EQ(options->text_file, c.text_file);
    EXPECT_EQ(options->files, c.files);
  }
  EXPECT_TRUE(ParseCommandLine({"--help"})->help);
}

TEST(HostSettings, TheTranslationFileComesFromTheCommandLineThenTheSettingsFile) {
  lumen::testing::TempDir dir;
  // The application object has fixed the user's settings folder already: it is pointed at the scratch
  // folder here, as XDG_CONFIG_HOME points a program's.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path()));
  HostOptions options;
  EXPECT_EQ(TranslationFile(options), "");  // nothing set, and no control registered in this registry
  {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Lumen", "ViewerHost");
    settings.setValue("Control/TranslationFile", "/opt/texts/Lumen.txt");
  }
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/Lumen/ViewerHost.conf"));
  EXPECT_EQ(TranslationFile(options), "/opt/texts/Lumen.txt");
  options.text_file = "/here/Lumen.txt";
  EXPECT_EQ(TranslationFile(options), "/here/Lumen.txt");
}

TEST(HostProgram, SaysWhatIsWrongWithoutADisplayOrWithABadArgument) {
  const CommandResult no_display =
      RunCommand({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", LUMEN_VIEWER_HOST_PATH,
                  "model.stl"});
  EXPECT_EQ(no_display.status, 1);
  EXPECT_NE(no_display.err.find("ViewerHost: no display"), std::string::npos) << no_display.err;
  const CommandResult bad = RunCommand({LUMEN_VIEWER_HOST_PATH, "--bogus"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, std::string("ViewerHost: unknown option --bogus\n") + kUsage);
  const CommandResult help = RunCommand({LUMEN_VIEWER_HOST_PATH, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, kUsage);
}

}  // namespace
}  // namespace lumen::host
