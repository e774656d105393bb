#include "control/view/session_link.h"

#include "control/core/server_protocol.h"

namespace lumen::control {

namespace {

// A poll that cannot be answered in this time is a failed one; the next tick asks again.
ServerTimeouts PollTimeouts() {
  ServerTimeouts t;
  t.connect_ms = 3000;
  t.send_ms = 5000;
  t.receive_ms = 8000;
  return t;
}

}  // namespace

SessionLink::SessionLink(std::string server_url) : url_(std::move(server_url)), worker_([this] { Run(); }) {}

SessionLink::~SessionLink() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void SessionLink::Send(std::string body) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{{std::move(body)}, nullptr, false});
  }
  wake_.notify_all();
}

bool SessionLink::Ask(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (asking_) return false;
    asking_ = true;
    answers_.reset();
    job.wants_answers = true;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
  return true;
}

std::optional<SessionLink::Answers> SessionLink::TakeAnswers() {
  std::lock_guard lock(mutex_);
  std::optional<Answers> answers = std::move(answers_);
  answers_.reset();
  return answers;
}

bool SessionLink::Asking() const {
  std::lock_guard lock(mutex_);
  return asking_;
}

void SessionLink::Run() {
  ServerConnection server;
  server.IsapiUrl = url_;
  server.Timeouts = PollTimeouts();
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Answers answers;
    for (const std::string& body : job.bodies) {
      if (!answers.empty() && job.go_on && !job.go_on(answers)) break;
      std::string reply;
      if (OpenServerSession(server)) SendServerRequest(server, server.ServerSession, FormRequestObject(server), body, &reply);
      answers.push_back(std::move(reply));
    }
    if (!job.wants_answers) continue;
    std::lock_guard lock(mutex_);
    answers_ = std::move(answers);
    asking_ = false;
  }
}

}  // namespace lumen::control
