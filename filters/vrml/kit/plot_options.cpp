// Device option lines of the plot settings: "PLOT <device description> <option name> <value>", for
// the options each output-device class lists in its table. Value lists built from settings lines are
// owned by the kit; in files older than version 4 the first value line for a list during one settings
// read starts the list afresh, from version 4 on CLEAR and ADD [CURRENT] build it. Entries are written
// as "name@hex" so that their data reads back the same.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "oxu_plot_settings.h"
#include "settings_words.h"

namespace {
// Lists cleared by their first value line during the settings read under way (files before version 4).
std::vector<const OptionDescriptor*> touched_lists;

struct DeviceOptions {
  const GraphicsOutputRecord* device;
  OptionDescriptor* table;
  char* block;
};

std::vector<DeviceOptions> device_options() {
  std::vector<DeviceOptions> all;
  int32_t count = 0;
  const GraphicsOutputRecord* const* classes = nullptr;
  oxu_device_classes_get(&count, &classes);
  for (int32_t i = 0; i < count; ++i) {
    if (classes[i]->file_type == nullptr || classes[i]->description == nullptr || *classes[i]->description == '\0')
      continue;
    char extension[256] = {};
    void* options[2] = {nullptr, nullptr};
    classes[i]->file_type(nullptr, 0, extension, options);
    if (options[0] != nullptr && options[1] != nullptr)
      all.push_back({classes[i], static_cast<OptionDescriptor*>(options[0]), static_cast<char*>(options[1])});
  }
  return all;
}

const char* option_name(const OptionDescriptor& option) {
  const char* text = oxu_message_text(option.name_number);
  if (text != nullptr && *text != '\0') return text;
  return option.name != nullptr ? option.name : "";
}

const char* entry_name(const ValueEntry& entry) {
  if (entry.name != nullptr) return entry.name;
  const char* text = oxu_message_text(static_cast<int32_t>(entry.name_number));
  return text != nullptr ? text : "";
}

bool built_from_settings(const OptionDescriptor& option) {
  return option.values == nullptr || option.values[0].name_number == -255;
}

int32_t& int_field(char* block, const OptionDescriptor& option) {
  return *reinterpret_cast<int32_t*>(block + option.offset);
}

std::string skip_blanks(const std::string& text, size_t from) {
  while (from < text.size() && std::isblank(static_cast<unsigned char>(text[from]))) ++from;
  return text.substr(std::min(from, text.size()));
}

bool starts_with(const std::string& text, const char* prefix, bool ignore_case) {
  const size_t n = std::strlen(prefix);
  if (n == 0 || text.size() < n) return false;
  return ignore_case ? oxu_strncasecmp(text.c_str(), prefix, n) == 0 : text.compare(0, n, prefix) == 0;
}

// A number of the value text through the settings reader, so that it is read in the "C" form.
template <typename T, typename Read>
bool read_number(const std::string& value, T* number, Read read) {
  std::string copy = value;
  if (copy.empty()) return false;
  FILE* in = fmemopen(copy.data(), copy.size(), "r");
  if (in == nullptr) return false;
  bool ok = read(in, number);
  std::fclose(in);
  return ok;
}

int32_t add_value(OptionDescriptor& option, char* block, const std::string& text, bool current) {
  ValueEntry* entry = oxu_value_list_add(&option.values, text.c_str());
  if (entry == nullptr) return 1;
  if (current) int_field(block, option) = static_cast<int32_t>(entry->value);
  return 0;
}

int32_t read_settings_list(OptionDescriptor& option, char* block, const std::string& value, int32_t version) {
  if (version < 4) {
    if (std::count(touched_lists.begin(), touched_lists.end(), &option) == 0) {
      oxu_value_list_free(&option.values);
      touched_lists.push_back(&option);
    }
    return add_value(option, block, value, true);
  }
  if (value == "CLEAR") return oxu_value_list_free(&option.values), 0;
  if (value.rfind("ADD", 0) != 0) return 1;
  std::string rest = skip_blanks(value, 3);
  const bool current = rest.rfind("CURRENT", 0) == 0;
  if (current) rest = skip_blanks(rest, 7);
  return rest.empty() ? 1 : add_value(option, block, rest, current);
}

int32_t read_flags(const OptionDescriptor& option, char* block, const std::string& value) {
  int32_t bits = 0;
  for (size_t at = 0; at <= value.size();) {
    size_t end = std::min(value.find('+', at), value.size());
    const std::string token = value.substr(at, end - at);
    for (int32_t i = 0; i < oxu_value_list_count(option.values) && i < 32; ++i)
      if (!token.empty() && oxu_strcasecmp(entry_name(option.values[i]), token.c_str()) == 0) bits |= 1 << i;
    at = end + 1;
  }
  int_field(block, option) = bits;
  return 0;
}

int32_t read_value(OptionDescriptor& option, char* block, const std::string& value, int32_t version) {
  switch (option.type) {
    case 0: {
      if (option.text_size <= 0) return 1;
      const size_t n = std::min(value.size(), static_cast<size_t>(option.text_size - 1));
      std::memcpy(block + option.offset, value.data(), n);
      block[option.offset + n] = '\0';
      return 0;
    }
    case 1:
      return read_number(value, &int_field(block, option), oxu_settings::read_integer) ? 0 : 1;
    case 2:
      return read_number(value, reinterpret_cast<double*>(block + option.offset), oxu_settings::read_real) ? 0 : 1;
    case 3:
    case 4:
      if (built_from_settings(option)) return read_settings_list(option, block, value, version);
      for (int32_t i = 0; i < oxu_value_list_count(option.values); ++i)
        if (starts_with(value, entry_name(option.values[i]), false))
          return int_field(block, option) = static_cast<int32_t>(option.values[i].value), 0;
      return 1;
    case 5:
      return read_flags(option, block, value);
    default:
      return 1;
  }
}

void write_value(FILE* out, const std::string& head, const OptionDescriptor& option, char* block) {
  const int32_t current = option.type >= 1 && option.type != 2 ? int_field(block, option) : 0;
  if (option.type == 0 && option.text_size > 0) {
    std::fprintf(out, "PLOT %s %.*s\n", head.c_str(), static_cast<int>(strnlen(block + option.offset, option.text_size)),
                 block + option.offset);
  } else if (option.type == 1) {
    std::fprintf(out, "PLOT %s %d\n", head.c_str(), current);
  } else if (option.type == 2) {
    std::fprintf(out, "PLOT %s %s\n", head.c_str(),
                 oxu_settings::real_text(*reinterpret_cast<const double*>(block + option.offset)).c_str());
  } else if ((option.type == 3 || option.type == 4) && built_from_settings(option)) {
    std::fprintf(out, "PLOT %s CLEAR\n", head.c_str());
    for (int32_t i = 0; i < oxu_value_list_count(option.values); ++i)
      std::fprintf(out, "PLOT %s ADD%s %s\n", head.c_str(), option.values[i].value == current ? " CURRENT" : "",
                   oxu_value_entry_text(&option.values[i]).c_str());
  } else if (option.type == 3 || option.type == 4) {
    for (int32_t i = 0; i < oxu_value_list_count(option.values); ++i)
      if (option.values[i].name_number > 0 && option.values[i].value == current)
        return static_cast<void>(std::fprintf(out, "PLOT %s %s\n", head.c_str(), entry_name(option.values[i])));
  } else if (option.type == 5) {
    std::string names;
    for (int32_t i = 0; i < oxu_value_list_count(option.values) && i < 32; ++i)
      if (current & (1 << i)) {
        names += names.empty() ? " " : "+";
        names += entry_name(option.values[i]);
      }
    std::fprintf(out, "PLOT %s%s\n", head.c_str(), names.c_str());
  }
}
}  // namespace

