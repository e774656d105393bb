#include "ghostscript_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ghostscript_text.h"
#include "private_folder.h"
#include "ppm_picture.h"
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

}  // namespace

GhostscriptRenderer::GhostscriptRenderer(bool encapsulated, GhostscriptLimits limits)
    : encapsulated_(encapsulated), limits_(limits) {}

GhostscriptRenderer::~GhostscriptRenderer() { RemovePrivateFolder(folder_); }

std::vector<std::string> GhostscriptRenderer::Arguments(const std::string& device, const std::string& output) const {
  std::vector<std::string> a = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device,
                                "-sOutputFile=" + output};
  if (encapsulated_) a.push_back("-dEPSCrop");
  return a;
}

HRESULT GhostscriptRenderer::Open(const std::string& path, std::string* error) {
  // A name that starts with "-" would be read as a switch.
  path_ = path.starts_with("/") ? path : "./" + path;
  if (folder_.empty()) folder_ = MakePrivateFolder();
  if (folder_.empty()) {
    *error = "No private temporary folder could be made for the PostScript interpreter.";
    return E_FAIL;
  }
  const std::string textFile = folder_ + "/text.xml";
  std::vector<std::string> args = Arguments("txtwrite", textFile);
  args.insert(args.end(), {"-dTextFormat=0", "-f", path_});
  // The first page is drawn while the text run counts the pages, so that it is ready to show as
  // soon as the count is known.
  std::vector<std::string> first = Arguments("ppmraw", PageFile(0));
  first.insert(first.end(), {"-r" + std::to_string(kDotsPerInch), "-dFirstPage=1", "-dLastPage=1", "-f", path_});
  const std::vector<GhostscriptResult> runs = RunGhostscriptTogether({args, first}, limits_, folder_);
  const GhostscriptResult& run = runs.front();
  // A page the second run left unfinished is drawn again when it is asked for.
  if (runs.back().status != GhostscriptStatus::Done) std::remove(PageFile(0).c_str());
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
  // start for every run, so pages one run at a time would cost the square of their number. The
  // first page shown is drawn alone, so that it shows as soon as it can.
  const int last = std::min(index + (shownAny_ ? kBatchPages : 1), PageCount());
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
  DibPicture picture;
  if (!ReadPpmPicture(ppm, kMaxPixels, &picture)) {
    *error = "The picture of page " + std::to_string(index + 1) + " is too large or unreadable.";
    return E_FAIL;
  }
  ppm = {};
  page->width = double(picture.width) * 72.0 / kDotsPerInch;
  page->height = double(picture.height) * 72.0 / kDotsPerInch;
  if (!DrawPicture(dc, picture, 0, 0, static_cast<int>(std::lround(page->width)),
                   static_cast<int>(std::lround(page->height)))) {
    *error = "The picture of page " + std::to_string(index + 1) + " could not be recorded.";
    return E_FAIL;
  }
  page->texts = texts_[static_cast<size_t>(index)];
  shownAny_ = true;
  return S_OK;
}

}  // namespace lumen::stellent
