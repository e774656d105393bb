/*
 * Turns a markup document, or a single element, into XML text. Text is built up by appending
 * through XmlText to a string and then handed whole to a CMarkupFileTransport or returned.
 * SaveMarkupXmlFile opens the transport and calls WriteMarkupXml, which writes the header and then
 * goes down through WriteUserXml and WriteEntityXml, so order on the stream is order of calls.
 * Writing also changes the document: sets are purged, and elements with a pending modification get
 * a higher Revision. LooksLikeMarkupXmlFile works the other way, telling from a file's first bytes
 * whether it holds such a document.
 */
#include "control/markup/markup_xml_writer.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "control/core/server_protocol.h"
#include "control/markup/markup_context.h"
#include "control/markup/markup_entity.h"
#include "control/markup/markup_file_transport.h"
#include "control/markup/markup_manager.h"
#include "control/markup/markup_user_set.h"
#include "control/output/base64.h"

namespace lumen::control {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr const char* kRootStart = "<KelvantoMarkup>\r\n";
constexpr const char* kRootEnd = "</KelvantoMarkup>\r\n";

// The lines of one markup XML text.
class XmlText {
 public:
  explicit XmlText(std::string* out) : out_(out) {}

  // For short markup with numbers or fixed names only: a result longer than 511 characters is cut.
  // Text of unbounded length has to go through Raw or Attribute. The format attribute counts from
  // 2 because the object itself is argument 1.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not what fitted, so the minimum
    // keeps append inside the buffer. A negative result, an encoding error, appends nothing.
    if (n > 0) out_->append(line, std::min<size_t>(static_cast<size_t>(n), sizeof line - 1));
  }
  void Raw(std::string_view text) { out_->append(text); }
  void Int(const char* key, int value) { Printf("<%s>%d</%s>\r\n", key, value, key); }
  // Four decimals are kept, so 0.00004 is written as 0.0000.
  void Real(const char* key, double value) { Printf("<%s>%4.4f</%s>\r\n", key, value, key); }
  void Bool(const char* key, int value) { Printf("<%s>%s</%s>\r\n", key, value ? "true" : "false", key); }
  // The encoded value is appended with Raw between two Printf calls, because it may be longer than
  // Printf's buffer.
  void Text(const char* key, std::string_view value) {
    std::string encoded;
    UrlEncode(value, &encoded);
    Printf("<%s>", key);
    Raw(encoded);
    Printf("</%s>\r\n", key);
  }
  // Written in red, green, blue order, although a COLORREF holds red in its lowest byte: RGB(255,
  // 128, 0) gives #FF8000.
  void Color(const char* key, COLORREF c) {
    Printf("<%s>#%02X%02X%02X</%s>\r\n", key, GetRValue(c), GetGValue(c), GetBValue(c), key);
  }
  // name='value' with the value escaped for an attribute.
  void Attribute(const char* name, std::string_view value) {
    // The value stands in single quotes, so an apostrophe in it must be replaced: A'B becomes
    // 'A&apos;B'. Going byte by byte is fine for UTF-8, as the bytes of a multi-byte character
    // never equal one of the five ASCII characters handled here.
    Printf(" %s='", name);
    for (char c : value) {
      switch (c) {
        case '&': Raw("&amp;"); break;
        case '<': Raw("&lt;"); break;
        case '>': Raw("&gt;"); break;
        case '\'': Raw("&apos;"); break;
        case '"': Raw("&quot;"); break;
        default: out_->push_back(c);
      }
    }
    Raw("'");
  }
  // The tag is left open after the key so that Attribute can add the user name, which needs
  // escaping and may be long; the last Printf closes it.
  void Stamp(const char* key, const std::string& user, const SYSTEMTIME& t) {
    Printf("<%s", key);
    Attribute("name", user);
    Printf(" year='%d' month='%d' dayofweek='%d' day='%d' hour='%d' minute='%d' second='%d'/>\r\n", t.wYear,
           t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond);
  }
  void Points(const char* key, std::span<const MarkupPoint> points, bool three_d) {
    Printf("<%s count='%d'>\r\n", key, static_cast<int>(points.size()));
    PointLines(points, three_d);
    Printf("</%s>\r\n", key);
  }
  void PointLines(std::span<const MarkupPoint> points, bool three_d) {
    for (const MarkupPoint& p : points) {
      // In a 2D document z is dropped from the output, not written as zero.
      if (three_d) Printf("<Point x='%4.6f' y='%4.6f' z='%4.6f'/>\r\n", p.x, p.y, p.z);
      else Printf("<Point x='%4.6f' y='%4.6f'/>\r\n", p.x, p.y);
    }
  }

