// Ghostscript (libgs) run in a child process of its own, so that a PostScript program that loops,
// draws without end or asks for more memory than there is costs the viewer nothing but the wait: the
// child is killed when its time is up, and its memory and output files are bounded. The child is a
// program of ours (lumen-ghostscript, beside the filter's module) started by posix_spawn, so that no
// copy of a process with other threads ever runs the interpreter.
#pragma once

#include <string>
#include <vector>

namespace lumen::stellent {

inline constexpr const char* kGhostscriptChildName = "lumen-ghostscript";

struct GhostscriptLimits {
  int seconds = 30;                                    // wall-clock time of one run
  unsigned long long memoryBytes = 2ull << 30;         // address space of the child
  unsigned long long fileBytes = 1ull << 30;           // the largest file it may write
};

enum class GhostscriptStatus { Done, Failed, TimedOut, NotStarted };

struct GhostscriptResult {
  GhostscriptStatus status = GhostscriptStatus::NotStarted;
  std::string messages;  // what the interpreter wrote, its last 16 KiB
};

// Runs the interpreter with `arguments` (the switches after the program name) to its end, in
// `folder`, which also takes the interpreter's own temporary files.
GhostscriptResult RunGhostscript(const std::vector<std::string>& arguments, const GhostscriptLimits& limits,
                                 const std::string& folder);

// Runs several interpreters at the same time, each as RunGhostscript runs one, within one time limit;
// their results in the order of `runs`.
std::vector<GhostscriptResult> RunGhostscriptTogether(const std::vector<std::vector<std::string>>& runs,
                                                      const GhostscriptLimits& limits, const std::string& folder);

// A line or two for the user: why the run failed, with the interpreter's own error where it gave one.
std::string DescribeFailure(const GhostscriptResult& result, int seconds);

}  // namespace lumen::stellent
