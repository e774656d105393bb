// A filter built only for the engine's tests: it takes sources that begin with "LUMENTEXT" and loads
// each further line as a named text area of one 2D block, 100 units apart down the page. Lines that
// begin with "@" draw instead, so that tests know every pixel a page should show:
//   @color r g b / @fill r g b        the pen and fill colours of what follows
//   @line x1 y1 x2 y2 / @polygon x y x y ...
//   @raster w h rrggbb                 a raster block of one colour covering (0, 0)-(w, h)
//   @picture w h angle rrggbb          the node's child 0: a w x h raster block of one colour with
//                                      CropMaxX w - 1 and CropMaxY h - 1, the node's InitialRotation
//                                      the angle (when not 0); "@picture w h" alone: no crop values
//   @metafile l t r b rrggbb           a metafile block of a filled rectangle, its bounds l t r b
//   @node tx ty s ... @end             a node attached to the page, scaled by s and moved by (tx, ty)
//   @unreadable                        the load fails, as a drawing the filter took but cannot read
// Registered into each test's own registry under the filters key as KvFilterLumenText ("*.ltx").
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/metafile.h"

#include "com/activation.h"
#include "com/registry_value.h"
#include "com/server_module.h"
#include "interfaces/kv_blocks.h"
#include "kv_filter_object.h"

namespace lumen {
namespace {

constexpr CLSID kTextFilterClsid = MakeGuid("{A51E7C3B-2D94-4E6F-8B01-9C4D7E2A5F16}");
constexpr char kFilterKey[] = "Software\\Kelvanto\\KvFilters\\KvFilterLumenText";

class KvFilterLumenText final : public KvFilterObject<KvFilterLumenText, IKvFilterSetup> {
 public:
  // Two settings, kept in the registry beside the filter's key, shown by the engine's setup dialog.
  HRESULT GetSettings(IDispatch** settings) override {
    if (!settings) return E_POINTER;
    *settings = nullptr;
    ComPtr<IKvAttributes> set;
    if (FAILED(CreateInstanceByProgID(kv::kAttributeProgId, CLSCTX_ALL, &set)) || !set) return E_FAIL;
    const std::string folder = RegReadString(HKEY_CURRENT_USER, kFilterKey, "FontFolder").value_or("/fonts");
    const bool frames = RegReadString(HKEY_CURRENT_USER, kFilterKey, "ShowFrames").value_or("1") == "1";
    Bstr folder_name("FontFolder"), frames_name("ShowFrames");
    set->PutAttribute(folder_name.get(), Variant(folder), kv::kAttributeDefault);
    set->PutAttribute(frames_name.get(), Variant(frames), kv::kAttributeDefault);
    *settings = set.Detach();
    return S_OK;
  }
  HRESULT PutSettings(IDispatch* settings) override {
    ComPtr<IKvAttributes> set;
    if (!settings || FAILED(settings->QueryInterface(IKvAttributes::kIid, set.put_void()))) return E_FAIL;
    Variant folder, frames;
    Bstr folder_name("FontFolder"), frames_name("ShowFrames");
    if (FAILED(set->GetAttribute(folder_name.get(), nullptr, &folder)) || folder.vt != VT_BSTR ||
        FAILED(set->GetAttribute(frames_name.get(), nullptr, &frames)) || frames.vt != VT_BOOL)
      return E_FAIL;
    RegWriteString(HKEY_CURRENT_USER, kFilterKey, "FontFolder", Utf8FromBstr(folder.bstrVal));
    RegWriteString(HKEY_CURRENT_USER, kFilterKey, "ShowFrames", frames.boolVal ? "1" : "0");
    return S_OK;
  }
  HRESULT GetFilterClassId(BSTR* id) override {
    if (!id) return E_POINTER;
    *id = BstrFromUtf8(FormatGuid(kTextFilterClsid));
    return S_OK;
  }