 private:
  // Borrowed: the string must outlive this object. Callers may clear it or append to it directly
  // between calls, since only its address is held.
  std::string* out_;
};

void WriteFont(XmlText& x, const LOGFONT& f) {
  x.Printf("<Font height='%d' width='%d' escapement='%d' orientation='%d' weight='%d' italic='%d' underline='%d' "
           "strikeout='%d' charset='%d' outprecision='%d' clipprecision='%d' quality='%d' pitch='%d'",
           static_cast<int>(f.lfHeight), static_cast<int>(f.lfWidth), static_cast<int>(f.lfEscapement),
           static_cast<int>(f.lfOrientation), static_cast<int>(f.lfWeight), f.lfItalic, f.lfUnderline,
           f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
  // strnlen stops at the end of the array, so a face name that fills lfFaceName without a
  // terminator is still read within bounds.
  x.Attribute("facename", std::string_view(f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName)));
  x.Raw("/>\r\n");
}

// The string is first sized from Base64EncodedLength, then cut to the length Base64Encode reports.
// Both calls must get the same last argument for the buffer to fit.
std::string Base64Of(const uint8_t* bytes, size_t count) {
  std::string text(static_cast<size_t>(Base64EncodedLength(static_cast<int>(count), 0)), '\0');
  int length = 0;
  Base64Encode(bytes, static_cast<int>(count), text.data(), &length, 0);
  text.resize(static_cast<size_t>(length));
  return text;
}

// The payload compressed when that makes it shorter, else as it is.
void WriteData(XmlText& x, const std::vector<uint8_t>& data) {
  const size_t size = data.size();
  std::vector<uint8_t> packed;
  // Room for the input plus a tenth: 1000 bytes get 1100. If the output does not fit, compress
  // fails and the payload is written plain.
  uLongf packed_size = static_cast<uLongf>(size * 11 / 10);
  try {
    packed.resize(packed_size);
  } catch (const std::bad_alloc&) {
    // Zero marks that there is no buffer, which skips compress below. Running out of memory here
    // costs the compression, not the data.
    packed_size = 0;
  }
  // compress replaces packed_size, the capacity on entry, with the real length, so the comparison
  // with size has to come last. With 1000 bytes, a result of 400 is used; one of 1000 or more is
  // dropped for the plain form.
  const bool compressed =
      packed_size > 0 && compress(packed.data(), &packed_size, data.data(), size) == Z_OK && packed_size < size;
  if (compressed) {
    // The bytes are a zlib stream as compress makes it, header and checksum included. Base64 has
    // no square brackets, so the text cannot end the CDATA section early.
    x.Printf("<Data uncompressed='%d' compressed='%d' compression='inflate' encoding='base64'>\r\n<![CDATA[",
             static_cast<int>(size), static_cast<int>(packed_size));
    x.Raw(Base64Of(packed.data(), packed_size));
  } else {
    x.Printf("<Data uncompressed='%d' encoding='base64'>\r\n<![CDATA[", static_cast<int>(size));
    x.Raw(Base64Of(data.data(), size));
  }
  x.Raw("]]></Data>\r\n");
}

// What older readers skip and ours takes back: the flags and the area's holes.
void WriteExtras(XmlText& x, const CMarkupEntity& e, bool three_d) {
  if (e.Flags != 0) x.Int("Flags", e.Flags);
  if (e.HoleCount() == 0) return;
  x.Printf("<Holes count='%d'>\r\n", e.HoleCount());
  for (int32_t i = 0; i < e.HoleCount(); ++i) x.Points("Hole", e.Hole(i), three_d);
  x.Raw("</Holes>\r\n");
}

