// KvConvertCom: the engine's converter. Raster formats take the pages a raster save handed to a new
// engine document, or else the current page of an open document drawn into a picture; vector formats
// take the current page of an open document with the markups drawn into its markup data object, or
// the markups alone that a markup export drew into a new document.
#include <algorithm>
#include <climits>

#include "component_module.h"
#include "control/content/content_page.h"
#include "engine_content.h"
#include "interfaces/converter.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"
#include "output_pages.h"
#include "page_image.h"
#include "raster_writers.h"
#include "vector_outputs.h"

namespace lumen::engine {
namespace {

// The box that holds every point of the recorded markups, in document units.
bool MarkupBounds(const RecordingExportSink& markups, double* width, double* height) {
  int32_t right = INT_MIN, bottom = INT_MIN;
  for (const ExportSinkCall& call : markups.Calls()) {
    const auto& v = call.Values;
    auto take = [&](size_t from, size_t pairs) {
      for (size_t i = 0; i < pairs && from + 2 * i + 1 < v.size(); ++i)
        right = std::max(right, v[from + 2 * i]), bottom = std::max(bottom, v[from + 2 * i + 1]);
    };
    if (call.Operation == "PutLine" || call.Operation == "PutPicture") take(0, 2);
    if (call.Operation == "PutText") take(0, 1);
    if (call.Operation == "PutCircle" && v.size() >= 3) {
      right = std::max(right, v[0] + v[2]);
      bottom = std::max(bottom, v[1] + v[2]);
    }
    if (call.Operation == "PutPolyline" && !v.empty()) take(1, static_cast<size_t>(std::max(0, v[0])));
    if (call.Operation == "PutPolyPolygon" && !v.empty()) {
      const size_t rings = static_cast<size_t>(std::max(0, v[0]));
      if (v.size() > rings + 1) take(rings + 2, static_cast<size_t>(std::max(0, v[rings + 1])));
    }
  }
  if (right <= 0 || bottom <= 0) return false;
  *width = right + 1.0, *height = bottom + 1.0;
  return true;
}

class KvConverter final : public ComObject<NoDispatchMembers<IKvConverter>> {
 public:
  HRESULT put_KeepDrawingColors(LONG keep) override { return o_.keepDrawingColors = keep, S_OK; }
  HRESULT put_Monochrome(LONG mono) override { return o_.monochrome = mono, S_OK; }
  HRESULT put_MonoColor(COLORREF color) override { return o_.monoColor = color, S_OK; }
  HRESULT put_PenTableEnable(LONG enable) override { return o_.penTableEnable = enable, S_OK; }
  HRESULT put_PenScale(double scale) override { return o_.penScale = scale, S_OK; }
  HRESULT put_LineWeights(LONG) override { return S_OK; }

  HRESULT Convert(BSTR output_path, IKvEngineDocument* document, BSTR format, double units_to_mm, double, LONG,
                  LONG) override {
    const VectorFormat vector = VectorFormatOf(Utf8FromBstr(format));
    if (vector == VectorFormat::kNone) return ConvertRaster(output_path, document, format);
    const std::string path = Utf8FromBstr(output_path);
    if (path.empty()) return E_INVALIDARG;
    EngineContent* content = EngineContentOf(document);
    if (!content) return E_INVALIDARG;
    CDocumentFile& doc = content->Document();
    if (doc.Is3DModel) return E_NOTIMPL;
    const double width = std::max(doc.PageWidth, 1.0), height = std::max(doc.PageHeight, 1.0);
    // A page that knows its lines per inch is its paper; the caller's unit serves any other.
    if (const lumen::control::CContentPage* page = doc.ContentPage(doc.CurrentLayout, doc.CurrentPage);
        page && page->Header.HorzResolution > 0)
      units_to_mm = 25.4 / page->Header.HorzResolution;
    const OutputPages* output = OutputPagesOf(document);
    const RecordingExportSink* markups = output && output->hasMarkupData ? &output->markups : nullptr;
    PageDrawOptions page = o_;
    page.backColor = RGB(255, 255, 255);
    auto draw = [&](HDC dc, int w, int h, const VectorPlacement& placement) {
      DrawEnginePage(page, dc, document, 0, 0, 0, w, h, 0, 0, placement.scale, placement.scale);
      if (markups) PlayExportCalls(dc, *markups, placement, height);
    };
    return WriteVectorFile(vector, path, width, height, units_to_mm, draw, &error_) ? S_OK : E_FAIL;
  }

  HRESULT ConvertRaster(BSTR output_path, IKvEngineDocument* document, BSTR format) override {
    const std::string path = Utf8FromBstr(output_path);
    if (path.empty()) return E_INVALIDARG;
    const RasterFormat kind = RasterFormatOf(Utf8FromBstr(format));
    if (kind == RasterFormat::kNone) return E_NOTIMPL;
    std::vector<std::vector<uint8_t>> pages;
    if (const OutputPages* output = OutputPagesOf(document); output && !output->rasterPages.empty()) {
      pages = output->rasterPages;
    } else {
      PageImage image;
      if (HRESULT hr = RenderPageImage(document, o_, &image); FAILED(hr)) return hr;
      pages.push_back(std::move(image.dib));
    }
    if (!IsMultiPage(kind)) pages.resize(1);
    return WriteRasterFile(kind, pages, path, &error_) ? S_OK : E_FAIL;
  }

  // The markups alone, on a page of the size the document was told, or of their own extent (their y
  // runs up from the page's foot).
  HRESULT ConvertMarkup(BSTR output_path, IKvEngineDocument* document, BSTR format) override {
    const std::string path = Utf8FromBstr(output_path);
    if (path.empty()) return E_INVALIDARG;
    const VectorFormat vector = VectorFormatOf(Utf8FromBstr(format));
    if (vector == VectorFormat::kNone) return E_NOTIMPL;
    const OutputPages* output = OutputPagesOf(document);
    if (!output) return E_INVALIDARG;
    double width = output->pageWidth, height = output->pageHeight;
    if ((width <= 0 || height <= 0) && !MarkupBounds(output->markups, &width, &height)) width = height = 1.0;
    auto draw = [&](HDC dc, int, int, const VectorPlacement& placement) {
      PlayExportCalls(dc, output->markups, placement, height);
    };
    // Markup coordinates are whole document units, taken at the screen's 96 a inch.
    return WriteVectorFile(vector, path, width, height, 25.4 / 96, draw, &error_) ? S_OK : E_FAIL;
  }

 private:
  PageDrawOptions o_;
  std::string error_;
};

HRESULT CreateConverter(REFIID riid, void** object) { return CreateComInstance<KvConverter>(riid, object); }

}  // namespace
}  // namespace lumen::engine

LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreateConverter,
                              ::lumen::MakeGuid("{4E8A2C57-9B3F-4D16-A7C8-1F5E3B9D6A20}"), "KvConvertCom.KvConverter.1", kKvConverterProgId,
                              "KvConverter Class")
