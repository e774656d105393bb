// The kit's plot settings and their "PLOT" lines in the settings file. Process-wide, unguarded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/oxu_kit.h"

struct PlotSettings {
  const GraphicsOutputRecord* format;  // null: unset
  int32_t destination;                 // bits: 1 FILE, 2 QUEUE
  char queue_name[256], range[256];
  int32_t copies, collated;
  int32_t orientation;  // 0 PORTRAIT, 1 LANDSCAPE
  int32_t data;         // 0 ALL PICTURES, 1 SELECTED PICTURES, 2 CURRENT PICTURE, 3 CURRENT DISPLAY
  int32_t image_mode;   // 0 FIT, 1 SCALE, 2 WIDTH, 3 HEIGHT
  double image_value;
  int32_t page_size;  // 0 FIT, 1 CUSTOM, n >= 2: page-size entry n - 2
  double custom_width, custom_height;
  int32_t custom_unit;
  int32_t layout_across, layout_down;
  double margin;
  int32_t color;      // colour mode 0-5
  int32_t text;       // bits: 1 TEXT, 2 STROKE, 4 BOX
  int32_t linewidth;  // 0 IGNORE, 1 NORMAL
  int32_t type;       // 0 WIREFRAME, 1 PHL
  double old_width, old_length;
  int32_t old_width_given, old_length_given;
  int32_t version;
};

PlotSettings& oxu_plot_settings();
int32_t oxu_plot_init();  // every field unset (-1, texts empty)
void oxu_plot_apply_defaults();
const GraphicsOutputRecord* oxu_plot_find_format(const char* name, const GraphicsOutputRecord* fallback);
// 0 handled, 1 not recognised; the "PLOT" keyword is read already.
int32_t oxu_plot_read(const char* keyword, FILE* in, int32_t version);
int32_t oxu_plot_write(FILE* out);
int32_t oxu_plot_before_config_read();
int32_t oxu_plot_after_config_read();  // the pre-version-4 width and length fix-up
// The exit hook: frees the value lists built from settings lines; oxu_plot_free_value_lists does the same.
int32_t oxu_plot_exit();
void oxu_plot_free_value_lists();
void oxu_plot_forget_touched_lists();  // the lists a read before version 4 has started afresh

// A value list of a device option: entries ended by one whose name_number is -1. Entries made from
// settings lines carry -255 and are owned by the kit. Their data is the name's text, or for a text
// "name@hex" an int32 byte count followed by the bytes (data_is_bytes 1).
struct ValueEntry {
  intptr_t name_number;
  char* name;
  void* data;
  intptr_t value;
  intptr_t data_is_bytes;
  intptr_t reserved[2];
};
// An int32 byte count and the bytes of the hexadecimal pairs of `text` (a last odd digit is left
// out); null on a character that is not a hexadecimal digit, or without memory.
void* oxu_hex_bytes_parse(const char* text);

// A device option in the table an output-device class answers to GraphicsOutput_file_type (called on
// the class record, no object: options[0] the table, options[1] the settings block). The table ends with
// type -1. Types: 0 text, 1 integer, 2 real, 3 and 4 a value of `values`, 5 a set of flags, bit i naming
// entry i. The field at `offset` in the block is an int32 (value number or flags), a double (real), or a
// text of `text_size` bytes. The name is the message text of `name_number`, or `name` while the message
// catalogue has none; an option without a name is neither read nor written.
struct OptionDescriptor {
  int32_t type;
  int32_t offset;
  int32_t name_number;
  const char* name;
  ValueEntry* values;  // lists built from settings lines are replaced as they grow
  intptr_t text_size;
};
// A device option line, the "PLOT" keyword read already: "description option value"; 0, or 1 when no
// device, option or value matched.
int32_t oxu_plot_read_option(const std::string& line, int32_t version);
void oxu_plot_write_options(FILE* out);

// Appends an entry for `text` (value = its position) and a new end entry; the list may move. The
// new entry, or null without memory (the list as it was).
ValueEntry* oxu_value_list_add(ValueEntry** list, const char* text);
void oxu_value_list_free(ValueEntry** list);
int32_t oxu_value_list_count(const ValueEntry* list);
// The entry as a settings line carries it: "name@hex" for byte data, else the name.
std::string oxu_value_entry_text(const ValueEntry* entry);
