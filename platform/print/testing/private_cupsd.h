// A CUPS scheduler of a test's own: its configuration, spool and socket in a fresh folder, no network
// port and no system printer touched, with queues added through lpadmin. This process's CUPS calls
// (and lp/lpstat started by the test) go to it while it runs; it is stopped and its folder removed
// when the object goes, together with the files its cups-pdf queues wrote.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace lumen::print::testing {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // False when the scheduler could not run here; `why` says what is missing.
  bool ready() const { return pid_ > 0; }
  const std::string& why() const { return why_; }
  const std::string& socket() const { return socket_; }

  // A queue on the cups-pdf backend, made the default when asked; false with the reason in `why`.
  bool AddPdfQueue(const std::string& name, bool makeDefault);
  // Waits until no job is pending or printing; false after `seconds`.
  bool WaitForJobs(int seconds);
  // The PDF files the cups-pdf queues wrote since the scheduler started, oldest first.
  std::vector<std::string> WrittenFiles() const;

 private:
  bool Start();
  std::string folder_, socket_, why_, output_;
  bool outputExisted_ = true;
  std::set<std::string> before_;
  pid_t pid_ = -1;
  int lock_ = -1;
};

}  // namespace lumen::print::testing
