#include "gradient_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "kernel/unicode.h"

namespace prism {

namespace {

std::string LowerAscii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 128 ? static_cast<char>(std::tolower(c)) : '?');
  return out;
}

std::string FileName(std::u16string_view path) {
  size_t slash = path.find_last_of(u'\\');
  return LowerAscii(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

int HexDigit(const std::string& s, size_t at) {
  if (at >= s.size()) return -1;
  char c = s[at];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Three hex digits at `at`, each over 15; alpha 0. Unchanged unless all three are there.
void ReadNameColour(const std::string& s, size_t at, MapColour* colour) {
  int r = HexDigit(s, at), g = HexDigit(s, at + 1), b = HexDigit(s, at + 2);
  if (r < 0 || g < 0 || b < 0) return;
  *colour = MapColour{r / 15.0f, g / 15.0f, b / 15.0f, 0.0f};
}

void ReadNameCentre(const std::string& s, GradientMap* g) {
  int d[4];
  for (int i = 0; i < 4; ++i)
    if ((d[i] = HexDigit(s, 9 + i)) < 0) return;
  g->centreX = (16 * d[0] + d[1] - 128) / 100.0;
  g->centreY = (16 * d[2] + d[3] - 128) / 100.0;
}

void ParseName(const std::string& s, GradientMap* g) {
  auto at = [&](size_t i) { return i < s.size() ? s[i] : '\0'; };
  char a = at(7), b = at(8);
  size_t first = 9, second = 13;
  bool centred = false;
  auto corner = [&](uint32_t type) { g->type = type, first = 10, second = 14; };
  if (a == 'n' && b == '_') g->type = 1;
  else if ((a == 's' && b == '_') || a == 'v') g->type = 2;
  else if (a == 'e' || a == 'h') g->type = 3;
  else if (a == 'w') g->type = 4;
  else if (a == 'n' && b == 'e') corner(5);
  else if (a == 'n' && b == 'w') corner(6);
  else if (a == 's' && b == 'e') corner(7);
  else if (a == 's' && b == 'w') corner(8);
  else if (a == 's' && (b == 'q' || b == 'p')) g->type = b == 'q' ? 9 : 10, first = 14, second = 18, centred = true;
  else if (a == 'n' || a == 's') {
    if (g->type == 9 || g->type == 10) first = 13, second = 17, centred = true;
  } else {
    g->type = 0;
  }
  if (centred) ReadNameCentre(s, g);
  ReadNameColour(s, first, &g->colour1);
  ReadNameColour(s, second, &g->colour2);
}

// The numbers of a ".gdf" value: separated by blanks or commas, each kept to its digits, "-" and ".".
std::vector<double> GdfNumbers(const std::string& value) {
  std::vector<double> out;
  std::string token;
  auto flush = [&] {
    std::string kept;
    bool digits = false, allZero = true;
    for (char c : token)
      if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
        kept.push_back(c);
        if (c >= '0' && c <= '9') digits = true, allZero = allZero && c == '0';
      }
    double v = std::strtod(kept.c_str(), nullptr);
    if (v != 0 || (digits && allZero)) out.push_back(v);
    token.clear();
  };
  for (char c : value) {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!token.empty()) flush();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty()) flush();
  return out;
}

void GdfType(const std::string& v, GradientMap* g) {
  if (v.empty()) return;
  char a = v[0];
  if (a == 'e' || a == 'h') g->type = 3;
  else if (a == 'v') g->type = 2;
  else if (a == 'w') g->type = 4;
  else if (a == 'n') {
    if (v.size() == 1) g->type = 1;
    else if (v == "ne") g->type = 5;
    else if (v == "nw") g->type = 6;
  } else if (a == 's') {
    if (v.size() == 1) g->type = 2;
    else if (v == "se") g->type = 7;
    else if (v == "sp") g->type = 10;
    else if (v == "sq") g->type = 9;
    else if (v == "sw") g->type = 8;
  }
}

void GdfColour(const std::vector<double>& n, MapColour* c) {
  if (n.size() < 3) return;
  float* part[3] = {&c->r, &c->g, &c->b};
  for (int i = 0; i < 3; ++i)
    if (n[i] >= 0 && n[i] <= 255) *part[i] = static_cast<float>(n[i] / 255);
}

void ReadGdf(const std::string& path, GradientMap* g) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 1023) line.resize(1023);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "type") {
      GdfType(value, g);
    } else if (key == "center") {
      std::vector<double> n = GdfNumbers(value);
      double* centre[2] = {&g->centreX, &g->centreY};
      for (size_t i = 0; i < 2 && n.size() >= 2; ++i)
        if (n[i] + 78 >= 0 && n[i] + 78 <= 255) *centre[i] = (n[i] + 78) / 100 - double(1.28f);
    } else if (key == "color1") {
      GdfColour(GdfNumbers(value), &g->colour1);
    } else if (key == "color2") {
      GdfColour(GdfNumbers(value), &g->colour2);
    }
  }
}

