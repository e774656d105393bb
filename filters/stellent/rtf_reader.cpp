/*
 * Turns RTF bytes into the paragraphs and styled runs of a TextDocument in one pass. ReadRtf
 * checks the opening bytes; Run then sends braces to a stack of group states, plain bytes to Byte,
 * and backslash sequences through Control to Word or Symbol. Characters gather in bytes_ and text_
 * until Flush decodes them and appends them in the style captured at their first character. A
 * change of style, group or paragraph therefore has to flush first, or the characters after it
 * would join the run before it.
 */
#include "rtf_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>

#include "kernel/code_pages.h"

namespace lumen::stellent {
namespace {

// Destinations whose text is not part of the body.
constexpr std::array<std::string_view, 34> kSkippedDestinations = {
    "fonttbl",   "colortbl",   "stylesheet",   "info",       "pict",         "object",     "header",
    "headerl",   "headerr",    "headerf",      "footer",     "footerl",      "footerr",    "footerf",
    "listtable", "listoverridetable", "revtbl", "rsidtbl",  "generator",    "themedata",  "colorschememapping",
    "datastore", "latentstyles", "xmlnstbl",   "fldinst",    "bkmkstart",    "bkmkend",    "nonshppict",
    "shpinst",   "footnote",   "annotation",   "atnid",      "atnauthor",    "filetbl"};

// An opening brace copies this state and the closing brace drops the copy, so formatting set
// inside a group ends with it. A group nested in a skipped destination or a table starts out
// skipped, or in that table, too.
struct GroupState {
  TextStyle style;
  int skipAfterUnicode = 1;  // \ucN
  bool skip = false;
  enum class Table { None, Fonts, Colours } table = Table::None;
};

class RtfParser {
 public:
  RtfParser(std::string_view in, TextDocument* doc) : in_(in), doc_(doc) { stack_.push_back(GroupState{}); }

  void Run() {
    while (at_ < in_.size()) {
      const char c = in_[at_];
      if (c == '{') {
        ++at_;
        Flush();
        // Braces past the depth limit are only counted, so that closing braces still pair up:
        // three groups too many make overflow_ 3, and the next three closing braces count it down
        // without popping a kept state.
        if (stack_.size() < size_t(kMaxRtfDepth)) stack_.push_back(stack_.back());
        else ++overflow_;
      } else if (c == '}') {
        ++at_;
        Flush();
        if (overflow_) --overflow_;
        else if (stack_.size() > 1) EndGroup();
      } else if (c == '\\') {
        ++at_;
        Control();
      } else if (c == '\r' || c == '\n') {
        // Raw line ends are layout of the file, not text; they also do not use up a pending
        // Unicode fallback character.
        ++at_;
      } else {
        Byte(static_cast<unsigned char>(c));
        ++at_;
      }
    }
    // Input may end with groups still open; the text buffered by then is kept.
    Flush();
  }

 private:
  GroupState& State() { return stack_.back(); }

  // The caller makes sure that two states are on the stack. Each font's entry may be a group of
  // its own inside the table, so the current font is forgotten only when the parent is outside the
  // font table.
  void EndGroup() {
    if (State().table == GroupState::Table::Fonts && stack_[stack_.size() - 2].table != GroupState::Table::Fonts)
      currentFont_ = -1;
    stack_.pop_back();
  }

  // The style of a text is the one in force at its first character.
  void Starting() {
    if (bytes_.empty() && text_.empty()) textStyle_ = State().style;
  }

  void Byte(unsigned char b) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    if (State().table == GroupState::Table::Colours) {
      if (b == ';') {
        // A semicolon closes an entry, and channels not named stay 0. A table that opens with a
        // bare semicolon thus gets black as entry 0, and its first named colour is \cf1.
        colours_.push_back(colour_);
        colour_ = 0;
      }
      return;
    }
    if (State().skip) return;
    Starting();
    bytes_.push_back(static_cast<char>(b));
  }

  // Adds a character that is already UTF-16. Flushing first keeps the order, since bytes_ is
  // decoded onto the end of text_ and earlier bytes would otherwise land after this character.
  void Char(char16_t c) {
    Flush();
    if (State().skip || State().table != GroupState::Table::None) return;
    Starting();
    text_.push_back(c);
  }

  // The bytes collected so far, through the document's code page, into the text.
  void Flush() {
    if (!bytes_.empty()) {
      // Bytes are decoded as a run, not singly, so a character of two bytes in a double-byte code
      // page comes out whole.
      text_ += MultiByteToUtf16(codePage_, bytes_);
      bytes_.clear();
    }
    if (!text_.empty()) {
      // No paragraph mark precedes the first text, so its paragraph is made here, with the
      // settings read so far.
      if (doc_->paragraphs.empty()) {
        TextParagraph& p = doc_->NewParagraph();
        p.alignment = alignment_;
        p.indent = indent_;
        p.spaceAfter = spaceAfter_;
      }
      doc_->Append(text_, textStyle_);
      text_.clear();
    }
  }

