// KvConvertCom: the engine's converter, writing the current page of an engine document as a raster
// image (PNG or BMP) with the drawing options set before.
#include <algorithm>
#include <cctype>

#include "component_module.h"
#include "interfaces/converter.h"
#include "oleauto/bstr.h"
#include "oleauto/dispatch_table.h"
#include "page_image.h"

namespace lumen::engine {
namespace {

enum class ImageKind { None, Png, Bmp };

// The format by its identifier or extension, without regard to case ("PNG", "png", ".bmp").
ImageKind KindOf(BSTR format) {
  std::string name = Utf8FromBstr(format);
  if (!name.empty() && name[0] == '.') name.erase(0, 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  if (name == "PNG") return ImageKind::Png;
  if (name == "BMP") return ImageKind::Bmp;
  return ImageKind::None;
}

class KvConverter final : public ComObject<NoDispatchMembers<IKvConverter>> {
 public:
  HRESULT put_KeepDrawingColors(LONG keep) override { return o_.keepDrawingColors = keep, S_OK; }
  HRESULT put_Monochrome(LONG mono) override { return o_.monochrome = mono, S_OK; }
  HRESULT put_MonoColor(COLORREF color) override { return o_.monoColor = color, S_OK; }
  HRESULT put_PenTableEnable(LONG enable) override { return o_.penTableEnable = enable, S_OK; }
  HRESULT put_PenScale(double scale) override { return o_.penScale = scale, S_OK; }
  HRESULT put_LineWeights(LONG) override { return S_OK; }
  HRESULT Convert(BSTR output_path, IKvEngineDocument* document, BSTR format, double, double, LONG, LONG) override {
    return ConvertRaster(output_path, document, format);
  }
  HRESULT ConvertRaster(BSTR output_path, IKvEngineDocument* document, BSTR format) override {
    const std::string path = Utf8FromBstr(output_path);
    if (path.empty()) return E_INVALIDARG;
    const ImageKind kind = KindOf(format);
    if (kind == ImageKind::None) return E_NOTIMPL;
    PageImage image;
    if (HRESULT hr = RenderPageImage(document, o_, &image); FAILED(hr)) return hr;
    const bool written = kind == ImageKind::Png ? WritePng(image, path) : WriteBmp(image, path);
    return written ? S_OK : E_FAIL;
  }
  // Markups belong to the control's markup engine; this converter writes pages only.
  HRESULT ConvertMarkup(BSTR, IKvEngineDocument*, BSTR) override { return E_NOTIMPL; }

 private:
  PageDrawOptions o_;
};

HRESULT CreateConverter(REFIID riid, void** object) { return CreateComInstance<KvConverter>(riid, object); }

}  // namespace
}  // namespace lumen::engine

LUMEN_ENGINE_COMPONENT_MODULE(::lumen::engine::CreateConverter,
                              ::lumen::MakeGuid("{4E8A2C57-9B3F-4D16-A7C8-1F5E3B9D6A20}"), "KvConvertCom.KvConverter.1", kKvConverterProgId,
                              "KvConverter Class")
