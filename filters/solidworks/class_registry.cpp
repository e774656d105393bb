// The classes an archive stream may create by name. A class the filter does not read yet is not
// listed: a stream that names it fails with a bad-class error that names it.
#include <string_view>

#include "analytic_data.h"
#include "archive.h"
#include "archive_containers.h"
#include "component_properties.h"
#include "feature_records.h"
#include "lights.h"
#include "line_fonts.h"
#include "model_environment.h"
#include "tessellation_data.h"
#include "view_bucket.h"

namespace lumen::solidworks {

const ArchiveClass* FindArchiveClass(std::string_view name) {
  static const ArchiveClass* const kClasses[] = {
      &suObArray::kClass,       &CObArray::kClass,
      &CObList::kClass,         &CByteArray::kClass,
      &CDWordArray::kClass,     &moComponentPropertyHolder::kClass,
      &moComponentProperty::kClass, &uiLFConfig_c::kClass,
      &moLineStyle_c::kClass,   &uiLineFontMgr_c::kClass,
      &uiUserModelEnv_c::kClass, &uiSplitterInfo_c::kClass,
      &uiViewBucket_c::kClass,  &moViewerComponentData_c::kClass,
      &moVisualProperties_c::kClass, &gcFCAnalyticData_c::kClass,
      &gcFCPlane_c::kClass,     &gcFCCylinder_c::kClass,
      &gcFCCone_c::kClass,      &gcFCSphere_c::kClass,
      &gcFCTorus_c::kClass,     &gcFCEdgeData_c::kClass,
      &gcFCLine_c::kClass,      &gcFCCircle_c::kClass,
      &gcFCEllipse_c::kClass,   &uoTempFaceTessData_c::kClass,
      &uoTempBodyTessData_c::kClass, &uoTempPartTessData_c::kClass,
      &uoTempAssemblySHDData_c::kClass, &uoTempSubAssemblySHDData_c::kClass,
      &uoTempAssemblySHDDataArray_c::kClass, &uoTempAssemblyWFRData_c::kClass,
      &uoTempAssemblyWFRDataArray_c::kClass, &moLight_c::kClass,
      &moAmbientLight_c::kClass, &moDirectionLight_c::kClass,
      &moSpotLight_c::kClass,   &moPointLight_c::kClass,
      &moEyeLight_c::kClass,    &moNodeName_c::kClass,
      &moFolder_c::kClass,      &moSketchBitmap_c::kClass,
      &moSketchBitmapData_c::kClass, &uiLayerMgr_c::kClass,
      &uoBodyPropInfo_c::kClass,
  };
  for (const ArchiveClass* cls : kClasses)
    if (name == cls->name) return cls;
  return nullptr;
}

}  // namespace lumen::solidworks
