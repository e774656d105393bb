// Plot settings: the process-wide record, its defaults, and the "PLOT" lines that carry it, read word
// by word (what a line does not take stays for the next read) and written in a fixed order. Reals are
// in the "C" form whatever the locale. The per-device option lines are in plot_options.cpp.
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

#include "oxu_plot_settings.h"
#include "settings_words.h"

namespace {
using oxu_settings::read_integer;
using oxu_settings::read_real;
using oxu_settings::read_word;
using oxu_settings::real_text;
using oxu_settings::rest_of_line;

PlotSettings settings;

struct PageSize {
  int32_t name, description;
  double width, height;
  int32_t metric;
};
constexpr PageSize kPageSizes[20] = {
    {40527, 40018, 8.5, 11, 0},         {40528, 40019, 8.5, 14, 0},        {40529, 40020, 11, 17, 0},
    {40532, 40021, 23.386, 33.11, 1},   {40533, 40022, 16.535, 23.386, 1}, {40534, 40023, 11.693, 16.535, 1},
    {40535, 40024, 8.268, 11.693, 1},   {40536, 40025, 5.827, 8.268, 1},   {40537, 40026, 4.134, 5.827, 1},
    {40538, 40027, 6.929, 9.843, 1},    {40539, 40028, 8.5, 11, 0},        {40531, 40029, 11, 17, 0},
    {40530, 40030, 17, 22, 0},          {40540, 40031, 22, 34, 0},         {40541, 40032, 34, 44, 0},
    {40542, 40033, 28, 40, 0},          {40543, 40034, 11, 90, 0},         {40544, 40035, 28, 43, 0},
    {40545, 40036, 34, 76, 0},          {41748, 40037, 40, 43, 0}};
const char* const kColorModes[] = {"FULL COLOR", "WHITE->BLACK", "BLACK->WHITE", "ALL BLACK", "ALL WHITE", "NEGATIVE"};
const char* const kData[] = {"ALL PICTURES", "SELECTED PICTURES", "CURRENT PICTURE", "CURRENT DISPLAY"};
const char* const kImage[] = {"FIT", "SCALE", "WIDTH", "HEIGHT"};

int32_t index_of(const std::string& word, const char* const* names, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (word == names[i]) return i;
  return -1;
}

// The ORed bits of the "+"-joined tokens of `word` that name entries of `names` (bit i for entry i).
int32_t token_bits(const std::string& word, const char* const* names, int32_t count) {
  int32_t bits = 0;
  size_t at = 0;
  while (at <= word.size()) {
    size_t end = word.find('+', at);
    if (end == std::string::npos) end = word.size();
    int32_t i = index_of(word.substr(at, end - at), names, count);
    if (i >= 0) bits |= 1 << i;
    at = end + 1;
  }
  return bits;
}

std::string joined_bits(int32_t bits, const char* const* names, int32_t count) {
  std::string text;
  for (int32_t i = 0; i < count; ++i)
    if (bits & (1 << i)) text += std::string("+") + names[i];
  return text;
}

void copy_text(char (&target)[256], const std::string& text) {
  size_t n = text.size() < sizeof target - 1 ? text.size() : sizeof target - 1;
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

void set_choice(FILE* in, const char* first, const char* second, int32_t* field) {
  std::string word = read_word(in);
  if (word == first) *field = 0;
  if (word == second) *field = 1;
}

void read_image(FILE* in) {
  int32_t mode = index_of(read_word(in), kImage, 4);
  double value;
  if (mode == 0) settings.image_mode = 0;
  if (mode > 0 && read_real(in, &value)) settings.image_mode = mode, settings.image_value = value;
}

void read_page(FILE* in) {
  std::string word = read_word(in);
  if (word == "LAYOUT") {
    int32_t across, down;
    if (!read_integer(in, &across)) return;
    read_word(in);  // "BY"
    if (!read_integer(in, &down)) return;
    settings.layout_across = across, settings.layout_down = down;
    return;
  }
  if (word != "SIZE") return;
  std::string name = rest_of_line(in, 255);
  if (name == "FIT") settings.page_size = 0;
  if (name == "CUSTOM") settings.page_size = 1;
  for (int32_t i = 0; i < 20 && name != "FIT" && name != "CUSTOM"; ++i) {
    const char* text = oxu_message_text(kPageSizes[i].name);
    if (text != nullptr && *text != '\0' && name == text) settings.page_size = i + 2;
  }
}

void read_custom(FILE* in) {
  if (read_word(in) != "PAGE" || read_word(in) != "SIZE") return;
  double w, h;
  if (!read_real(in, &w)) return;
  read_word(in);  // "BY"
  if (!read_real(in, &h)) return;
  std::string unit = read_word(in);
  int32_t index = 0;
  if (oxu_unit_index(unit.c_str(), &index) != 0 || index < 0) index = 0;
  double factor = oxu_unit_factor(index);
  if (factor == 0) factor = 1;
  settings.custom_width = w / factor, settings.custom_height = h / factor, settings.custom_unit = index;
}

void read_old_size(FILE* in, double* value, int32_t* given) {
  double v;
  if (read_real(in, &v)) {
    *value = v, *given = 1;
    return;
  }
  if (read_word(in) == "FIT") *given = 0;
}

void read_copies(FILE* in) {
  int32_t n;
  if (!read_integer(in, &n)) return;
  settings.copies = n;
  std::string word = read_word(in);
  settings.collated = word == "COLLATED" ? 1 : 0;
  // Another word is put back for the next read (the C library takes back more than one character).
  if (word != "COLLATED")
    for (size_t i = word.size(); i > 0; --i) std::ungetc(static_cast<unsigned char>(word[i - 1]), in);
}

void before_read_hook(HookList*, void*, void*) { oxu_plot_before_config_read(); }
void after_read_hook(HookList*, void*, void*) { oxu_plot_after_config_read(); }
void exit_hook(HookList*, void*, void*) { oxu_plot_exit(); }

// Each hook stands once in its list however often start-up runs.
void add_hook_once(const char* name, OxuHook hook) {
  HookList* list = nullptr;
  if (oxu_hook_find_or_create(name, &list) != 0 || list == nullptr) return;
  oxu_hook_remove(list, hook, nullptr);
  oxu_hook_add(list, hook, nullptr);
}
}  // namespace

PlotSettings& oxu_plot_settings() { return settings; }

int32_t oxu_plot_init() {
  settings = PlotSettings{};
  settings.format = nullptr;
  for (int32_t* field : {&settings.destination, &settings.copies, &settings.collated, &settings.orientation,
                         &settings.data, &settings.image_mode, &settings.page_size, &settings.custom_unit,
                         &settings.layout_across, &settings.layout_down, &settings.color, &settings.text,
                         &settings.linewidth, &settings.type, &settings.version})
    *field = -1;
  for (double* field : {&settings.image_value, &settings.custom_width, &settings.custom_height, &settings.margin,
                        &settings.old_width, &settings.old_length})
    *field = -1.0;
  oxu_stub_zero("PLOT", oxu_plot_read, oxu_plot_write);  // the settings-file service takes nothing here
  add_hook_once("Before Config Read", before_read_hook);
  add_hook_once("After Config Read", after_read_hook);
  add_hook_once("During Exit", exit_hook);
  return 0;
}

const GraphicsOutputRecord* oxu_plot_find_format(const char* name, const GraphicsOutputRecord* fallback) {
  int32_t count = 0;
  const GraphicsOutputRecord* const* classes = nullptr;
  oxu_device_classes_get(&count, &classes);
  for (int32_t i = 0; i < count; ++i) {
    const GraphicsOutputRecord* c = classes[i];
    if (c->description != nullptr && oxu_strcasecmp(c->description, name) == 0 && c->open != nullptr && c->open() != 0)
      return c;
  }
  return fallback;
}

int32_t oxu_plot_before_config_read() {
  settings.old_width_given = 0, settings.old_length_given = 0;
  oxu_plot_forget_touched_lists();
  return 0;
}

int32_t oxu_plot_after_config_read() {
  oxu_plot_forget_touched_lists();
  if (settings.version >= 4) return 0;
  const bool width = settings.old_width_given != 0, length = settings.old_length_given != 0;
  if (!width && !length) settings.page_size = 0, settings.image_mode = 1, settings.image_value = 1.0;
  if (width && length) {
    settings.page_size = 1, settings.custom_width = settings.old_width, settings.custom_height = settings.old_length;
    settings.custom_unit = 0, settings.image_mode = 0;
  }
  if (width && !length) settings.page_size = 0, settings.image_mode = 2, settings.image_value = settings.old_width - settings.margin;
  if (!width && length)
    settings.page_size = 0, settings.image_mode = 3, settings.image_value = settings.old_length - settings.margin;
  return 0;
}

int32_t oxu_plot_read(const char*, FILE* in, int32_t version) {
  settings.version = version;
  const std::string word = read_word(in);
  if (word == "FORMAT") {
    settings.format = oxu_plot_find_format(rest_of_line(in, 255).c_str(), settings.format);
  } else if (word == "DESTINATION") {
    const char* const names[] = {"FILE", "QUEUE"};
    int32_t bits = token_bits(read_word(in, 255), names, 2);
    if (bits == 0) return 1;
    settings.destination = bits;
  } else if (word == "QUEUE") {
    if (version >= 4 && read_word(in) != "NAME") return 1;
    copy_text(settings.queue_name, read_word(in, 255));
  } else if (word == "COPIES") {
    read_copies(in);
  } else if (word == "RANGE") {
    copy_text(settings.range, rest_of_line(in, 255));
  } else if (word == "ORIENTATION") {
    set_choice(in, "PORTRAIT", "LANDSCAPE", &settings.orientation);
  } else if (word == "DATA") {
    std::string first = read_word(in);
    int32_t i = index_of(first + " " + read_word(in), kData, 4);
    if (i >= 0) settings.data = i;
  } else if (word == "IMAGE") {
    read_image(in);
  } else if (word == "PAGE") {
    read_page(in);
  } else if (word == "CUSTOM") {
    read_custom(in);
  } else if (word == "MARGIN") {
    read_real(in, &settings.margin);
  } else if (word == "WIDTH") {
    read_old_size(in, &settings.old_width, &settings.old_width_given);
  } else if (word == "LENGTH") {
    read_old_size(in, &settings.old_length, &settings.old_length_given);
  } else if (word == "COLOR") {
    int32_t i = index_of(rest_of_line(in, 255), kColorModes, 6);
    if (i >= 0) settings.color = i;
  } else if (word == "TEXT") {
    const char* const names[] = {"TEXT", "STROKE", "BOX"};
    settings.text = token_bits(read_word(in, 255), names, 3);
  } else if (word == "LINEWIDTH") {
    set_choice(in, "IGNORE", "NORMAL", &settings.linewidth);
  } else if (word == "TYPE") {
    set_choice(in, "WIREFRAME", "PHL", &settings.type);
  } else {
    // A device option line: its first word is read already, and was cut when no blank follows it.
    const int next = std::getc(in);
    if (next != EOF) std::ungetc(next, in);
    const bool cut = next != EOF && !std::isspace(next);
    return oxu_plot_read_option(word + (cut ? "" : " ") + rest_of_line(in, 999 - word.size()), version);
  }
  return 0;
}

int32_t oxu_plot_write(FILE* out) {
  const PlotSettings& p = settings;
  const char* const destinations[] = {"FILE", "QUEUE"};
  const char* const texts[] = {"TEXT", "STROKE", "BOX"};
  if (p.format != nullptr && p.format->description != nullptr) std::fprintf(out, "PLOT FORMAT %s\n", p.format->description);
  std::fprintf(out, "PLOT DESTINATION %s\n", joined_bits(p.destination < 0 ? 0 : p.destination, destinations, 2).c_str());
  if (p.queue_name[0] != '\0') std::fprintf(out, "PLOT QUEUE NAME %s\n", p.queue_name);
  std::fprintf(out, p.collated != 0 && p.collated != -1 ? "PLOT COPIES %d COLLATED\n" : "PLOT COPIES %d\n", p.copies);
  if (p.range[0] != '\0') std::fprintf(out, "PLOT RANGE %s\n", p.range);
  std::fprintf(out, "PLOT ORIENTATION %s\n", p.orientation == 0 ? "PORTRAIT" : "LANDSCAPE");
  std::fprintf(out, "PLOT DATA %s\n", kData[p.data >= 0 && p.data <= 2 ? p.data : 3]);
  if (p.image_mode >= 1 && p.image_mode <= 3)
    std::fprintf(out, "PLOT IMAGE %s %s\n", kImage[p.image_mode], real_text(p.image_value).c_str());
  else
    std::fprintf(out, "PLOT IMAGE FIT\n");
  if (p.page_size == 0 || p.page_size == 1)
    std::fprintf(out, "PLOT PAGE SIZE %s\n", p.page_size == 0 ? "FIT" : "CUSTOM");
  else
    std::fprintf(out, "PLOT PAGE SIZE %s\n",
                 p.page_size >= 2 && p.page_size < 22 ? oxu_message_text(kPageSizes[p.page_size - 2].name) : "");
  const int32_t unit = p.custom_unit < 0 ? 0 : p.custom_unit;
  const char* unit_name = oxu_unit_name(unit);
  std::fprintf(out, "PLOT CUSTOM PAGE SIZE %s BY %s %s\n", real_text(p.custom_width * oxu_unit_factor(unit)).c_str(),
               real_text(p.custom_height * oxu_unit_factor(unit)).c_str(), unit_name != nullptr ? unit_name : "");
  std::fprintf(out, "PLOT PAGE LAYOUT %d BY %d\n", p.layout_across, p.layout_down);
  std::fprintf(out, "PLOT MARGIN %s\n", real_text(p.margin).c_str());
  std::fprintf(out, "PLOT COLOR %s\n", kColorModes[p.color >= 0 && p.color <= 5 ? p.color : 0]);
  std::fprintf(out, "PLOT TEXT %s\n", joined_bits(p.text < 0 ? 0 : p.text, texts, 3).c_str());
  std::fprintf(out, "PLOT LINEWIDTH %s\n", p.linewidth == 0 ? "IGNORE" : "NORMAL");
  std::fprintf(out, "PLOT TYPE %s\n", p.type == 0 ? "WIREFRAME" : "PHL");
  oxu_plot_write_options(out);
  return 0;
}

void oxu_plot_apply_defaults() {
  PlotSettings& p = settings;
  if (p.format == nullptr) {
    int32_t count = 0;
    const GraphicsOutputRecord* const* classes = nullptr;
    oxu_device_classes_get(&count, &classes);
    if (count > 0) p.format = classes[0];
  }
  auto fill = [](int32_t& field, int32_t value) { field = field == -1 ? value : field; };
  auto fill_real = [](double& field, double value) { field = field == -1.0 ? value : field; };
  fill(p.copies, 1), fill(p.collated, 0), fill(p.data, 2), fill(p.image_mode, 0), fill(p.page_size, 2);
  fill_real(p.custom_width, 8.5), fill_real(p.custom_height, 11.0), fill(p.custom_unit, 0);
  if (p.layout_across < 1) p.layout_across = 1;
  if (p.layout_down < 1) p.layout_down = 1;
  fill_real(p.margin, 0.25), fill(p.orientation, 0), fill(p.color, 0), fill(p.text, 1), fill(p.linewidth, 1);
  fill(p.destination, 1), fill(p.type, 0);
}
