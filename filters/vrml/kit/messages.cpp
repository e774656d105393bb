// The kit's start-up values and abort flag, the message channel (numbered messages with severity bits,
// delivered to sinks through prefixes) and the named hook lists.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/debug_output.h"
#include "oxu_kit_private.h"
#include "oxu_messages_private.h"

// ---- Start-up values --------------------------------------------------------------------------------
namespace {
std::string temp_folder;
int32_t abort_flag = 0;
}  // namespace

int32_t oxu_kit_init() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') {
    temp_folder = tmp;
  } else {
    char* here = getcwd(nullptr, 0);
    temp_folder = here != nullptr ? here : ".";
    std::free(here);
  }
  return OXU_OK;
}
const char* oxu_temp_folder() {
  if (temp_folder.empty()) oxu_kit_init();
  return temp_folder.c_str();
}
int32_t oxu_abort_set(int32_t value) { return abort_flag = value; }
void oxu_clear_abort() { abort_flag = 0; }
int32_t oxu_abort_get() { return abort_flag; }

// ---- Sinks and prefixes ---------------------------------------------------------------------------------
struct OxuSink {
  OxuSinkPrint print;
  OxuSinkFlush flush;
  OxuSinkControl control;
  void* user_data;
  uint32_t mask;
  OxuSink* next;
};

namespace {
struct Prefix {
  uint32_t mask;
  char* text;
  Prefix* next;
};

OxuSink* sinks = nullptr;
Prefix* prefixes = nullptr;
uint32_t listened = 0;  // the OR of all sinks' masks

// The standard sinks speak to the process's debug output, never into a host's own standard streams.
void write_debug_output(FILE*, const char* text) { OutputDebugStringA(text); }
OxuStandardWriter standard_writer = write_debug_output;

void recompute_listened() {
  listened = 0;
  for (OxuSink* s = sinks; s != nullptr; s = s->next) listened |= s->mask;
}

void silent_print(int32_t, const char*, void*) {}
void silent_flush(int32_t, void*) {}
void silent_control(int32_t, int32_t, int32_t, int32_t, void*) {}

bool is_standard(const OxuSink* s) {
  return (s->print == oxu_standard_print && s->flush == oxu_standard_flush && s->control == oxu_standard_control) ||
         (s->user_data == nullptr && s->print == silent_print);
}

void free_prefixes() {
  while (prefixes != nullptr) {
    Prefix* next = prefixes->next;
    std::free(prefixes->text);
    std::free(prefixes);
    prefixes = next;
  }
}

void free_sinks() {
  while (sinks != nullptr) {
    OxuSink* next = sinks->next;
    std::free(sinks);
    sinks = next;
  }
  listened = 0;
}

HookList* exit_hooks = nullptr;

void shutdown_hook(HookList*, void*, void*) { oxu_messages_shutdown(); }
}  // namespace

void oxu_set_standard_writer(OxuStandardWriter writer) { standard_writer = writer ? writer : write_debug_output; }

void oxu_standard_print(int32_t, const char* text, void* stream) { standard_writer(static_cast<FILE*>(stream), text); }
void oxu_standard_flush(int32_t, void* stream) { std::fflush(static_cast<FILE*>(stream)); }