  HRESULT RecogniseFormat(IStream* stream, LONG* docType, std::string* format) {
    lines_.clear();
    std::string all;
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0 && all.size() < (1 << 20))
      all.append(buffer, got);
    if (all.rfind("LUMENTEXT", 0) != 0) return E_FAIL;
    size_t start = all.find('\n');
    while (start != std::string::npos && start + 1 < all.size()) {
      size_t end = all.find('\n', start + 1);
      std::string line = all.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines_.push_back(line);
      start = end;
    }
    *docType = kv::Vector_2D;
    *format = "Lumen Text";
    return S_OK;
  }
  void PutCreationDefaults(IKvNode* node) {
    Put(node, kv::kNodeID, Variant("Sheet 1"));
    Put(node, kv::kLoaded, Variant(false), kv::kAttributeDefault);
  }
  HRESULT LoadNode(IKvNode* page) {
    std::vector<Level> levels;
    if (FAILED(Begin(page, &levels))) return E_FAIL;
    for (size_t i = 0; i < lines_.size(); ++i) {
      Level& at = levels.back();
      const std::string& line = lines_[i];
      if (line[0] != '@') {
        Bstr name(line);
        const double top = 100.0 * static_cast<double>(i);
        at.block->AddNamedArea(0, top, 1000, top + 80, 0, 0, 0, 0, 0, name.get());
        continue;
      }
      std::istringstream words(line.substr(1));
      std::string command;
      words >> command;
      std::vector<double> v;
      std::string colour;
      for (std::string word; words >> word;) {
        if (word.size() == 6 && word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos &&
            (command == "raster" || command == "metafile" || command == "picture"))
          colour = word;
        else
          v.push_back(std::atof(word.c_str()));
      }
      if (command == "unreadable") return E_FAIL;
      if (command == "color" && v.size() == 3) at.block->SetColor(RGB(v[0], v[1], v[2]));
      if (command == "fill" && v.size() == 3) at.block->SetFillColor(RGB(v[0], v[1], v[2]));
      if (command == "line" && v.size() == 4) at.block->AddLine(v[0], v[1], v[2], v[3]);
      if (command == "polygon" && v.size() >= 6) {
        const LONG count = static_cast<LONG>(v.size() / 2);
        at.block->AddFilledPolygons(1, &count, count, v.data(), 0);
      }
      if (command == "raster" && v.size() == 2) AddRaster(at.node.get(), at.list.get(), LONG(v[0]), LONG(v[1]), colour);
      if (command == "metafile" && v.size() == 4) AddMetafile(at.node.get(), at.list.get(), v, colour);
      if (command == "picture" && (v.size() == 2 || v.size() == 3)) AddPicture(at.node.get(), v, colour);
      if (command == "node" && v.size() == 3) {
        ComPtr<IDispatch> made;
        ComPtr<IKvNode> nested;
        Variant key("nested" + std::to_string(i)), type(static_cast<int32_t>(kv::kChildNode)), descriptor;
        contents_->CreateChild(key, type, VARIANT_FALSE, nullptr, made.put());
        if (!made || FAILED(made->QueryInterface(IKvNode::kIid, nested.put_void()))) return E_FAIL;
        Variant none("");
        if (FAILED(at.node->AddChild(none, made.get(), VARIANT_FALSE, &descriptor)) || descriptor.vt != VT_DISPATCH)
          return E_FAIL;
        at.node->TakeNode(made.get());
        ComPtr<IKvBlockPlacement> placement;
        descriptor.pdispVal->QueryInterface(IKvBlockPlacement::kIid, placement.put_void());
        if (!placement) return E_FAIL;
        placement->Scale(1, v[2], v[2], 1);
        placement->Translate(1, v[0], v[1], 0);
        if (FAILED(Begin(nested.get(), &levels))) return E_FAIL;
      }
      if (command == "end" && levels.size() > 1) {
        End(&levels.back());
        levels.pop_back();
      }
    }
    while (!levels.empty()) {
      End(&levels.back());
      levels.pop_back();
    }
    Put(page, kv::kLoaded, Variant(true));
    return S_OK;
  }

