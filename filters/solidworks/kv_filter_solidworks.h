// CKvFilterSolidWorks, the filter of the module Kestrel: SolidWorks parts, assemblies and drawings,
// compound files whose header stream names "moHeader_c". OpenDocument describes the document (its
// kind by the file name, its release by the file version) and attaches the file's preview; GetNode
// loads a node from the file's display lists and copies the summary properties into the document.
#pragma once

#include <string>

#include "archive.h"
#include "drawing_stream.h"
#include "interfaces/kv_blocks.h"
#include "sheet_items.h"
#include "tessellation_data.h"
#include "kv_filter_object.h"
#include "oleauto/error_info.h"

namespace lumen {

inline constexpr CLSID CLSID_KvFilterSolidWorks = MakeGuid("{8D3CA7CF-F4EF-11D3-BFAF-00A0C9442C18}");
inline constexpr GUID LIBID_KESTRELLib = MakeGuid("{8D3CA7C2-F4EF-11D3-BFAF-00A0C9442C18}");

// The block name of an assembly component: its name cut before its last at sign and after a last "/"
// that is not its first character, else its third name, else "Part" and its index.
std::string ComponentBlockName(const solidworks::moViewerComponentData_c& component, size_t index);

class CKvFilterSolidWorks final
    : public KvFilterObject<CKvFilterSolidWorks, SupportErrorInfoImpl<IKvFilter>> {
 public:
  HRESULT OpenDocument(IKvDataObject* dataObject, IKvDocument* document, IKvFilters* filters) override;
  HRESULT GetNode(VARIANT spec, VARIANT_BOOL load, IDispatch** nodeObject) override;

  // The shape the framework's filter object asks for; the source of this filter is a storage, which
  // OpenDocument tests itself.
  HRESULT RecogniseFormat(IStream*, LONG*, std::string*) { return E_FAIL; }
  // NodeID "Default", Loaded FALSE, Default and DirectionY TRUE.
  void PutCreationDefaults(IKvNode* node);
  // Reads the display lists into the current node; the summary information and the node attributes
  // follow unless the load was aborted.
  HRESULT LoadNode(IKvNode* node);

  // The readers of parts and assemblies, given the filter object: one shaded 3D block for a part, one
  // placed block per component for an assembly, listed in BlockRefs.
  static void ReadPart(solidworks::ArchiveReader& ar, void* filter);
  static void ReadAssembly(solidworks::ArchiveReader& ar, void* filter);
  static void ReadDrawing(solidworks::ArchiveReader& ar, void* filter);

  // A drawing: one node per sheet with a sheet block for the sheet's items and one for each view on it.
  void LoadDrawing(solidworks::ArchiveReader& ar);
  void LoadSeparateViews(solidworks::ArchiveReader& ar, const std::vector<std::string>& names);
  // The items of a sheet's or view's list into `block`, with the drawing's text settings.
  void DrawItems(const solidworks::suDynList& list, IKvSheetBlock* block, solidworks::SheetMode mode);

  // Raised by the drawing reader.
  bool searchable_ = false;
  LONG nodeTotal_ = 0;

 private:
  HRESULT CheckHeader() const;
  std::string StoragePath() const;
  void PutSummaryInformation();
  HRESULT Fail(const std::string& why);
  // Clears the abort flag, fires Progress and answers whether the sinks asked to abort.
  bool ReportProgress(LONG percent);
  // A child 3D block of the current node at `index`, or null.
  ComPtr<IKvBlock3D> CreateBlock(const Variant& index);
  // The face's own colour when it has one, then its strips; a face that claims more than it holds is
  // skipped and logged.
  // One component's block: named, listed, placed and ended; false when no block could be made.
  bool DrawComponent(const solidworks::uoTempAssemblySHDData_c& record, size_t index, IKvBlockRefs* list);
  void SendFace(IKvBlock3D* block, const solidworks::uoTempFaceTessData_c& face, const solidworks::mgXform_c* placement);

  // A sheet block child of the current node at `index`, or null.
  ComPtr<IKvSheetBlock> CreateSheetBlock(LONG index);
  // Sheet j's node (the requested one for sheet 0; found or made by name for the others, the one
  // before marked loaded), its paper, and its block; null stops the read.
  ComPtr<IKvSheetBlock> PrepareSheet(int32_t j, const solidworks::DrawingSheet& sheet,
                                     std::vector<std::string>* names);
  // The current node's page is the sheet's paper, from its lower left corner at the origin, when the
  // sheet stores a size that can be paper.
  void PutSheetPaper(const solidworks::DrawingSheet& sheet);
  // False stops the read; a view on a sheet that is not there is passed over.
  bool DrawView(const solidworks::DrawingView& view, int32_t m, const std::vector<std::string>& names);
  // Edge set `set` of the view's bucket as open polylines; `hidden` edges go grey and dashed by the
  // bucket's values, and black and solid after each.
  void DrawEdgeSet(IKvSheetBlock* block, const solidworks::DrawingView& view, int set, bool hidden);

  solidworks::SheetTextState text_;
  ComPtr<IStorage> root_;
  ComPtr<IKvNode> node_;
  int kind_ = -1;
  uint32_t fileVersion_ = 0;
};

}  // namespace lumen
