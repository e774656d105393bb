#include "ghostscript_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ghostscript_text.h"
#include "kernel/files.h"

namespace lumen::stellent {
namespace {

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > maxBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->resize(size);
  in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
  return static_cast<uint64_t>(in.gcount()) == size;
}

// The next number of a PPM header, skipping blanks and comments.
bool HeaderNumber(const std::vector<uint8_t>& f, size_t* at, uint64_t* value) {
  while (*at < f.size()) {
    if (f[*at] == '#') {
      while (*at < f.size() && f[*at] != '\n') ++*at;
    } else if (f[*at] == ' ' || f[*at] == '\t' || f[*at] == '\r' || f[*at] == '\n') {
      ++*at;
    } else {
      break;
    }
  }
  uint64_t v = 0;
  size_t digits = 0;
  while (*at < f.size() && f[*at] >= '0' && f[*at] <= '9' && digits < 10) {
    v = v * 10 + (f[*at] - '0');
    ++*at;
    ++digits;
  }
  *value = v;
  return digits > 0 && digits < 10;
}

}  // namespace

bool ReadPpmAsDib(const std::vector<uint8_t>& file, uint64_t maxPixels, int* width, int* height,
                  std::vector<uint8_t>* rows) {
  if (file.size() < 2 || file[0] != 'P' || file[1] != '6') return false;
  size_t at = 2;
  uint64_t w = 0, h = 0, max = 0;
  if (!HeaderNumber(file, &at, &w) || !HeaderNumber(file, &at, &h) || !HeaderNumber(file, &at, &max)) return false;
  if (max != 255 || w == 0 || h == 0 || w * h > maxPixels || at >= file.size()) return false;
  ++at;  // the one blank after the header
  if ((file.size() - at) / 3 / w < h) return false;
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  rows->assign(stride * h, 0);
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* in = file.data() + at + y * w * 3;
    uint8_t* out = rows->data() + (h - 1 - y) * stride;
    for (uint64_t x = 0; x < w; ++x) {
      out[x * 3] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3];
    }
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

GhostscriptRenderer::GhostscriptRenderer(bool encapsulated, GhostscriptLimits limits)
    : encapsulated_(encapsulated), limits_(limits) {}

GhostscriptRenderer::~GhostscriptRenderer() {
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

std::vector<std::string> GhostscriptRenderer::Arguments(const std::string& device, const std::string& output) const {
  std::vector<std::string> a = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device,
                                "-sOutputFile=" + output};
  if (encapsulated_) a.push_back("-dEPSCrop");
  return a;
}

HRESULT GhostscriptRenderer::Open(const std::string& path, std::string* error) {
  // A name that starts with "-" would be read as a switch.
  path_ = path.starts_with("/") ? path : "./" + path;
  if (folder_.empty()) folder_ = CreateTempFolder("wren");
  if (folder_.empty()) {
    *error = "No private temporary folder could be made for the PostScript interpreter.";
    return E_FAIL;
  }
  const std::string textFile = folder_ + "/text.xml";
  std::vector<std::string> args = Arguments("txtwrite", textFile);
  args.insert(args.end(), {"-dTextFormat=0", "-f", path_});
  GhostscriptResult run = RunGhostscript(args, limits_, folder_);
  std::vector<uint8_t> xml;
  const bool read = ReadWholeFile(textFile, limits_.fileBytes, &xml);
  std::remove(textFile.c_str());
  if (run.status != GhostscriptStatus::Done || !read) {
    *error = DescribeFailure(run, limits_.seconds);
    if (error->empty()) *error = "The PostScript interpreter wrote no pages.";
    return E_FAIL;
  }
  texts_ = ReadGhostscriptTexts(std::string_view(reinterpret_cast<const char*>(xml.data()), xml.size()), kMaxPages);
  if (texts_.empty()) {
    *error = "The PostScript program has no pages.";
    return E_FAIL;
  }
  return S_OK;
}

std::string GhostscriptRenderer::PageFile(int index) const {
  return folder_ + "/page" + std::to_string(index + 1) + ".ppm";
}

HRESULT GhostscriptRenderer::RenderBatch(int index, std::string* error) {
  // One interpreter run draws the page asked for and the few after it: the program is read from its
  // start for every run, so pages one run at a time would cost the square of their number.
  const int last = std::min(index + kBatchPages, PageCount());
  const std::string pattern = folder_ + "/batch%d.ppm";
  std::vector<std::string> args = Arguments("ppmraw", pattern);
  args.insert(args.end(), {"-r" + std::to_string(kDotsPerInch), "-dFirstPage=" + std::to_string(index + 1),
                           "-dLastPage=" + std::to_string(last), "-f", path_});
  GhostscriptResult run = RunGhostscript(args, limits_, folder_);
  // The run numbers its pages from 1; they take the names of the document's pages.
  for (int page = index; page < last; ++page) {
    std::error_code ec;
    std::filesystem::rename(folder_ + "/batch" + std::to_string(page - index + 1) + ".ppm", PageFile(page), ec);
  }
  if (run.status != GhostscriptStatus::Done) {
    *error = DescribeFailure(run, limits_.seconds);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT GhostscriptRenderer::DrawPage(int index, HDC dc, DrawnPage* page, std::string* error) {
  if (index < 0 || index >= PageCount()) {
    *error = "The document has " + std::to_string(PageCount()) + " pages, not " + std::to_string(index + 1) + ".";
    return E_INVALIDARG;
  }
  const std::string pageFile = PageFile(index);
  std::error_code ec;
  if (!std::filesystem::exists(pageFile, ec))
    if (HRESULT hr = RenderBatch(index, error); FAILED(hr)) return hr;
  std::vector<uint8_t> ppm;
  const bool read = ReadWholeFile(pageFile, limits_.fileBytes, &ppm);
  std::remove(pageFile.c_str());
  if (!read) {
    *error = "The PostScript interpreter drew no picture of page " + std::to_string(index + 1) + ".";
    return E_FAIL;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> rows;
  if (!ReadPpmAsDib(ppm, kMaxPixels, &width, &height, &rows)) {
    *error = "The picture of page " + std::to_string(index + 1) + " is too large or unreadable.";
    return E_FAIL;
  }
  ppm = {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biXPelsPerMeter = info.bmiHeader.biYPelsPerMeter = 7874;  // 200 dpi
  page->width = double(width) * 72.0 / kDotsPerInch;
  page->height = double(height) * 72.0 / kDotsPerInch;
  const int w = static_cast<int>(std::lround(page->width));
  const int h = static_cast<int>(std::lround(page->height));
  if (StretchDIBits(dc, 0, 0, w, h, 0, 0, width, height, rows.data(), &info, DIB_RGB_COLORS, SRCCOPY) == 0) {
    *error = "The picture of page " + std::to_string(index + 1) + " could not be recorded.";
    return E_FAIL;
  }
  page->texts = texts_[static_cast<size_t>(index)];
  return S_OK;
}

}  // namespace lumen::stellent
