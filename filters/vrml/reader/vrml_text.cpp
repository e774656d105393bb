// "AsciiText" / "Text" and "FontStyle": one line per string, laid out by size, spacing and
// justification, drawn in the kit's stroke font 1. Without the kit's font file the text draws nothing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vrml_node_class.h"

namespace {
// Reads font styles and texts, and draws a text line by line as strokes. A VRML97 font style is
// read straight into its node, while a VRML 1.0 one goes through a temporary record and is then
// put into the same form. At draw time a VRML97 text takes the style from its own field; a VRML
// 1.0 text takes the one that font_style_draw last left in the reader's property state, so there
// the drawing order matters. text_plan_style turns the style into a TextLayoutPlan, which
// text_draw follows down the lines inside a pushed attribute frame.
constexpr double kTextPi = 3.14159265358979323846;
// In radians, on the same scale as the upright pi / 2 in TextLayoutPlan: about 70 degrees, so
// italic letters lean some 20 degrees.
constexpr double kItalicSlant = 1.2217440513299342;

// ---- FontStyle -------------------------------------------------------------------------------------------------
struct VRMLFontStyle {
  // Has to stay the first member: text_draw casts a VRMLNode pointer to this type, and
  // font_style_read passes the node's address as the base for the field offsets.
  VRMLNode node;
  DataArray family;
  int32_t horizontal;
  DataArray justify;
  char* language;
  int32_t left_to_right;
  double size, spacing;
  char* style;  // null: "PLAIN"
  int32_t top_to_bottom;
};
const VrmlField kFontStyleFields[] = {
    {"family", offsetof(VRMLFontStyle, family), kMFString, nullptr},
    {"horizontal", offsetof(VRMLFontStyle, horizontal), kSFBool, nullptr},
    {"justify", offsetof(VRMLFontStyle, justify), kMFString, nullptr},
    {"language", offsetof(VRMLFontStyle, language), kSFString, nullptr},
    {"leftToRight", offsetof(VRMLFontStyle, left_to_right), kSFBool, nullptr},
    {"size", offsetof(VRMLFontStyle, size), kSFFloat, nullptr},
    {"spacing", offsetof(VRMLFontStyle, spacing), kSFFloat, nullptr},
    {"style", offsetof(VRMLFontStyle, style), kSFString, nullptr},
    {"topToBottom", offsetof(VRMLFontStyle, top_to_bottom), kSFBool, nullptr},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
// The VRML 1.0 table, read into a record of its own. Its size is 10 units unless given, as VRML 1.0
// worlds are laid out for (their lines stand 10 units apart); the VRML97 default is 1.
constexpr double kVrml1FontSize = 10.0;
struct FontStyle1 {
  int32_t family = 0;
  double size = kVrml1FontSize;
  int32_t style = 0;
};
const char* const kFontFamily1[] = {"SERIF", "SANS", "TYPEWRITER", nullptr};
const VrmlBitName kFontStyle1[] = {{"NONE", 0}, {"BOLD", 1}, {"ITALIC", 2}, {nullptr, 0}};
const VrmlField kFontStyle1Fields[] = {
    {"family", offsetof(FontStyle1, family), kSFEnum, kFontFamily1},
    {"size", offsetof(FontStyle1, size), kSFFloat, nullptr},
    {"style", offsetof(FontStyle1, style), kSFBitMask, kFontStyle1},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};
int32_t font_style_read(VRMLNode* n, VrmlParser* p) {
  auto* fs = as<VRMLFontStyle>(n);
  if (n->owner == nullptr || n->owner->version != 0)
    return vrml_read_node_body(p, kFontStyleFields, reinterpret_cast<unsigned char*>(n), nullptr);
  // A body that fails returns before anything is copied, so the node keeps its defaults. The
  // family is parsed but not carried over.
  FontStyle1 v;
  int32_t rc = vrml_read_node_body(p, kFontStyle1Fields, reinterpret_cast<unsigned char*>(&v), nullptr);
  if (rc != OXU_OK) return rc;
  fs->size = v.size;
  const char* const names[] = {nullptr, "BOLD", "ITALIC", "BOLDITALIC"};
  // BOLD and ITALIC together give 3, hence "BOLDITALIC", in which text_plan_style finds both
  // words. 0 has no name and leaves the style as it was, null meaning plain.
  if (const char* name = names[v.style & 3]) {
    std::free(fs->style);
    fs->style = strdup(name);
  }
  return rc;
}
// Puts nothing on the device: in a VRML 1.0 world it only makes this node the current style for
// the texts drawn after it.
int32_t font_style_draw(VRMLNode* n, GraphicsOutput*) {
  VRMLInput* reader = n->owner;
  if (reader != nullptr && reader->version == 0 && reader->property_state != nullptr)
    reader->property_state->font_style = n;
  return 0;
}
void font_style_slots(VRMLNodeRecord& r) {
  r.read = font_style_read;
  r.draw = font_style_draw;
}
constexpr VrmlClassSpec kFontStyle{"VRMLFontStyle", sizeof(VRMLFontStyle), kFontStyleFields, "FontStyle",
                                   "FontStyle", VRMLNode_class,
                                   [](unsigned char* b) {
                                     auto* fs = reinterpret_cast<VRMLFontStyle*>(b);
                                     // The flags start as true. The size of 1 suits VRML97; a VRML
                                     // 1.0 read replaces it with its own default of 10.
                                     fs->horizontal = fs->left_to_right = fs->top_to_bottom = 1;
                                     fs->size = fs->spacing = 1;
                                   },
                                   -1, font_style_slots};
const OxuClassRecord* font_style_record() {
  const VRMLNodeRecord* r = VrmlNodeClass<kFontStyle>::get();
  return r != nullptr ? &r->entity.root : nullptr;
}

// ---- Text ------------------------------------------------------------------------------------------------------
const char* const kJustification1[] = {"LEFT", "CENTER", "RIGHT", nullptr};
struct VRMLText {
  VRMLNode node;
  DataArray string;
  VRMLNode* font_style;
  DataArray length;
  double max_extent, spacing;
  int32_t justification;
};
// One table serves both versions: "width" and "length" name the same list, so text_draw needs no
// case for them.
const VrmlField kTextFields[] = {
    {"string", offsetof(VRMLText, string), kMFString, nullptr},
    {"fontStyle", offsetof(VRMLText, font_style), kSFNode, vrml_class_of(font_style_record)},
    {"length", offsetof(VRMLText, length), kMFFloat, nullptr},
    {"width", offsetof(VRMLText, length), kMFFloat, nullptr},
    {"maxExtent", offsetof(VRMLText, max_extent), kSFFloat, nullptr},
    {"spacing", offsetof(VRMLText, spacing), kSFFloat, nullptr},
    {"justification", offsetof(VRMLText, justification), kSFEnum, kJustification1},
    {nullptr, -1, kVrmlFieldEnd, nullptr},
};

// factor times the line width is the x where a line starts, y is the baseline of the next line,
// and advance is the step down between baselines.
struct TextLayoutPlan {
  double size = 1, advance = 1, factor = 0, y = 0, slant = kTextPi / 2;
  bool bold = false;
};
// An index past the end gives null, so a missing justify entry leaves the plan's default in place.
const char* text_list_string(const DataArray& a, int32_t i) {
  return i >= 0 && i < vrml_list_count(&a) ? reinterpret_cast<char**>(a.data)[i] : nullptr;
}
void text_plan_style(const VRMLFontStyle* fs, int32_t lines, TextLayoutPlan* t) {
  t->size = fs->size;
  t->advance = fs->size * fs->spacing;
  const char* major = text_list_string(fs->justify, 0);
  const char* minor = text_list_string(fs->justify, 1);
  if (major != nullptr && std::strcmp(major, "MIDDLE") == 0) t->factor = -0.5;
  if (major != nullptr && std::strcmp(major, "END") == 0) t->factor = -1.0;
  if (minor != nullptr && std::strcmp(minor, "BEGIN") == 0) t->y = -t->size;
  // Centres the block: 3 lines of size 1 and advance 1 give y = (2 - 1) * 0.5 = 0.5, so the
  // baselines are 0.5, -0.5 and -1.5 and the block reaches from 1.5 to -1.5.
  if (minor != nullptr && std::strcmp(minor, "MIDDLE") == 0) t->y = ((lines - 1) * t->advance - t->size) * 0.5;
  // The last baseline lands on 0: with 3 lines and an advance of 1 the first one is at 2.
  if (minor != nullptr && std::strcmp(minor, "END") == 0) t->y = (lines - 1) * t->advance;
  if (fs->style != nullptr && std::strstr(fs->style, "ITALIC") != nullptr) t->slant = kItalicSlant;
  t->bold = fs->style != nullptr && std::strstr(fs->style, "BOLD") != nullptr;
}

int32_t text_draw(VRMLNode* node, GraphicsOutput* device) {
  const auto* text = as<VRMLText>(node);
  const int32_t lines = vrml_list_count(&text->string);
  const StrokeFont* font = nullptr;
  oxu_font_find(1, &font);
  // The attribute changes below go to this copy, so any return added after this point must pop it
  // first, as the end of the method does.
  DrawAttributes* frame = vrml_push_frame_copy();
  if (frame == nullptr) {
    oxu_abort_set(1);
    return 0;
  }
  const bool vrml1 = node->owner != nullptr && node->owner->version == 0;
  const VrmlPropertyState* state = vrml1 ? node->owner->property_state : nullptr;
  // VRML 1.0 text is drawn in the current material's first colour, as its other geometry is.
  if (state != nullptr && state->material != nullptr)
    vrml_record_of(state->material)->apply_attributes(state->material, frame, 0);
  vrml_entity_attributes(node, device);
  const VRMLNode* style = vrml1 ? (state != nullptr ? state->font_style : nullptr) : text->font_style;
  TextLayoutPlan t;
  if (vrml1) t.size = t.advance = kVrml1FontSize;
  if (style != nullptr) text_plan_style(reinterpret_cast<const VRMLFontStyle*>(style), lines, &t);
  if (vrml1) {
    t.advance = t.size * text->spacing;
    t.factor = text->justification == 1 ? -0.5 : text->justification == 2 ? -1.0 : 0.0;
  }
  frame->line_weight = t.bold ? 3 : 1;
  frame->line_width = t.size * (t.bold ? 0.03 : 0.01);
  oxu_drawing_state().char_spacing = 20;
  // The step down sits in the loop header so that an empty line, skipped by continue, still takes
  // up its height.
  for (int32_t i = 0; i < lines && font != nullptr; ++i, t.y -= t.advance) {
    const char* line = text_list_string(text->string, i);
    if (line == nullptr || *line == '\0') continue;
    double w = oxu_text_width(line, t.size, 0.75, 0.2, 1);
    if (i < vrml_list_count(&text->length)) {
      // A length of zero or less stands for the natural width measured above.
      double given = reinterpret_cast<const double*>(text->length.data)[i];
      if (given > 0.000001) w = given;
    }
    // Caps only lines that are too long: a width of 8 with a maximum of 5 becomes 5, and with a
    // factor of -1 the line then starts at x = -5. A maximum of 0 sets no limit.
    if (text->max_extent > 0.000001 && w > text->max_extent) w = text->max_extent;
    TextLayout layout{w, t.size, 1, t.slant, 0, 0, 0, {w * t.factor, t.y, 0}, 0};
    if (std::isfinite(w) && std::isfinite(t.y)) oxu_draw_text(&layout, line);
  }
  oxu_attributes_pop(&oxu_drawing_state().current_attributes);
  vrml_entity_drawn(device);
  return 0;
}
void text_slots(VRMLNodeRecord& r) {
  r.draw = text_draw;
  VrmlFieldChildren<VRMLText, &VRMLText::font_style>::slots(r);
  VrmlInfoCodes<VRMLText, 29>::slots(r);
}
constexpr VrmlClassSpec kText{"VRMLText", sizeof(VRMLText), kTextFields, "AsciiText", "Text", VRMLGeometry_class,
                              [](unsigned char* b) { reinterpret_cast<VRMLText*>(b)->spacing = 1; }, -1,
                              text_slots};
}  // namespace

const VRMLNodeRecord* VRMLFontStyle_class() { return VrmlNodeClass<kFontStyle>::get(); }
const VRMLNodeRecord* VRMLText_class() { return VrmlNodeClass<kText>::get(); }