// Many fields are left out when they hold zero, are empty or, for HatchStyle, equal 3. The element
// is not const because its revision may be raised on the way.
void WriteEntity(XmlText& x, CMarkupEntity& e, bool three_d) {
  x.Raw("<Entity>\r\n");
  x.Int("Type", e.Type), x.Int("SubType", e.SubType), x.Int("Alternative", e.Alternative);
  x.Int("Layer", e.Layer), x.Int("Rotation", e.Rotation);
  x.Real("Width", e.Width);
  x.Text("Layout", e.Layout), x.Text("View", e.View);
  x.Int("Version", e.Version), x.Int("Handle", e.Handle);
  if (e.LineStyle != 0) x.Int("LineStyle", e.LineStyle);
  if (e.HatchStyle != 3) x.Int("HatchStyle", e.HatchStyle);
  x.Color("Color", e.Color);
  x.Bool("Marker", e.Marker), x.Bool("On", e.On);
  if (e.Font.lfFaceName[0] != '\0' && e.Font.lfHeight != 0) WriteFont(x, e.Font);
  const MarkupPoint &a = e.Corner1, &b = e.Corner2;
  if (three_d)
    x.Printf("<Box x1='%4.6f' y1='%4.6f' z1='%4.6f' x2='%4.6f' y2='%4.6f' z2='%4.6f'/>\r\n", a.x, a.y, a.z, b.x, b.y,
             b.z);
  else
    x.Printf("<Rect x1='%4.6f' y1='%4.6f' x2='%4.6f' y2='%4.6f'/>\r\n", a.x, a.y, b.x, b.y);
  // Tested for being present, not for having content, so custom data that is present but empty
  // still gets its tag, unlike the strings below.
  if (e.CustomData) x.Text("CustomData", *e.CustomData);
  if (!e.Hyperlink.empty()) x.Text("Hyperlink", e.Hyperlink);
  if (!e.EntityName.empty()) x.Text("EntityName", e.EntityName);
  if (!e.StampText.empty()) x.Text("StampText", e.StampText);
  if (!e.SymbolLink.empty()) x.Text("SymbolLink", e.SymbolLink);
  if (e.DimensionOffset != 0) x.Real("DimensionOffset", e.DimensionOffset);
  if (!e.SymbolDescription.empty()) x.Text("SymbolDescription", e.SymbolDescription);
  if (!e.SymbolName.empty()) x.Text("SymbolName", e.SymbolName);
  if (!e.LibraryName.empty()) x.Text("LibraryName", e.LibraryName);
  if (!e.SymbolID.empty()) x.Text("SymbolID", e.SymbolID);
  if (!e.MetaData.empty()) x.Text("MetaData", e.MetaData);
  if (e.Associated != 0) x.Int("Associated", e.Associated);
  const MarkupPoint& o = e.AreaTextOffset;
  if (o.x != 0 || o.y != 0 || o.z != 0) {
    if (three_d) x.Printf("<AreaTextOffset x='%4.4f' y='%4.4f' z='%4.4f'/>\r\n", o.x, o.y, o.z);
    else x.Printf("<AreaTextOffset x='%4.4f' y='%4.4f'/>\r\n", o.x, o.y);
  }
  // A year of zero means the stamp was never set, so no tag is written for it.
  if (e.Created.wYear != 0) x.Stamp("Created", e.CreatedBy, e.Created);
  if (e.Modified.wYear != 0) x.Stamp("Modified", e.ModifiedBy, e.Modified);
  // Has to run before Revision is written. Clearing the mark makes one change count once: a marked
  // element at revision 4 is written as 5, and a second save without further edits writes 5 again.
  // A new element keeps both its revision and its mark. ElementXmlDocument comes through here too,
  // so exporting a single element also uses up the mark.
  if (e.ModifiedMark && !e.IsNew) ++e.Revision, e.ModifiedMark = 0;
  if (e.Deleted.wYear != 0) x.Stamp("Deleted", e.DeletedBy, e.Deleted);
  x.Int("Revision", e.Revision);
  if (!e.Text.empty()) x.Text("Text", e.Text);
  if (e.PointCount() != 0) x.Points("Points", e.Outline(), three_d);
  if (!e.Data.empty()) WriteData(x, e.Data);
  WriteExtras(x, e, three_d);
  x.Raw("</Entity>\r\n");
}

void Put(CMarkupFileTransport* stream, const std::string& text) {
  stream->Write(text.c_str(), static_cast<uint32_t>(text.size()));
}

}  // namespace

// Each element gets a string of its own, so a large set is never held in memory as one text.
void WriteEntityXml(CMarkupEntity* element, bool three_d, CMarkupFileTransport* stream) {
  std::string text;
  XmlText x(&text);
  WriteEntity(x, *element, three_d);
  Put(stream, text);
}

