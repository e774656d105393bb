// Seeds of the VRML reader: small models of both versions written here, each statement form the
// parser knows (DEF/USE, PROTO with IS, EXTERNPROTO, ROUTE, skipped nodes, every value syntax), and
// a gzip-compressed copy of one.
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Each row is a file name and the text written under it. VrmlSeeds takes row 1 by its index for
// the compressed copy, so a row put in before "world.wrl" changes which model is compressed.
// Escapes are undone once by C++: in "info1.wrl" the file itself holds \"quoted\" and a doubled
// backslash, which are left for the VRML parser to undo.
const char* const kModels[][2] = {
    {"info1.wrl", "#VRML V1.0 ascii\nSeparator { Info { string \"a \\\"quoted\\\" \\\\ line\" } Cube { } }\n"},
    {"world.wrl", "#VRML V2.0 utf8 comment\nWorldInfo { title \"t\" info [ \"one\", \"two\" ] }\n"
                  "DEF V Viewpoint { description \"front\" position 0 0 5 orientation 0 1 0 1.57 jump TRUE }\n"
                  "USE V\nROUTE a.b TO c.d\n"},
    {"proto.wrl", "#VRML V2.0 utf8\nPROTO P [ field SFString t \"x\" field MFFloat f [ 1 2 ] eventIn SFBool go "
                  "exposedField SFNode n NULL ] {\n  WorldInfo { title IS t }\n  WorldInfo { }\n}\nP { t \"y\" }\n"
                  "EXTERNPROTO E [ field SFString t ] [ \"proto.wrl#P\", \"other.wrl\" ]\nE { }\n"},
    {"skip.wrl", "#VRML V2.0 utf8\nBackground { skyColor [ 0 0 1, 1 1 1 ] DEF I WorldInfo { } url \"a\" }\n"
                 "Transform { children [ Shape { geometry Box { size 1 2 3 } } ] translation 0x1 010 -1.5e2 }\n"
                 "USE I\nTimeSensor { loop TRUE cycleInterval .5 }\n"},
    {"scene1.wrl", "#VRML V1.0 ascii\nSeparator { Transform { translation 1 0 0 rotation 0 0 1 1 center 1 0 0 }\n"
                   "  Material { diffuseColor [ 1 0 0, 0 1 0 ] } MaterialBinding { value PER_PART }\n"
                   "  Cone { parts (SIDES|BOTTOM) } Cylinder { parts ( TOP ) radius 2 }\n"
                   "  TransformSeparator { Scale { scaleFactor 2 2 2 } Sphere { } }\n"
                   "  Coordinate3 { point [ 0 0 0, 1 0 0 ] } ShapeHints { shapeType SOLID } NormalBinding { }\n"
                   "  Switch { whichChild 0 Cube { width 4 } } MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 "
                   "1 2 3 1 }\n} Translation { translation 0 0 5 } Rotation { } Cube { }\n"},
    {"scene97.wrl", "#VRML V2.0 utf8\nDEF G Group { children [ Transform { scale 2 1 1 scaleOrientation 0 0 1 1\n"
                    "  children Shape { appearance Appearance { material Material { emissiveColor 1 0 0 } }\n"
                    "  geometry Sphere { radius 2 } } } Billboard { axisOfRotation 0 0 0 children [\n"
                    "  Shape { geometry Cone { bottom FALSE } } ] } LOD { range [ 10 ] level [ Shape {\n"
                    "  geometry Cylinder { } } Group { } ] } Collision { proxy Shape { geometry Box { } } }\n"
                    "  Switch { whichChoice 1 choice [ Group { } DEF H Group { } ] } ] }\n"
                    "Group { children [ USE G USE H USE G ] }\n"
                    "Color { color [ 1 0 0 ] } Coordinate { point [ 1 2 3 ] } Normal { vector [ 0 0 1 ] }\n"},
};

// Compresses the whole text in one deflate call, which works because the output buffer is sized
// for the worst case beforehand.
std::string Gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to MAX_WBITS (15, so 31 in all) makes zlib write a gzip header and trailer instead
  // of its own zlib wrapping.
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound depends on the settings made by deflateInit2, so it comes after it. With that
  // much room, Z_FINISH can complete in a single call.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  // The cast only satisfies zlib's non-const pointer type; deflate does not write to its input.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts off the unused zero bytes, which would otherwise follow the gzip trailer in the file.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Creates missing parent folders too, and replaces a file of the same name. The temporary stream
// is flushed and closed at the end of its statement.
void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}
}  // namespace

void VrmlSeeds(const fs::path& root) {
  const fs::path folder = root / "vrml_reader";
  for (const auto& model : kModels) Put(folder, model[0], model[1]);
  Put(folder, "world.wrl.gz", Gzip(kModels[1][1]));
}
