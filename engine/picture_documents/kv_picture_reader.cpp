/*
 * Recognises a picture file by its first bytes and fills document nodes with its pages.
 * OpenDocument keeps the stream, the kind and the page count, and opens a TIFF's directory of
 * pages, but decodes no picture. GetNode finds or makes the node and, when it is to be loaded,
 * passes it to LoadPage, which decodes the file into a raster block or a metafile block. PutPage
 * comes last on both paths, so a node is marked loaded just when its block is complete.
 * OpenDocument must therefore have succeeded before GetNode is called.
 */
#include "kv_picture_reader.h"

#include <cmath>

#include "filter_module.h"
#include "gdi/gdi.h"
#include "image_files.h"
#include "metafile_pictures.h"
#include "oleauto/error_info.h"
#include "picture_bounds.h"

// Declared extern because a const object at namespace scope otherwise has internal linkage. They
// stand outside the namespace, where the module macro at the end names them.
extern const unsigned char kKvPictureComRegistryScript[];
extern const size_t kKvPictureComRegistryScript_size;

namespace lumen {
namespace {

using pictures::PictureKind;

// The child block of that type under the node, as the interface asked for.
template <class Block>
HRESULT CreateBlock(IKvNode* node, LONG type, ComPtr<Block>* block) {
  ComPtr<IDispatch> child;
  Variant index("");
  Variant kind(static_cast<int16_t>(type));
  // Success alone is not enough: the child must exist and also offer the block's own interface.
  if (FAILED(node->CreateChild(index, kind, VARIANT_FALSE, nullptr, child.put())) || !child ||
      FAILED(child->QueryInterface(Block::kIid, block->put_void())) || !*block)
    return E_FAIL;
  return S_OK;
}

// Dots per inch as the page keeps them: whole numbers; 200 when the file gives none.
double LinesPerInch(double resolution) { return resolution >= 1 ? std::round(resolution) : 200.0; }

}  // namespace

HRESULT KvPictureReader::Fail(const std::string& message) {
  return ReportError(E_FAIL, CLSID_KvPictureReader, kPictureReaderProgId, message);
}

HRESULT KvPictureReader::OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters*) {
  if (!dataObject || !document) return E_POINTER;
  dataObject_ = ComPtr<IKvDataObject>(dataObject);
  document_ = ComPtr<IKvDocument>(document);
  // State of an earlier document is dropped first, so an open that fails halfway leaves no old
  // TIFF pages or page count behind.
  contents_ = nullptr;
  tiff_ = nullptr;
  pages_ = 1;
  ComPtr<IStorage> storage;
  if (!TakeDataSource(dataObject, &stream_, &storage) || !stream_) return E_FAIL;
  uint8_t head[pictures::kPictureSignatureBytes] = {};
  ULONG read = 0;
  stream_->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  // A failed read counts as no bytes, so the kind is judged from read and not from whatever is in
  // head.
  if (FAILED(stream_->Read(head, sizeof head, &read))) read = 0;
  kind_ = pictures::KindOfPicture(head, read);
  // No message here: a file of another kind is simply not this reader's, whereas a damaged TIFF is
  // reported with its reason.
  if (kind_ == PictureKind::None) return E_FAIL;
  if (kind_ == PictureKind::Tiff) {
    tiff_ = std::make_unique<pictures::TiffPages>();
    std::string why;
    if (!tiff_->Open(stream_.get(), &why)) return Fail("The TIFF file cannot be read: " + why + ".");
    pages_ = tiff_->PageCount();
  }
  const LONG type = pictures::IsRasterKind(kind_) ? kv::Raster : kv::Vector_2D;
  if (FAILED(DescribeDocument(type, pictures::PictureFormatName(kind_)))) return E_FAIL;
  // Put here because kPutsTotalNodes is false for this class. Every kind but TIFF keeps the count
  // of 1 set above.
  Put(contents_.get(), kv::kTotalNodes, Variant(static_cast<int32_t>(pages_)));
  return S_OK;
}

HRESULT KvPictureReader::GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) {
  // A page the file does not have gets no node.
  LONG mode = 0, page = 0;
  // Pages count from 1, so with 3 pages both 0 and 4 are refused. An index that does not decode,
  // or has another mode, goes on to FindPageNode.
  if (SUCCEEDED(CKvFilterSupport::DecodeNodeIndex(&spec, &mode, &page)) && mode == 0 && (page < 1 || page > pages_)) {
    if (nodeObject) *nodeObject = nullptr;
    return Fail("The file has " + std::to_string(pages_) + " pages; page " + std::to_string(page) +
                " is not one of them.");
  }
  CKvFilterSupport::PageNode found;
  if (HRESULT hr = CKvFilterSupport::FindPageNode(contents_.get(), spec, load, nodeObject, &found); FAILED(hr)) return hr;
  // The node was found but no loading is due, so nothing is decoded.
  if (!found.toLoad) return S_OK;
  // A node that existed before this call is prepared before it is filled; one just created skips
  // this.
  if (!found.created) CKvFilterSupport::PrepareNodeForLoad(found.node.get());
  return LoadPage(found.node.get(), found.page);
}

bool KvPictureReader::ReadAll(std::vector<uint8_t>* bytes, std::string* why) {
  STATSTG stat{};
  // The limit is tested before the resize, so a huge file is refused without allocating memory for
  // it.
  if (FAILED(stream_->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > pictures::kMaxPictureBytes) {
    *why = "it is larger than this viewer opens";
    return false;
  }
  bytes->resize(size_t(stat.cbSize.QuadPart));
  // OpenDocument has already moved the position past the signature, and an earlier page load may
  // have left it at the end.
  stream_->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  // A short read counts as a failure even when the stream reports success, so the decoders get the
  // whole file or nothing.
  if (FAILED(stream_->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read)) || read != bytes->size()) {
    *why = "it cannot be read";
    return false;
  }
  return true;
}

