// KvPictureReader, the engine's own reader of picture files (module KvPictureCom): TIFF, PNG, JPEG
// and BMP files become raster documents, one page node a picture of the file with one raster block;
// enhanced and Windows metafiles become drawings of one page with one metafile block. It takes a
// file only by its signature. The engine tries it after the registered format filters; it is no
// filter of the filters key, so the user's filter list does not show it.
#pragma once

#include <memory>
#include <vector>

#include "kv_filter_object.h"
#include "picture_kind.h"
#include "tiff_pages.h"

namespace lumen {

inline constexpr CLSID CLSID_KvPictureReader = MakeGuid("{3E0C6F51-8B2A-4D17-A9E4-52C1D7B08F36}");
inline constexpr GUID LIBID_KVPICTURECOMLib = MakeGuid("{3E0C6F52-8B2A-4D17-A9E4-52C1D7B08F36}");
inline constexpr const char* kPictureReaderProgId = "KvPictureCom.KvPictureReader";

class KvPictureReader final : public KvFilterObject<KvPictureReader>, public OwnOpenAndGetNode {
 public:
  static constexpr bool kPutsTotalNodes = false;

  HRESULT OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) override;
  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;

 private:
  HRESULT LoadPage(IKvNode* node, LONG page);
  void PutPage(IKvNode* node, LONG page, double lpiX, double lpiY, const KvBounds& media);
  HRESULT PutRaster(IKvNode* node, LONG page, const DibPicture& picture, const pictures::PageFacts& facts);
  HRESULT PutMetafile(IKvNode* node, LONG page);
  bool ReadAll(std::vector<uint8_t>* bytes, std::string* why);
  HRESULT Fail(const std::string& message);

  pictures::PictureKind kind_ = pictures::PictureKind::None;
  std::unique_ptr<pictures::TiffPages> tiff_;
  int pages_ = 1;
};

}  // namespace lumen