 private:
  // A node being filled: its block list and its 2D block.
  struct Level {
    ComPtr<IKvNode> node;
    ComPtr<IKvBlockRefs> list;
    ComPtr<IKvBlock2D> block;
  };
  HRESULT Begin(IKvNode* node, std::vector<Level>* levels) {
    Level level;
    level.node = ComPtr<IKvNode>(node);
    if (FAILED(CreateInstanceByProgID(kv::kBlockRefsProgId, CLSCTX_INPROC_SERVER, &level.list)) || !level.list)
      return E_FAIL;
    ComPtr<IDispatch> child = MakeBlock(node, kv::kChild2DBlock);
    if (!child || FAILED(child->QueryInterface(IKvBlock2D::kIid, level.block.put_void())) || !level.block) return E_FAIL;
    level.list->AddBlock(child.get());
    levels->push_back(std::move(level));
    return S_OK;
  }
  void End(Level* level) {
    level->block->End();
    Put(level->node.get(), kv::kBlockRefs, Variant(static_cast<IDispatch*>(level->list.get())));
  }
  static ComPtr<IDispatch> MakeBlock(IKvNode* node, LONG kind) {
    ComPtr<IDispatch> child;
    Variant index(""), type(static_cast<int16_t>(kind));
    node->CreateChild(index, type, VARIANT_FALSE, nullptr, child.put());
    return child;
  }
  static uint32_t Colour(const std::string& rrggbb) { return static_cast<uint32_t>(std::strtoul(rrggbb.c_str(), nullptr, 16)); }
  void AddRaster(IKvNode* node, IKvBlockRefs* list, LONG width, LONG height, const std::string& rrggbb) {
    ComPtr<IDispatch> child = MakeBlock(node, kv::kChildRasterBlock);
    ComPtr<IKvRasterBlock> raster;
    if (!child || FAILED(child->QueryInterface(IKvRasterBlock::kIid, raster.put_void()))) return;
    FillRaster(raster.get(), width, height, rrggbb);
    list->AddBlock(child.get());
  }
  static void FillRaster(IKvRasterBlock* raster, LONG width, LONG height, const std::string& rrggbb) {
    Bstr none("None");
    raster->BeginRaster(width, height, 24, 0, 0, none.get(), 0, nullptr);
    const uint32_t rgb = Colour(rrggbb);
    const LONG stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> row(static_cast<size_t>(stride), 0);
    for (LONG x = 0; x < width; ++x) {
      row[size_t(x) * 3] = BYTE(rgb), row[size_t(x) * 3 + 1] = BYTE(rgb >> 8), row[size_t(x) * 3 + 2] = BYTE(rgb >> 16);
    }
    for (LONG y = 0; y < height; ++y) raster->WriteRows(5, y, 1, stride, row.data());
    raster->End();
  }
  // A picture as a raster document's node holds it: child 0, with the crop its filter states.
  void AddPicture(IKvNode* node, const std::vector<double>& v, const std::string& rrggbb) {
    ComPtr<IDispatch> child;
    node->CreateChild(Variant(int32_t{0}), Variant(static_cast<int16_t>(kv::kChildRasterBlock)), VARIANT_FALSE, nullptr,
                      child.put());
    ComPtr<IKvRasterBlock> raster;
    if (!child || FAILED(child->QueryInterface(IKvRasterBlock::kIid, raster.put_void()))) return;
    const LONG width = LONG(v[0]), height = LONG(v[1]);
    FillRaster(raster.get(), width, height, rrggbb);
    if (v.size() < 3) return;
    Put(raster.get(), kv::kCropMaxX, Variant(double(width - 1)));
    Put(raster.get(), kv::kCropMaxY, Variant(double(height - 1)));
    if (v[2] != 0) Put(node, kv::kInitialRotation, Variant(v[2]));
  }
  void AddMetafile(IKvNode* node, IKvBlockRefs* list, const std::vector<double>& box, const std::string& rrggbb) {
    ComPtr<IDispatch> child = MakeBlock(node, kv::kChildMetafileBlock);
    ComPtr<IKvMetafileBlock> metafile;
    if (!child || FAILED(child->QueryInterface(IKvMetafileBlock::kIid, metafile.put_void()))) return;
    const RECT rect{LONG(box[0]), LONG(box[1]), LONG(box[2]), LONG(box[3])};
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    const uint32_t rgb = Colour(rrggbb);
    HBRUSH brush = CreateSolidBrush(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    RECT fill{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    std::vector<BYTE> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteEnhMetaFile(picture);
    const KvBounds bounds{rect.left, rect.top, rect.right, rect.bottom};
    metafile->BeginData(static_cast<LONG>(bytes.size()), &bounds, 8, 1);
    metafile->WriteData(static_cast<LONG>(bytes.size()), bytes.data());
    metafile->End();
    list->AddBlock(child.get());
  }

  std::vector<std::string> lines_;
};

const ServerClass kClasses[] = {{.clsid = kTextFilterClsid,
                                 .progId = "LumenTest.KvFilterLumenText.1",
                                 .versionIndependentProgId = "LumenTest.KvFilterLumenText",
                                 .description = "KvFilterLumenText Class",
                                 .getClassObject = &ClassFactory<KvFilterLumenText>::GetClassObject}};
const ServerModule kModule(kClasses);

}  // namespace
}  // namespace lumen

LUMEN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  return lumen::kModule.GetClassObject(clsid, riid, object);
}
LUMEN_EXPORT HRESULT DllCanUnloadNow() { return lumen::ServerModule::CanUnloadNow(); }
LUMEN_EXPORT HRESULT DllRegisterServer() {
  if (HRESULT hr = lumen::kModule.RegisterClasses(); FAILED(hr)) return hr;
  const std::pair<const char*, const char*> values[] = {{"ProgID", "LumenTest.KvFilterLumenText"},
                                                        {"Group", "Text"},
                                                        {"Format", "Lumen Text Format"},
                                                        {"Extension", "*.ltx"},
                                                        {"Version", "1.0.0.0"}};
  for (const auto& [name, value] : values)
    if (!lumen::RegWriteString(HKEY_LOCAL_MACHINE, lumen::kFilterKey, name, value)) return SELFREG_E_CLASS;
  return S_OK;
}
LUMEN_EXPORT HRESULT DllUnregisterServer() {
  lumen::RegRemoveTree(HKEY_LOCAL_MACHINE, lumen::kFilterKey);
  return lumen::kModule.UnregisterClasses();
}
