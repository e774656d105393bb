// Sent and posted messages, the queue that the Qt event loop serves, the pump calls and timers.
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "ui/window_system.h"

namespace lumen::ui::detail {
namespace {

// The one queue that all threads post to; `mutex` guards every field. Post adds a message and
// Schedule asks the Qt loop for a Drain, while PeekMessageA and GetMessageA take messages out
// themselves through TakeMessage.
struct Queue {
  std::mutex mutex;
  std::deque<MSG> messages;
  // Set while a Drain call is waiting in the Qt loop, so a burst of posts asks for one call and
  // not one each.
  bool scheduled = false;
  int pumpDepth = 0;  // PeekMessage/GetMessage are taking messages themselves
  // PostQuitMessage sets a flag and queues nothing, which lets WM_QUIT come after the messages
  // still waiting.
  bool quit = false;
  int quitCode = 0;
};

Queue& TheQueue() {
  static auto* q = new Queue;
  return *q;
}

thread_local DWORD g_messageTime = 0;
thread_local DWORD g_messagePos = 0;

void Dispatch(const MSG& msg);

// Hands the queued messages to their windows whenever the event loop runs and nobody pumps.
void Drain() {
  Queue& q = TheQueue();
  for (;;) {
    MSG msg;
    {
      std::lock_guard lock(q.mutex);
      // Reset before the early return below; otherwise a Drain that ran during a pump would leave
      // the flag set and no later post could schedule another.
      q.scheduled = false;
      if (q.pumpDepth > 0) return;
      // A posted WM_QUIT is left in the queue for a pump call to find, as no window handles it.
      auto it = std::find_if(q.messages.begin(), q.messages.end(), [](const MSG& m) { return m.message != WM_QUIT; });
      if (it == q.messages.end()) return;
      msg = *it;
      q.messages.erase(it);
    }
    // Runs without the lock, because the handler may post, peek or set timers, all of which lock
    // the same non-recursive mutex. The queue is searched afresh each round for the same reason.
    Dispatch(msg);
  }
}

void Schedule() {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    if (q.scheduled) return;
    q.scheduled = true;
  }
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // A queued call, even from the UI thread, so a post returns before its message is handled. It
    // also wakes a GetMessageA that is waiting for events.
    QMetaObject::invokeMethod(app, [] { Drain(); }, Qt::QueuedConnection);
  } else {
    std::lock_guard lock(q.mutex);
    // No application exists to run the call, so the flag is taken back and a later Schedule can
    // try again.
    q.scheduled = false;
  }
}

void Post(const MSG& msg) {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    q.messages.push_back(msg);
  }
  // Schedule takes the lock itself, so it must be called after the block above has released it.
  Schedule();
}

void Dispatch(const MSG& msg) {
  g_messageTime = msg.time;
  g_messagePos = static_cast<DWORD>(MAKELONG(static_cast<WORD>(msg.pt.x), static_cast<WORD>(msg.pt.y)));
  // Comes before the window checks because a timer procedure may belong to a timer without a
  // window.
  if (msg.message == WM_TIMER && msg.lParam) {
    reinterpret_cast<TIMERPROC>(msg.lParam)(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
    return;
  }
  // The window may have been destroyed after the message was posted; the message is then dropped.
  if (msg.hwnd && !Find(msg.hwnd)) return;
  if (!msg.hwnd) return;  // thread messages have nobody to go to outside a pump
  SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
  // -1 selects only messages without a window. A null `hwnd` accepts all, and any other accepts
  // that window and its children.
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
    return false;
  }
  // Two zeros mean no filter; otherwise both ends of the range are included.
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// Copies out the oldest message that fits the filter, and takes it from the queue only when
// `remove` is set.
bool TakeMessage(LPMSG out, HWND hwnd, UINT first, UINT last, bool remove) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (Matches(*it, hwnd, first, last)) {
      *out = *it;
      if (remove) q.messages.erase(it);
      return true;
    }
  }
  // Reached only when no queued message fits, so WM_QUIT is held back until then. Removing it
  // clears the flag, so one PostQuitMessage ends one loop.
  if (q.quit && (first == 0 || (WM_QUIT >= first && WM_QUIT <= last))) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {}};
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

// --- Timers ---

struct TimerKey {
  HWND hwnd;
  UINT_PTR id;
  bool operator<(const TimerKey& o) const { return hwnd != o.hwnd ? hwnd < o.hwnd : id < o.id; }
};

// `timer` is an owning raw pointer: KillTimer and KillWindowTimers delete it before they erase the
// record.
struct TimerRecord {
  QTimer* timer = nullptr;
  TIMERPROC proc = nullptr;
};

std::map<TimerKey, TimerRecord>& Timers() {
  static auto* timers = new std::map<TimerKey, TimerRecord>;
  return *timers;
}

UINT_PTR g_nextThreadTimer = 0x7FF0;

// Locks the queue, so it must not be called with the mutex held.
bool TimerPending(HWND hwnd, UINT_PTR id) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  for (const MSG& m : q.messages) {
    if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id) return true;
  }
  return false;
}

}  // namespace

// Runs the Qt events that are ready while queued messages stay put: with `pumpDepth` raised, Drain
// returns at once. It is a count, not a flag, because pumps can nest.
void DeliverEventsKeepingMessages() {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    ++q.pumpDepth;
  }
  // Let Qt deliver input and timers; input goes straight to the windows, timers land in the queue.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  {
    std::lock_guard lock(q.mutex);
    --q.pumpDepth;
  }
}

