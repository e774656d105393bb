#include "analytic_data.h"

namespace lumen::solidworks {

const ArchiveClass gcFCEdgeData_c::kClass{"gcFCEdgeData_c", nullptr, &CreateArchiveObject<gcFCEdgeData_c>};
const ArchiveClass gcFCLine_c::kClass{"gcFCLine_c", &gcFCEdgeData_c::kClass, &CreateArchiveObject<gcFCLine_c>};
const ArchiveClass gcFCCircle_c::kClass{"gcFCCircle_c", &gcFCEdgeData_c::kClass, &CreateArchiveObject<gcFCCircle_c>};
const ArchiveClass gcFCEllipse_c::kClass{"gcFCEllipse_c", &gcFCEdgeData_c::kClass,
                                         &CreateArchiveObject<gcFCEllipse_c>};
const ArchiveClass gcFCAnalyticData_c::kClass{"gcFCAnalyticData_c", nullptr,
                                              &CreateArchiveObject<gcFCAnalyticData_c>};
const ArchiveClass gcFCPlane_c::kClass{"gcFCPlane_c", &gcFCAnalyticData_c::kClass, &CreateArchiveObject<gcFCPlane_c>};
const ArchiveClass gcFCCylinder_c::kClass{"gcFCCylinder_c", &gcFCAnalyticData_c::kClass,
                                          &CreateArchiveObject<gcFCCylinder_c>};
const ArchiveClass gcFCCone_c::kClass{"gcFCCone_c", &gcFCAnalyticData_c::kClass, &CreateArchiveObject<gcFCCone_c>};
const ArchiveClass gcFCSphere_c::kClass{"gcFCSphere_c", &gcFCAnalyticData_c::kClass,
                                        &CreateArchiveObject<gcFCSphere_c>};
const ArchiveClass gcFCTorus_c::kClass{"gcFCTorus_c", &gcFCSphere_c::kClass, &CreateArchiveObject<gcFCTorus_c>};

void gcFCEdgeData_c::Serialize(ArchiveReader& ar) {
  first_.Read(ar);
  second_.Read(ar);
  word1_ = ar.ReadLong();
  box_.Read(ar);
  word2_ = ar.ReadLong();
}

void gcFCLine_c::Serialize(ArchiveReader& ar) {
  gcFCEdgeData_c::Serialize(ar);
  point_.Read(ar);
  vector_.Read(ar);
}

void gcFCCircle_c::Serialize(ArchiveReader& ar) {
  gcFCEdgeData_c::Serialize(ar);
  centre_.Read(ar);
  value_ = ar.ReadDouble();
  vector_.Read(ar);
}

void gcFCEllipse_c::Serialize(ArchiveReader& ar) {
  gcFCEdgeData_c::Serialize(ar);
  centre_.Read(ar);
  value1_ = ar.ReadDouble();
  value2_ = ar.ReadDouble();
  vector1_.Read(ar);
  vector2_.Read(ar);
}

void gcFCAnalyticData_c::Serialize(ArchiveReader& ar) {
  edges_.Serialize(ar);
}

void gcFCPlane_c::Serialize(ArchiveReader& ar) {
  gcFCAnalyticData_c::Serialize(ar);
  point_.Read(ar);
  vector_.Read(ar);
}

void gcFCAxial_c::Serialize(ArchiveReader& ar) {
  gcFCAnalyticData_c::Serialize(ar);
  point_.Read(ar);
  vector_.Read(ar);
  value1_ = ar.ReadDouble();
  value2_ = ar.ReadDouble();
}

void gcFCSphere_c::Serialize(ArchiveReader& ar) {
  gcFCAnalyticData_c::Serialize(ar);
  centre_.Read(ar);
  value_ = ar.ReadDouble();
}

void gcFCTorus_c::Serialize(ArchiveReader& ar) {
  gcFCSphere_c::Serialize(ar);
  vector_.Read(ar);
  secondValue_ = ar.ReadDouble();
}

}  // namespace lumen::solidworks
