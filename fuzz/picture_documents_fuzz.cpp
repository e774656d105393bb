// Picture files as the engine's own reader takes them: told by their signature, then every TIFF page
// decoded through libtiff (and our Group 3 lines), a PNG, JPEG or BMP decoded, an EMF checked record
// by record and a WMF played into an EMF.
#include "fuzz/fuzz_support.h"
#include "image_files.h"
#include "metafile_pictures.h"
#include "picture_kind.h"
#include "tiff_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumen::pictures;
  const std::span<const uint8_t> bytes(data, size);
  lumen::DibPicture picture;
  PageFacts facts;
  MetafilePage metafile;
  std::string why;
  switch (KindOfPicture(data, size)) {
    case PictureKind::Tiff: {
      lumen::ComPtr<IStream> stream = lumen::fuzz::OnGlobalMemory<IStream>(data, size, CreateStreamOnHGlobal);
      TiffPages tiff;
      if (stream && tiff.Open(stream.get(), &why))
        for (int page = 0; page < tiff.PageCount() && page < 8; ++page) tiff.ReadPage(page, &picture, &facts, &why);
      break;
    }
    case PictureKind::Png: ReadPng(bytes, &picture, &facts, &why); break;
    case PictureKind::Jpeg: ReadJpeg(bytes, &picture, &facts, &why); break;
    case PictureKind::Bmp: ReadBmp(bytes, &picture, &facts, &why); break;
    case PictureKind::Emf: ReadEnhancedMetafile(bytes, &metafile, &why); break;
    case PictureKind::Wmf: ReadWindowsMetafile(bytes, &metafile, &why); break;
    case PictureKind::None: break;
  }
  return 0;
}