HRESULT KvPictureReader::LoadPage(IKvNode* node, LONG page) {
  const std::string format = pictures::PictureFormatName(kind_);
  if (kind_ == PictureKind::Emf || kind_ == PictureKind::Wmf) return PutMetafile(node, page);
  DibPicture picture;
  pictures::PageFacts facts;
  std::string why;
  bool read = false;
  if (kind_ == PictureKind::Tiff) {
    // Node pages count from 1, TIFF pages from 0.
    read = tiff_->ReadPage(page - 1, &picture, &facts, &why);
  } else {
    std::vector<uint8_t> bytes;
    read = ReadAll(&bytes, &why);
    // At most one of these three tests matches the kind, and after a failed ReadAll none runs, so
    // why keeps the first reason.
    if (read && kind_ == PictureKind::Png) read = pictures::ReadPng(bytes, &picture, &facts, &why);
    if (read && kind_ == PictureKind::Jpeg) read = pictures::ReadJpeg(bytes, &picture, &facts, &why);
    if (read && kind_ == PictureKind::Bmp) read = pictures::ReadBmp(bytes, &picture, &facts, &why);
  }
  if (!read) return Fail("The " + format + " picture cannot be shown: " + why + ".");
  if (FAILED(PutRaster(node, page, picture, facts))) return Fail("The " + format + " picture's raster could not be made.");
  return S_OK;
}

// The page's name, its resolution and its paper: what the picture covers.
void KvPictureReader::PutPage(IKvNode* node, LONG page, double lpiX, double lpiY, const KvBounds& media) {
  Put(node, kv::kNodeID, Variant("Page " + std::to_string(page)));
  Put(node, kv::kLoaded, Variant(true));
  Put(node, kv::kLpiX, Variant(lpiX));
  Put(node, kv::kLpiY, Variant(lpiY));
  Put(node, kv::kMediaMinX, Variant(double(media.left)));
  Put(node, kv::kMediaMinY, Variant(double(media.top)));
  Put(node, kv::kMediaMaxX, Variant(double(media.right)));
  Put(node, kv::kMediaMaxY, Variant(double(media.bottom)));
}

HRESULT KvPictureReader::PutRaster(IKvNode* node, LONG page, const DibPicture& picture,
                                   const pictures::PageFacts& facts) {
  ComPtr<IKvRasterBlock> block;
  if (HRESULT hr = CreateBlock(node, kv::kChildRasterBlock, &block); FAILED(hr)) return hr;
  const double lpi_x = LinesPerInch(facts.resolutionX);
  // A file that gives one resolution uses it for both directions: 300 and 0 become 300 and 300.
  // With neither, both become 200.
  const double lpi_y = LinesPerInch(facts.resolutionY > 0 ? facts.resolutionY : facts.resolutionX);
  if (HRESULT hr = PutDibPicture(block.get(), picture, static_cast<LONG>(lpi_x), static_cast<LONG>(lpi_y),
                                 facts.compression.empty() ? "None" : facts.compression);
      FAILED(hr))
    return hr;
  // The paper is measured in pixels, so a picture of 1700 pixels at 200 per inch is 8.5 inches
  // wide.
  PutPage(node, page, lpi_x, lpi_y, KvBounds{0, 0, picture.width, picture.height});
  return S_OK;
}

HRESULT KvPictureReader::PutMetafile(IKvNode* node, LONG page) {
  std::vector<uint8_t> bytes;
  pictures::MetafilePage metafile;
  std::string why;
  const std::string format = pictures::PictureFormatName(kind_);
  bool read = ReadAll(&bytes, &why);
  if (read)
    read = kind_ == PictureKind::Emf ? pictures::ReadEnhancedMetafile(bytes, &metafile, &why)
                                     : pictures::ReadWindowsMetafile(bytes, &metafile, &why);
  if (!read) return Fail("The " + format + " picture cannot be shown: " + why + ".");
  bytes = {};
  ComPtr<IKvMetafileBlock> block;
  HRESULT hr = CreateBlock(node, kv::kChildMetafileBlock, &block);
  // The block is told the full size first, then gets the bits in one piece, then is closed. Each
  // step runs only if the one before succeeded, and hr keeps the first failure.
  if (SUCCEEDED(hr)) hr = block->BeginData(static_cast<LONG>(metafile.bits.size()), &metafile.frame, MM_ANISOTROPIC, 1);
  if (SUCCEEDED(hr)) hr = block->WriteData(static_cast<LONG>(metafile.bits.size()), metafile.bits.data());
  if (SUCCEEDED(hr)) hr = block->End();
  if (FAILED(hr)) return Fail("The " + format + " picture's metafile could not be made.");
  // The page reaches one unit past the frame's right and bottom edges: a frame ending at 815 gives
  // a page ending at 816.
  const KvBounds& f = metafile.frame;
  PutPage(node, page, std::round(metafile.pixelsPerInchX), std::round(metafile.pixelsPerInchY),
          KvBounds{f.left, f.top, f.right + 1, f.bottom + 1});
  return S_OK;
}

}  // namespace lumen

// At global scope, hence the full names; it ties the class to its module name, class id, type
// library and registry script.
LUMEN_FILTER_MODULE(lumen::KvPictureReader, "KvPictureCom", "KvPictureReader", lumen::CLSID_KvPictureReader,
                    lumen::LIBID_KVPICTURECOMLib, kKvPictureComRegistryScript, kKvPictureComRegistryScript_size)
