// The SolidWorks filter as the engine drives it: SolidWorks files made in a temporary folder (header,
// version names, preview, summary properties, display lists), opened through a fresh engine document.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_writer.h"
#include "engine/document_tree/testing/server_registration.h"
#include "filters/framework/testing/filter_test_support.h"
#include "interfaces/kv_block_content.h"
#include "interfaces/kv_child_walk.h"
#include "storage/property_storage.h"
#include "testing/test_support.h"

namespace lumen::solidworks::testing {

using Bytes = std::vector<uint8_t>;

// A packed DIB: the 40-byte header with biClrUsed `colours`, the palette that implies (grey ramps) and
// the pixel bytes.
inline Bytes PackedDib(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours,
                       const Bytes& pixels) {
  ArchiveWriter w;
  // The pixel byte count comes from the vector and is not checked against width, height and bits,
  // so a caller can make a picture whose header and data disagree.
  w.Dword(40).Long(width).Long(height).Word(1).Word(bits).Dword(compression).Dword(static_cast<uint32_t>(pixels.size()));
  w.Long(0).Long(0).Dword(colours).Dword(0);
  // A count of 0 means the full palette of the bit depth: 8 bits give 256 entries (1024 bytes), 4
  // bits give 16, 24 bits none. A count other than 0 is taken as it is, even above 8 bits.
  const uint32_t entries = colours ? colours : bits <= 8 ? 1u << bits : 0;
  for (uint32_t i = 0; i < entries; ++i) w.Byte(uint8_t(i)).Byte(uint8_t(i)).Byte(uint8_t(i)).Byte(0);
  w.Raw(pixels);
  return w.bytes();
}

// The "Preview" stream: the DIB's byte count, then the DIB.
inline Bytes PreviewStream(const Bytes& dib) {
  ArchiveWriter w;
  w.Dword(static_cast<uint32_t>(dib.size())).Raw(dib);
  return w.bytes();
}

// Describes one file for Write to make. An empty preview, displayLists or viewBucketLists means
// the stream is left out, so these fields cannot ask for a stream of no bytes.
struct SolidWorksFile {
  uint32_t version = 3000;
  const char* header = "Header";
  Bytes headerBytes = HeaderStream();
  Bytes preview;
  Bytes displayLists;                      // empty: none
  const char* displayListName = "Contents/DisplayLists";
  Bytes viewBucketLists;                   // a drawing's "Contents/VBLists"; empty: none
  // The values are borrowed: a string set through Text must live until Write has returned.
  std::vector<std::pair<PROPID, PROPVARIANT>> summary;  // summary information properties

  bool Write(const std::string& path) const {
    CompoundFile file;
    file.Storage("_DL_VERSION_" + std::to_string(version)).Storage("_MO_VERSION_" + std::to_string(version));
    // With the two version storages and the header stream, ThirdPty brings even the barest file to
    // four root elements. With three, the file version reads as 0 (see the storage access tests).
    file.Storage("ThirdPty").Stream(header, headerBytes);
    if (!preview.empty()) file.Stream("Preview", preview);
    if (!displayLists.empty()) file.Stream(displayListName, displayLists);
    if (!viewBucketLists.empty()) file.Stream("Contents/VBLists", viewBucketLists);
    if (!file.Write(path)) return false;
    // The properties go in by a second pass that opens the finished file again, so the file must
    // be written first.
    return summary.empty() || WriteSummary(path);
  }

 private:
  bool WriteSummary(const std::string& path) const {
    const std::u16string wide = Utf8ToUtf16(path);
    ComPtr<IStorage> root;
    if (FAILED(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, root.put())))
      return false;
    ComPtr<IPropertySetStorage> sets;
    ComPtr<IPropertyStorage> set;
    // PROPSETFLAG_ANSI fits the VT_LPSTR strings that Text makes. STGM_CREATE replaces a set that
    // is already there.
    if (FAILED(root->QueryInterface(IPropertySetStorage::kIid, sets.put_void())) ||
        FAILED(sets->Create(FMTID_SummaryInformation, nullptr, PROPSETFLAG_ANSI,
                            STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, set.put())))
      return false;
    for (const auto& [id, value] : summary) {
      PROPSPEC spec{PRSPEC_PROPID, {id}};
      if (FAILED(set->WriteMultiple(1, &spec, &value, PID_FIRST_USABLE))) return false;
    }
    // Inner before outer: the set writes out its values and is released, then the commit of the
    // root decides the result.
    set->Commit(0);
    set = nullptr;
    return SUCCEEDED(root->Commit(0));
  }
};

