// The view's line to the collaboration service while it takes part in a session. Requests go out on
// a worker thread of their own, one after the other, with short time-outs, so a slow or stopped
// server never holds the window; the view takes the answers on its own thread when it asks.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumen::control {

class SessionLink {
 public:
  // The answers of one job, in the order its requests went out; an empty answer is a failed one.
  using Answers = std::vector<std::string>;
  // Sends the first body; each further body goes out only when `go_on` accepts the answers so far.
  struct Job {
    std::vector<std::string> bodies;
    std::function<bool(const Answers&)> go_on;
    bool wants_answers = true;
  };

  explicit SessionLink(std::string server_url);
  ~SessionLink();
  SessionLink(const SessionLink&) = delete;
  SessionLink& operator=(const SessionLink&) = delete;

  // Queues a request whose answer nobody reads (the leader's state and markup).
  void Send(std::string body);
  // Queues a job unless one with answers is still out; false when it was not queued.
  bool Ask(Job job);
  // The answers of the last job asked, once they are in.
  std::optional<Answers> TakeAnswers();
  bool Asking() const;

 private:
  void Run();

  const std::string url_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::optional<Answers> answers_;
  bool asking_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace lumen::control