void WriteUserXml(CMarkupUserSet* set, bool three_d, CMarkupFileTransport* stream) {
  set->PurgeNewDeleted();  // elements both made and deleted since loading are in no markup file
  std::string text;
  XmlText x(&text);
  const SYSTEMTIME& t = set->Time;
  x.Printf("<Time year='%d' month='%d' dayofweek='%d' day='%d' hour='%d' minute='%d' second='%d'/>", t.wYear, t.wMonth,
           t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond);
  // Count is read after the purge above, so the elements it dropped are not counted.
  x.Printf("<Entities count='%d'>\r\n", set->Count);
  Put(stream, text);
  for (int i = 0; i < set->Count; ++i)
    if (set->Elements[i]) WriteEntityXml(set->Elements[i], three_d, stream);
  Put(stream, "</Entities>\r\n");
}

int WriteMarkupXml(CMarkupManager* d, CMarkupFileTransport* stream) {
  std::string text;
  XmlText x(&text);
  x.Raw(kDeclaration), x.Raw(kRootStart), x.Raw("<Header>\r\n");
  x.Printf("<FileVersion>0x%X</FileVersion>\r\n", CMarkupEntity::kCurrentVersion);
  x.Real("Scale", d->Scale), x.Real("OrigoX", d->OrigoX), x.Real("OrigoY", d->OrigoY);
  x.Real("MediaMinX", d->MediaMinX), x.Real("MediaMaxX", d->MediaMaxX);
  x.Real("MediaMinY", d->MediaMinY), x.Real("MediaMaxY", d->MediaMaxY);
  x.Real("MediaMinZ", d->MediaMinZ), x.Real("MediaMaxZ", d->MediaMaxZ);
  // The two names carry each other's axis, as every reader of these files expects.
  x.Int("DirectionY", d->DirectionX), x.Int("DirectionX", d->DirectionY);
  x.Raw("</Header>\r\n");
  x.Printf("<Users count='%d'>\r\n", d->UserCount);
  Put(stream, text);
  for (int i = 0; i < d->UserCount; ++i) {
    CMarkupUserSet* set = d->Users[i];
    // Empties the buffer that x still points to, so the header, already sent, is not written
    // again.
    text.clear();
    x.Raw("<User");
    x.Attribute("name", set->Name);
    x.Raw(">\r\n");
    // The start tag must reach the stream before WriteUserXml, which builds its own text and
    // writes straight to the same stream.
    Put(stream, text);
    WriteUserXml(set, d->Is3D != 0, stream);
    Put(stream, "</User>\r\n");
  }
  Put(stream, std::string("</Users>\r\n") + kRootEnd);
  return 1;
}

// The element stands directly under the root, with no Header, Users or Entities around it.
std::string ElementXmlDocument(CMarkupEntity* element, bool three_d) {
  std::string text = std::string(kDeclaration) + kRootStart;
  XmlText x(&text);
  WriteEntity(x, *element, three_d);
  text += kRootEnd;
  return text;
}

int SaveMarkupXmlFile(CMarkupManager* document, std::string_view path) {
  CMarkupFileTransport file(document->Context);
  if (!file.OpenWrite(path, CMarkupFileTransport::Replaces::kMarkupXml)) return 0;
  const int written = WriteMarkupXml(document, &file);
  // WriteMarkupXml returns 1, so the outcome rests on Close: the save counts as done only when
  // closing succeeds.
  return file.Close(0) ? written : 0;
}

bool LooksLikeMarkupXmlFile(const std::string& native_path) {
  std::ifstream in(native_path, std::ios::binary);
  std::string head(4096, '\0');
  // A file that cannot be opened or is empty gives a count of zero, and the empty text then fails
  // the root test. Only these first 4096 bytes are looked at, so the root tag must begin and be
  // recognisable within them.
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  std::string_view text(head);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (;;) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
      text.remove_prefix(1);
    // Picks the terminator of whatever stands here: a comment, or a declaration or other
    // processing instruction. Anything else leaves close empty and ends the loop, with text at the
    // candidate root tag.
    const std::string_view close = text.substr(0, 4) == "<!--" ? "-->" : text.substr(0, 2) == "<?" ? "?>" : "";
    if (close.empty()) break;
    const size_t end = text.find(close);
    // A comment or declaration that does not end within the bytes read counts as not markup.
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + close.size());
  }
  constexpr std::string_view kRoot = "<KelvantoMarkup";
  // The character after the name must end it, so a longer name that merely starts with the root's
  // is refused. The size test comes before the indexing and also refuses text that stops right
  // after the name.
  return text.substr(0, kRoot.size()) == kRoot && text.size() > kRoot.size() &&
         std::string_view(" \t\r\n/>").find(text[kRoot.size()]) != std::string_view::npos;
}

}  // namespace lumen::control
