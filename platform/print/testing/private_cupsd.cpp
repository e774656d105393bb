#include "print/testing/private_cupsd.h"

#include <cups/cups.h>
#include <pwd.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/test_support.h"

extern char** environ;

namespace lumen::print::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

std::set<std::string> PdfFilesIn(const std::string& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".pdf") files.insert(entry.path().string());
  return files;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

PrivateCupsd::PrivateCupsd() {
  if (lumen::testing::FindProgram("cupsd").empty() && !fs::exists("/usr/sbin/cupsd")) {
    why_ = "cupsd is not installed (package cups-daemon)";
    return;
  }
  if (!fs::exists(kCupsPdfBackend) || !fs::exists(kCupsPdfPpd)) {
    why_ = "the cups-pdf backend is not installed (package printer-driver-cups-pdf)";
    return;
  }
  if (geteuid() != 0) {
    // The backend may only be run by a scheduler running as root.
    why_ = "cups-pdf queues work only under a scheduler run by root";
    return;
  }
  // cups-pdf writes every queue's files into one folder of the user: schedulers of tests running side
  // by side take turns, so that each finds (and removes) its own files only. The lock is on the
  // backend itself, which every such test has, and goes with the descriptor.
  lock_ = open(kCupsPdfBackend, O_RDONLY | O_CLOEXEC);
  if (lock_ >= 0) flock(lock_, LOCK_EX);
  const passwd* user = getpwuid(geteuid());
  output_ = std::string(user && user->pw_dir ? user->pw_dir : "/root") + "/PDF";
  outputExisted_ = fs::exists(output_);
  before_ = PdfFilesIn(output_);
  if (!Start()) {
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

bool PrivateCupsd::Start() {
  // Under /tmp rather than the test folder: the filters run as the scheduler's own user and must reach
  // the spool through every folder above it.
  char pattern[] = "/tmp/lumen-cupsd-XXXXXX";
  if (!mkdtemp(pattern)) {
    why_ = "no folder for the scheduler";
    return false;
  }
  folder_ = pattern;
  chmod(folder_.c_str(), 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "ppd"}) fs::create_directory(folder_ + "/" + sub);
  fs::create_directory(folder_ + "/tmp");
  chmod((folder_ + "/tmp").c_str(), 01777);
  socket_ = folder_ + "/cups.sock";
  Write(folder_ + "/cups-files.conf", "ServerRoot " + folder_ + "\nRequestRoot " + folder_ + "/spool\nCacheDir " +
                                          folder_ + "/cache\nStateDir " + folder_ + "/state\nTempDir " + folder_ +
                                          "/tmp\nAccessLog " + folder_ + "/log/access_log\nErrorLog " + folder_ +
                                          "/log/error_log\nPageLog " + folder_ + "/log/page_log\n");
  Write(folder_ + "/cupsd.conf", "Listen " + socket_ +
                                     "\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                     "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                     "  </Limit>\n</Policy>\n");
  std::string conf = folder_ + "/cupsd.conf", files = folder_ + "/cups-files.conf";
  std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    why_ = "cupsd did not start";
    return false;
  }
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  cupsSetServer(socket_.c_str());
  for (int i = 0; i < 100; ++i) {
    if (lumen::testing::RunCommand({"lpstat", "-r"}).out.find("is running") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why_ = "cupsd did not answer on " + socket_;
  return false;
}

PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
  if (!folder_.empty()) {
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  if (!output_.empty()) {
    for (const std::string& file : WrittenFiles()) unlink(file.c_str());
    if (!outputExisted_) rmdir(output_.c_str());
  }
  if (lock_ >= 0) close(lock_);
}

bool PrivateCupsd::AddPdfQueue(const std::string& name, bool makeDefault) {
  if (!ready()) return false;
  lumen::testing::CommandResult r = lumen::testing::RunCommand(
      // Cairo turns the PDF into PostScript with the fonts as fonts, so the PDF cups-pdf writes back
      // still has its texts (the other converters leave glyph pictures without their characters).
      {"lpadmin", "-p", name, "-E", "-v", "cups-pdf:/", "-P", kCupsPdfPpd, "-o", "pdftops-renderer-default=pdftocairo"},
      {.mergeErrors = true});
  if (r.status == 0 && makeDefault) r = lumen::testing::RunCommand({"lpadmin", "-d", name}, {.mergeErrors = true});
  if (r.status != 0) why_ = "lpadmin: " + r.out;
  return r.status == 0;
}

bool PrivateCupsd::WaitForJobs(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    lumen::testing::CommandResult r = lumen::testing::RunCommand({"lpstat", "-o"});
    if (r.status == 0 && r.out.empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::vector<std::string> PrivateCupsd::WrittenFiles() const {
  std::vector<std::string> files;
  for (const std::string& f : PdfFilesIn(output_))
    if (!before_.count(f)) files.push_back(f);
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    std::error_code e;
    return fs::last_write_time(a, e) < fs::last_write_time(b, e);
  });
  return files;
}

}  // namespace lumen::print::testing