void oxu_standard_control(int32_t, int32_t row, int32_t column, int32_t flags, void* stream) {
  auto* file = static_cast<FILE*>(stream);
  if (file == nullptr || isatty(fileno(file)) == 0) return;  // escapes only ever reach a terminal
  std::string seq;
  if (flags & 4) seq += "\033[0;0H\033[0J";
  if (row >= 0) seq += "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  if (flags & 8) seq += "\033[0J";
  if (flags & 16) seq += "\033[2K";
  else if (flags & 32) seq += "\033[0K";
  if (flags & 1) seq += "\033[0m";
  if (flags & 2) seq += "\033[7m";
  std::fputs(seq.c_str(), file);
}

int32_t oxu_sink_add(OxuSinkPrint print, OxuSinkControl control, OxuSinkFlush flush, void* user_data, OxuSink** sink) {
  auto* s = static_cast<OxuSink*>(oxu_calloc(1, sizeof(OxuSink)));
  if (sink != nullptr) *sink = s;
  if (s == nullptr) return OXU_E_MEMORY;
  *s = OxuSink{print, flush, control, user_data, 0, sinks};
  sinks = s;
  return OXU_OK;
}

void oxu_sink_remove(OxuSink* sink) {
  for (OxuSink** p = &sinks; *p != nullptr; p = &(*p)->next) {
    if (*p == sink) {
      *p = sink->next;
      std::free(sink);
      break;
    }
  }
  recompute_listened();
}

void oxu_sink_mask(OxuSink* sink, uint32_t clear_bits, uint32_t set_bits) {
  sink->mask = (sink->mask & ~clear_bits) | set_bits;
  recompute_listened();
}
void oxu_sink_get_mask(const OxuSink* sink, uint32_t* mask) { *mask = sink->mask; }

int32_t oxu_stream_mask(FILE* stream, uint32_t clear_bits, uint32_t set_bits) {
  for (OxuSink* s = sinks; s != nullptr; s = s->next) {
    if (s->user_data == stream && is_standard(s)) {
      oxu_sink_mask(s, clear_bits, set_bits);
      if (s->mask == 0) oxu_sink_remove(s);
      return OXU_OK;
    }
  }
  if (set_bits == 0) return OXU_OK;
  OxuSink* s = nullptr;
  int32_t rc = stream != nullptr ? oxu_sink_add(oxu_standard_print, oxu_standard_control, oxu_standard_flush, stream, &s)
                                 : oxu_sink_add(silent_print, silent_control, silent_flush, nullptr, &s);
  if (rc != OXU_OK) return rc;
  oxu_sink_mask(s, 0, set_bits);
  return OXU_OK;
}

int32_t oxu_messages_enabled(uint32_t mask) { return (listened & mask) != 0 ? 1 : 0; }

int32_t oxu_prefix_set(uint32_t mask, const char* text) {
  for (Prefix** p = &prefixes; *p != nullptr;) {
    (*p)->mask &= ~mask;
    if ((*p)->mask == 0) {
      Prefix* gone = *p;
      *p = gone->next;
      std::free(gone->text);
      std::free(gone);
    } else {
      p = &(*p)->next;
    }
  }
  if (text == nullptr) return OXU_OK;
  auto* prefix = static_cast<Prefix*>(oxu_malloc(sizeof(Prefix)));
  char* copy = oxu_strdup(text);
  if (prefix == nullptr || copy == nullptr) {
    std::free(prefix);
    std::free(copy);
    return OXU_E_MEMORY;
  }
  *prefix = Prefix{mask, copy, prefixes};
  prefixes = prefix;
  return OXU_OK;
}

namespace {
const Prefix* prefix_for(uint32_t severity) {
  for (const Prefix* p = prefixes; p != nullptr; p = p->next)
    if ((p->mask & severity) != 0) return p;
  return nullptr;
}
}  // namespace

size_t oxu_prefix_length(uint32_t mask) {
  const Prefix* p = prefix_for(mask);
  return p != nullptr ? std::strlen(p->text) : 0;
}

int32_t oxu_message_printf(uint32_t severity, const char* format, ...) {
  if ((listened & severity) == 0) return OXU_OK;
  std::string text;
  while (*format == '\n') text += *format++;
  if ((severity & 8192) == 0) {
    if (const Prefix* p = prefix_for(severity)) {
      if ((severity & 98304) != 0) {
        for (const char* c = p->text; *c != '\0'; ++c)
          if (static_cast<unsigned char>(*c) >= 32) text += ' ';
      } else {
        text += p->text;
      }
    }
  }
  char body[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(body, sizeof body, format, arguments);
  va_end(arguments);
  text += body;
  for (OxuSink* s = sinks; s != nullptr; s = s->next)
    if ((s->mask & severity) != 0 && s->print != nullptr) s->print(static_cast<int32_t>(severity), text.c_str(), s->user_data);
  return OXU_OK;
}

void oxu_message_flush(uint32_t severity) {
  for (OxuSink* s = sinks; s != nullptr; s = s->next)
    if ((s->mask & severity) != 0 && s->flush != nullptr) s->flush(static_cast<int32_t>(severity), s->user_data);
}

void oxu_message_control(uint32_t severity, int32_t row, int32_t column, int32_t flags) {
  for (OxuSink* s = sinks; s != nullptr; s = s->next)
    if ((s->mask & severity) != 0 && s->control != nullptr)
      s->control(static_cast<int32_t>(severity), row, column, flags, s->user_data);
}

int32_t oxu_messages_init() {
  static const uint32_t kDefaultPrefixes[] = {1024, 512, 256, 128, 32, 64, 16, 131072, 262144, 524288};
  free_prefixes();
  for (uint32_t severity : kDefaultPrefixes) {
    oxu_stub_zero();  // where the prefix text would be fetched
    int32_t rc = oxu_prefix_set(severity, oxu_message_text(0));
    if (rc != OXU_OK) return rc;
  }
  free_sinks();
  int32_t rc = oxu_stream_mask(stdout, 0, 0xFFF0187Fu);
  if (rc == OXU_OK) rc = oxu_stream_mask(stderr, 0, 0x000E0780u);
  if (rc == OXU_OK && exit_hooks == nullptr) {
    rc = oxu_hook_find_or_create("During Exit", &exit_hooks);
    if (rc == OXU_OK) rc = oxu_hook_add(exit_hooks, shutdown_hook, nullptr);
  }
  return rc;
}

void oxu_messages_shutdown() {
  free_sinks();
  free_prefixes();
  if (exit_hooks != nullptr) {
    HookList* list = exit_hooks;
    exit_hooks = nullptr;
    oxu_hook_release(list);
  }
}

// ---- Hook lists --------------------------------------------------------------------------------------------
struct HookList {
  char* name;
  int32_t capacity;
  int32_t count;
  struct Entry {
    OxuHook callback;
    void* user_data;
  }* entries;
  int32_t ref_count;
  HookList* next;
};

namespace {
HookList* hook_lists = nullptr;

void free_hook_list(HookList* list) {
  std::free(list->entries);
  std::free(list->name);
  std::free(list);
}
}  // namespace

int32_t oxu_hook_find_or_create(const char* name, HookList** list) {
  for (HookList* l = hook_lists; l != nullptr; l = l->next) {
    if (std::strcmp(l->name, name) == 0) {
      ++l->ref_count;
      *list = l;
      return OXU_OK;
    }
  }
  auto* l = static_cast<HookList*>(oxu_calloc(1, sizeof(HookList)));
  char* copy = oxu_strdup(name);
  if (l == nullptr || copy == nullptr) {
    std::free(l);
    std::free(copy);
    *list = nullptr;
    return OXU_E_MEMORY;
  }
  l->name = copy;
  l->ref_count = 1;
  l->next = hook_lists;
  hook_lists = l;
  *list = l;
  return OXU_OK;
}

int32_t oxu_hook_add(HookList* list, OxuHook callback, void* user_data) {
  if (list->count >= list->capacity) {
    void* grown = oxu_realloc(list->entries, sizeof(HookList::Entry) * static_cast<size_t>(list->capacity + 5));
    if (grown == nullptr) return OXU_E_MEMORY;
    list->entries = static_cast<HookList::Entry*>(grown);
    list->capacity += 5;
  }
  list->entries[list->count++] = {callback, user_data};
  return OXU_OK;
}

int32_t oxu_hook_remove(HookList* list, OxuHook callback, void* user_data) {
  int32_t kept = 0;
  for (int32_t i = 0; i < list->count; ++i)
    if (list->entries[i].callback != callback || list->entries[i].user_data != user_data)
      list->entries[kept++] = list->entries[i];
  bool removed = kept != list->count;
  list->count = kept;
  return removed ? OXU_OK : OXU_E_NOT_FOUND;
}

void oxu_hook_clear(HookList* list) { list->count = 0; }
int32_t oxu_hook_count(const HookList* list) { return list->count; }

void oxu_hook_release(HookList* list) {
  if (--list->ref_count > 0) return;
  for (HookList** p = &hook_lists; *p != nullptr; p = &(*p)->next) {
    if (*p == list) {
      *p = list->next;
      break;
    }
  }
  free_hook_list(list);
}

void oxu_hooks_free_all() {
  while (hook_lists != nullptr) {
    HookList* next = hook_lists->next;
    free_hook_list(hook_lists);
    hook_lists = next;
  }
  exit_hooks = nullptr;
}

int32_t oxu_hook_call(HookList* list, void* argument) { return oxu_hook_call_while(list, argument, nullptr); }

int32_t oxu_hook_call_while(HookList* list, void* argument, OxuHookPredicate predicate) {
  for (int32_t i = 0; i < list->count; ++i) {
    if (predicate != nullptr && predicate(list, argument) == 0) break;
    list->entries[i].callback(list, list->entries[i].user_data, argument);
  }
  return OXU_OK;
}