// The variant points at the caller's characters, so it must not be cleared with PropVariantClear,
// which would free memory that it does not own.
inline PROPVARIANT Text(const char* text) {
  PROPVARIANT v{};
  v.vt = VT_LPSTR;
  v.pszVal = const_cast<LPSTR>(text);
  return v;
}

inline PROPVARIANT Short(int16_t n) {
  PROPVARIANT v{};
  v.vt = VT_I2;
  v.iVal = n;
  return v;
}

// The sheet blocks of a node, in order.
inline std::vector<const kv::Content2D*> SheetBlocksOf(IDispatch* node) {
  // The pointers hold no reference, as `data` is released after each child. Use them only while
  // the node keeps its blocks.
  std::vector<const kv::Content2D*> blocks;
  kv::ForEachChild(node, [&](IKvChildren*, LONG, const VARIANT&, LONG type, IDispatch* child) {
    ComPtr<IKvBlockData> data;
    if (type == kv::kChildSheetBlock && SUCCEEDED(child->QueryInterface(IID_IKvBlockData, data.put_void())))
      blocks.push_back(data->Get2D());
    return true;
  });
  return blocks;
}

class SolidWorksFilterTest : public ::testing::Test {
 public:
  void SetUp() override { lumen::testing::RegisterServers({LUMEN_VEM_ENGINE_PATH, LUMEN_KESTREL_PATH}); }
  // The filter is released before the document closes. A test that opened nothing has no document
  // to close.
  void TearDown() override {
    filter_ = nullptr;
    if (document_) document_->Close();
  }

  HRESULT Open(const std::string& path) {
    return lumen::testing::OpenWithFilter("Kestrel.KvFilterSolidWorks", path, &document_, &filter_);
  }
  // A failed write is recorded as a test failure, but the open still runs and its result is
  // returned.
  HRESULT OpenFile(const std::string& name, const SolidWorksFile& file) {
    const std::string path = dir_ / name;
    EXPECT_TRUE(file.Write(path)) << name;
    return Open(path);
  }
  HRESULT GetNode(const Variant& spec, bool load, ComPtr<IDispatch>* node = nullptr) {
    return lumen::testing::GetFilterNode(filter_.get(), spec, load, node);
  }
  static Variant Attribute(IUnknown* object, const char* name, LONG* flags = nullptr) {
    return lumen::testing::NodeAttribute(object, name, flags);
  }
  ComPtr<IDispatch> Contents() { return lumen::testing::ContentsOf(document_.get()); }

  // The document's thumbnail raster, or null.
  const kv::ContentRaster* Thumbnail() {
    Variant value = Attribute(document_.get(), kv::kThumbnail);
    ComPtr<IKvBlockData> data;
    if (value.vt != VT_DISPATCH || !value.pdispVal ||
        FAILED(value.pdispVal->QueryInterface(IID_IKvBlockData, data.put_void())))
      return nullptr;
    // Keeps the block alive after the local references go, since the raster belongs to it. The
    // next call replaces this reference, so do not use an earlier raster after that.
    thumbnail_ = data;
    return data->GetRaster();
  }

 protected:
  // Declared first and so destroyed last: the folder goes only after the interfaces below are
  // released.
  lumen::testing::TempDir dir_;
  ComPtr<IKvDocument> document_;
  ComPtr<IKvFilter> filter_;
  ComPtr<IKvBlockData> thumbnail_;
};

}  // namespace lumen::solidworks::testing