  void Control() {
    if (at_ >= in_.size()) return;
    const char c = in_[at_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++at_;
      Symbol(c);
      return;
    }
    const size_t start = at_;
    while (at_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[at_]))) ++at_;
    // No control word is longer; a longer one is none this reader knows.
    const std::string_view word = in_.substr(start, std::min<size_t>(at_ - start, 32));
    bool hasValue = false;
    bool negative = false;
    int64_t value = 0;
    if (at_ < in_.size() && in_[at_] == '-') {
      negative = true;
      ++at_;
    }
    size_t digits = 0;
    while (at_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[at_]))) {
      // Digits past the tenth are consumed but not added, so the value cannot overflow 64 bits;
      // the clamp below then fits it into an int.
      if (digits++ < 10) value = value * 10 + (in_[at_] - '0');
      ++at_;
      hasValue = true;
    }
    if (negative) value = -value;
    // One space after a control word is its delimiter, not text; a second space would be shown.
    if (at_ < in_.size() && in_[at_] == ' ') ++at_;
    const int v = static_cast<int>(std::clamp<int64_t>(value, -2147483647, 2147483647));
    if (pendingSkip_ > 0 && word != "u") {
      --pendingSkip_;
      return;
    }
    Word(word, hasValue, v);
  }

  void Symbol(char c) {
    switch (c) {
      case '\\': case '{': case '}': Byte(static_cast<unsigned char>(c)); break;
      case '~': Char(u'\u00A0'); break;
      case '_': Char(u'\u2011'); break;
      case '\n': case '\r': Paragraph(); break;
      case '*': starred_ = true; break;
      case '\'': {
        int v = 0, n = 0;
        while (n < 2 && at_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[at_]))) {
          const char h = in_[at_++];
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
          ++n;
        }
        // Going through Byte lets the escape count as one fallback character and be decoded with
        // its neighbours: \'e9 gives 14 * 16 + 9 = 233.
        if (n == 2) Byte(static_cast<unsigned char>(v));
        break;
      }
      default: break;  // \- and others: nothing to show
    }
  }

  void Paragraph() {
    Flush();
    if (State().skip || State().table != GroupState::Table::None) return;
    TextParagraph& p = doc_->NewParagraph();
    p.alignment = alignment_;
    p.indent = indent_;
    p.spaceAfter = spaceAfter_;
  }

  // The paragraph the text goes into takes the current paragraph settings.
  void ParagraphSettingsChanged() {
    // Once the paragraph has runs its settings stay; new ones wait in the members for the next
    // paragraph.
    if (doc_->paragraphs.empty() || !doc_->paragraphs.back().runs.empty()) return;
    TextParagraph& p = doc_->paragraphs.back();
    p.alignment = alignment_;
    p.indent = indent_;
    p.spaceAfter = spaceAfter_;
  }

  void Word(std::string_view w, bool hasValue, int v) {
    GroupState& s = State();
    const bool starred = starred_;
    starred_ = false;
    if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), w) != kSkippedDestinations.end()) {
      Flush();
      if (w == "fonttbl") s.table = GroupState::Table::Fonts;
      else if (w == "colortbl") s.table = GroupState::Table::Colours;
      // Holds until the group closes and the parent's state returns.
      s.skip = true;
      return;
    }
    if (starred) {  // an optional destination this reader does not know
      Flush();
      s.skip = true;
      return;
    }
    if (s.table == GroupState::Table::Fonts) {
      FontTableWord(w, v);
      return;
    }
    if (s.table == GroupState::Table::Colours) {
      // COLORREF keeps red in the low byte: \red255\green128\blue0 gives 0x0080FF.
      if (w == "red") colour_ = (colour_ & 0xFFFF00) | (v & 0xFF);
      else if (w == "green") colour_ = (colour_ & 0xFF00FF) | ((v & 0xFF) << 8);
      else if (w == "blue") colour_ = (colour_ & 0x00FFFF) | ((v & 0xFF) << 16);
      return;
    }
    // A toggle without a number turns on: \b and \b1 start bold, \b0 ends it.
    const bool on = !hasValue || v != 0;
    if (w == "par" || w == "sect" || w == "row") Paragraph();
    else if (w == "line") Char(u'\n');
    else if (w == "tab" || w == "cell") Char(u'\t');
    else if (w == "page") {
      Paragraph();
      if (!doc_->paragraphs.empty()) doc_->paragraphs.back().pageBreakBefore = true;
    }
    else if (w == "u") {
      Char(static_cast<char16_t>(v < 0 ? v + 65536 : v));
      pendingSkip_ = s.skipAfterUnicode;
    } else if (w == "uc") s.skipAfterUnicode = std::clamp(v, 0, 8);
    else if (w == "ansicpg") codePage_ = v > 0 ? static_cast<UINT>(v) : 1252;
    else if (w == "b") { Flush(); s.style.bold = on; }
    else if (w == "i") { Flush(); s.style.italic = on; }
    else if (w == "ul") { Flush(); s.style.underline = on; }
    else if (w == "ulnone") { Flush(); s.style.underline = false; }
    else if (w == "fs") { Flush(); s.style.size = hasValue ? std::clamp(v / 2.0, 1.0, 1638.0) : 12; }
    else if (w == "f") { Flush(); s.style.family = FamilyOf(v); }
    else if (w == "cf") { Flush(); s.style.color = v > 0 && size_t(v) < colours_.size() ? colours_[size_t(v)] : 0; }
    else if (w == "plain") { Flush(); s.style = TextStyle{}; s.style.family = FamilyOf(defaultFont_); }
    else if (w == "deff") defaultFont_ = v;
    else if (w == "pard") { alignment_ = Alignment::Left; indent_ = 0; spaceAfter_ = 0; ParagraphSettingsChanged(); }
    else if (w == "qc") { alignment_ = Alignment::Centre; ParagraphSettingsChanged(); }
    else if (w == "qr") { alignment_ = Alignment::Right; ParagraphSettingsChanged(); }
    else if (w == "ql" || w == "qj") { alignment_ = Alignment::Left; ParagraphSettingsChanged(); }
    else if (w == "li") { indent_ = std::clamp(v / 20.0, 0.0, 400.0); ParagraphSettingsChanged(); }
    else if (w == "sa") { spaceAfter_ = std::clamp(v / 20.0, 0.0, 200.0); ParagraphSettingsChanged(); }
    else if (w == "emdash") Char(u'\u2014');
    else if (w == "endash") Char(u'\u2013');
    else if (w == "bullet") Char(u'\u2022');
    else if (w == "lquote") Char(u'\u2018');
    else if (w == "rquote") Char(u'\u2019');
    else if (w == "ldblquote") Char(u'\u201C');
    else if (w == "rdblquote") Char(u'\u201D');
  }

  // \f picks the entry and the family word after it fills it in. A font with no family word known
  // here gets no entry, and FamilyOf answers Serif for it.
  void FontTableWord(std::string_view w, int v) {
    if (w == "f") currentFont_ = v;
    else if (currentFont_ >= 0 && (w == "froman" || w == "fscript" || w == "fdecor")) fonts_[currentFont_] = FontFamily::Serif;
    else if (currentFont_ >= 0 && w == "fswiss") fonts_[currentFont_] = FontFamily::Sans;
    else if (currentFont_ >= 0 && w == "fmodern") fonts_[currentFont_] = FontFamily::Mono;
  }

  FontFamily FamilyOf(int font) const {
    auto it = fonts_.find(font);
    return it == fonts_.end() ? FontFamily::Serif : it->second;
  }

  std::string_view in_;
  TextDocument* doc_;
  size_t at_ = 0;
  std::vector<GroupState> stack_;
  size_t overflow_ = 0;
  std::string bytes_;
  std::u16string text_;
  TextStyle textStyle_;
  UINT codePage_ = 1252;
  int pendingSkip_ = 0;
  bool starred_ = false;
  std::map<int, FontFamily> fonts_;
  int currentFont_ = -1;
  int defaultFont_ = 0;
  std::vector<COLORREF> colours_;
  COLORREF colour_ = 0;
  Alignment alignment_ = Alignment::Left;
  double indent_ = 0, spaceAfter_ = 0;
};

}  // namespace

bool LooksLikeRtf(std::string_view head) { return head.starts_with("{\\rtf"); }

// Only a wrong opening fails, and then the document is left untouched.
bool ReadRtf(std::string_view bytes, TextDocument* document, std::string* error) {
  if (!LooksLikeRtf(bytes)) {
    *error = "The file is not a Rich Text Format document.";
    return false;
  }
  RtfParser(bytes, document).Run();
  // The last paragraph mark ends the text; no empty paragraph follows it.
  if (!document->paragraphs.empty() && document->paragraphs.back().runs.empty() && document->paragraphs.size() > 1)
    document->paragraphs.pop_back();
  return true;
}

}  // namespace lumen::stellent