// WM_TIMER messages already queued are not touched here; RemovePostedMessages takes those out.
void KillWindowTimers(HWND hwnd) {
  auto& timers = Timers();
  for (auto it = timers.begin(); it != timers.end();) {
    if (it->first.hwnd == hwnd) {
      delete it->second.timer;
      it = timers.erase(it);
    } else {
      ++it;
    }
  }
}

void RemovePostedMessages(HWND hwnd) {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  std::erase_if(q.messages, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

}  // namespace lumen::ui::detail

using namespace lumen::ui::detail;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Window procedures run on the UI thread, so another thread hands the call over and blocks until
  // it is done. That is why capturing locals by reference works. The caller must not hold a lock
  // that the UI thread needs, or both will hang.
  if (!OnUiThread()) {
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        qApp, [&] { result = SendMessageA(hwnd, message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
  }
  Window* w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallWindowProcA(w->proc, hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the UI thread checks the window up front. A message posted from elsewhere to a window
  // that does not exist is queued and dropped at dispatch.
  if (hwnd && OnUiThread() && !Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  EnsureApplication();
  MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&msg.pt);
  Post(msg);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
  // The thread id is ignored: the message joins the one queue without a window, so only a pump
  // call can receive it.
  return PostMessageA(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  Queue& q = TheQueue();
  {
    std::lock_guard lock(q.mutex);
    q.quit = true;
    q.quitCode = exitCode;
  }
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  EnsureApplication();
  Queue& q = TheQueue();
  if (TakeMessage(msg, hwnd, first, last, remove & PM_REMOVE)) return TRUE;
  // Tried only when nothing fitted, since Qt events may queue something new.
  if (!(remove & PM_NOYIELD)) DeliverEventsKeepingMessages();
  BOOL found = TakeMessage(msg, hwnd, first, last, remove & PM_REMOVE) ? TRUE : FALSE;
  bool more;
  {
    std::lock_guard lock(q.mutex);
    more = !q.messages.empty();
  }
  // Drain calls that ran during the pump did nothing, so what is left needs a new one in case the
  // caller stops pumping.
  if (more) Schedule();
  return found;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  // -1 is the Win32 error result. It counts as true, so a loop that tests only for nonzero does
  // not end on it.
  if (!msg) return -1;
  EnsureApplication();
  Queue& q = TheQueue();
  for (;;) {
    if (TakeMessage(msg, hwnd, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    {
      std::lock_guard lock(q.mutex);
      // Raised only around the wait, so that a Drain run by Qt does not dispatch the message this
      // call is meant to return.
      ++q.pumpDepth;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    {
      std::lock_guard lock(q.mutex);
      --q.pumpDepth;
    }
  }
}

BOOL TranslateMessage(const MSG* msg) {
  // Characters are made from the key events themselves; a key message counts as translated.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  g_messageTime = msg->time;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd || !Find(msg->hwnd)) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return g_messageTime; }
DWORD GetMessagePos() { return g_messagePos; }

UINT RegisterWindowMessageA(LPCSTR name) {
  static std::mutex m;
  static std::map<std::string, UINT> names;
  if (!name || !name[0]) return 0;
  std::lock_guard lock(m);
  auto [it, added] = names.emplace(name, 0);
  // The new name is already counted in size(), so the first gets 0xC000 and the second 0xC001.
  // Asking for a known name gives its earlier number again.
  if (added) it->second = static_cast<UINT>(0xC000 + names.size() - 1);
  return it->second;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  EnsureApplication();
  if (hwnd && !Find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!hwnd) {
    // Without a window the passed id is ignored and a fresh one is made, the first being 0x7FF1.
    // Zero is skipped because it means failure.
    id = ++g_nextThreadTimer;
    if (!id) id = ++g_nextThreadTimer;
  }
  // The system keeps the period between 10 ms and about 24.8 days.
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  TimerKey key{hwnd, id};
  auto& timers = Timers();
  TimerRecord& rec = timers[key];
  // Setting an existing timer again keeps its QTimer and only replaces the procedure and the
  // period.
  if (!rec.timer) {
    rec.timer = new QTimer;
    QObject::connect(rec.timer, &QTimer::timeout, [key] {
      // Looked up at each tick, so a procedure replaced by a later SetTimer is the one that gets
      // queued.
      auto it = Timers().find(key);
      if (it == Timers().end()) return;
      // One WM_TIMER waits in the queue at a time, however long the handler takes.
      if (TimerPending(key.hwnd, key.id)) return;
      MSG msg{key.hwnd, WM_TIMER, key.id, reinterpret_cast<LPARAM>(it->second.proc), GetTickCount(), {}};
      GetCursorPos(&msg.pt);
      // The tick only queues a message, so a handler that calls KillTimer does not delete the
      // QTimer from within its own signal.
      Post(msg);
    });
  }
  rec.proc = proc;
  rec.timer->start(static_cast<int>(elapse));
  // Zero would read as failure, so a window timer with id 0 returns 1, though it is stored,
  // reported and killed as 0.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = Timers();
  auto it = timers.find(TimerKey{hwnd, id});
  if (it == timers.end()) return FALSE;
  delete it->second.timer;
  timers.erase(it);
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  // A tick may already be queued; removing it keeps the handler from being called after the timer
  // was killed.
  std::erase_if(q.messages, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; });
  return TRUE;
}