// The distance from c to [0, 1].
double DistanceToUnit(double c) { return c < 0 ? -c : c > 1 ? c - 1 : 0; }

float Blend(float a, float b, double t) {
  return static_cast<float>(std::clamp(a + (b - a) * t, 0.0, 1.0));
}

}  // namespace

bool IsGradientName(std::u16string_view path) {
  std::string name = FileName(path);
  return name.size() >= 9 && name.compare(0, 7, "$$grad_") == 0 && name.compare(name.size() - 2, 2, "$$") == 0;
}

bool IsGradientFile(std::u16string_view path) {
  return path.size() >= 4 && LowerAscii(path.substr(path.size() - 4)) == ".gdf";
}

GradientMap GradientMap::FromPath(std::u16string_view path) {
  GradientMap g;
  g.type = 0;
  g.colour1 = g.colour2 = MapColour{1, 0, 0, 1};
  if (IsGradientFile(path))
    ReadGdf(lumen::Utf16ToUtf8(path), &g);
  else if (IsGradientName(path))
    ParseName(FileName(path), &g);
  return g;
}

void GradientMap::ComputeSquareExtents() {
  extentsComputed = 1;
  double cx = centreX + 0.5, cy = centreY + 0.5;
  double nx = DistanceToUnit(cx), ny = DistanceToUnit(cy);
  nearDistance = nx * aspect > ny ? nx : ny;
  double fx = std::fabs(cx - (cx < 0.5 ? 1 : 0)), fy = std::fabs(cy - (cy < 0.5 ? 1 : 0));
  farDistance = fx * aspect > fy ? fx : fy;
}

void GradientMap::ComputeRadialExtents() {
  extentsComputed = 1;
  if (!useAspect) aspect = 1.0f;
  double f = aspect, x = (centreX + 0.5) * f, y = centreY + 0.5;
  double dx = x < 0 ? -x : x > f ? x - f : 0, dy = y < 0 ? -y : y > 1 ? y - 1 : 0;
  nearDistance = std::sqrt(dx * dx + dy * dy);
  double fx = std::max(std::fabs(x), std::fabs(x - f)), fy = std::max(std::fabs(y), std::fabs(y - 1));
  farDistance = std::sqrt(fx * fx + fy * fy);
}

void GradientMap::ComputeAngles() {
  if (!useAspect) aspect = 1.0f;
  double f = aspect, x = (centreX + 0.5) * f, y = centreY + 0.5;
  auto toward = [&](double cx, double cy) {
    double a = std::atan2(cy - y, cx - x);
    return a < 0 ? a + 2 * M_PI : a;
  };
  int column = x <= 0 ? 0 : x >= f ? 2 : 1, row = y <= 0 ? 0 : y >= 1 ? 2 : 1;
  // Corners (x in units of f, y) toward which the start and end angles point, by column and row.
  static const double kCorners[3][3][4] = {
      {{1, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 1}},
      {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 1}},
      {{1, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 1, 0}},
  };
  if (column == 1 && row == 1) {
    startAngle = 0, endAngle = 10.0;
  } else {
    const double* c = kCorners[column][row];
    startAngle = toward(c[0] * f, c[1]);
    endAngle = toward(c[2] * f, c[3]);
  }
  while (endAngle < startAngle) endAngle += 2 * M_PI;
}

MapColour GradientMap::ColourAt(double u, double v) {
  double f2 = double(aspect) * aspect, t = 0;
  switch (type) {
    case 1: t = v; break;
    case 2: t = 1 - v; break;
    case 3: t = u; break;
    case 4: t = 1 - u; break;
    case 5:
    case 8:
      t = useAspect ? (v + f2 * u) / (f2 + 1) : (v + u) / 2;
      if (type == 8) t = 1 - t;
      break;
    case 6:
    case 7:
      t = useAspect ? (f2 * u - (v - 1)) / (f2 + 1) : (u + 1 - v) / 2;
      if (type == 6) t = 1 - t;
      break;
    case 9:
    case 10: {
      if (type == 9) ComputeSquareExtents(); else ComputeRadialExtents();
      double reach = type == 9 ? std::max(std::fabs(v - centreY - 0.5), std::fabs(u - centreX - 0.5))
                               : std::hypot(u * aspect - (centreX + 0.5) * aspect, v - (centreY + 0.5));
      // A gradient whose near and far distances meet has nowhere to blend: colour 1 throughout.
      t = farDistance != nearDistance ? (reach - nearDistance) / (farDistance - nearDistance) : 0;
      break;
    }
    default: return colour2;
  }
  return MapColour{Blend(colour1.r, colour2.r, t), Blend(colour1.g, colour2.g, t), Blend(colour1.b, colour2.b, t),
                   Blend(colour1.a, colour2.a, t)};
}

}  // namespace prism