int32_t oxu_plot_read_option(const std::string& line, int32_t version) {
  const std::string text = skip_blanks(line, 0);
  for (const DeviceOptions& d : device_options()) {
    if (!starts_with(text, d.device->description, true)) continue;
    const std::string rest = skip_blanks(text, std::strlen(d.device->description));
    for (OptionDescriptor* option = d.table; option->type != -1; ++option) {
      const char* name = option_name(*option);
      if (starts_with(rest, name, false)) return read_value(*option, d.block, skip_blanks(rest, std::strlen(name)), version);
    }
    return 1;
  }
  return 1;
}

void oxu_plot_write_options(FILE* out) {
  for (const DeviceOptions& d : device_options())
    for (const OptionDescriptor* option = d.table; option->type != -1; ++option)
      if (*option_name(*option) != '\0')
        write_value(out, std::string(d.device->description).append(" ").append(option_name(*option)), *option,
                    d.block);
}

void oxu_plot_free_value_lists() {
  for (const DeviceOptions& d : device_options())
    for (OptionDescriptor* option = d.table; option->type != -1; ++option)
      if ((option->type == 3 || option->type == 4) && option->values != nullptr && option->values[0].name_number == -255)
        oxu_value_list_free(&option->values);
  touched_lists.clear();
}

int32_t oxu_plot_exit() {
  oxu_plot_free_value_lists();
  return 0;
}

void oxu_plot_forget_touched_lists() { touched_lists.clear(); }
