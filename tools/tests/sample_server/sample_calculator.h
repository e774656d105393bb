// The interface and identities of the sample server that the tools' tests register, list and create.
#pragma once

#include "com/unknown.h"

struct ISampleCalculator : IUnknown {
  LUMEN_INTERFACE(IUnknown, "{C41E2B7A-6D0F-4A8B-93E1-5A7D2C0B1E01}");
  virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
  // E_INVALIDARG for a zero divisor.
  virtual HRESULT Divide(LONG a, LONG b, LONG* quotient) = 0;
  // Objects of the class alive in the module now.
  virtual HRESULT LiveObjects(LONG* count) = 0;

 protected:
  ~ISampleCalculator() = default;
};

namespace sample {

inline constexpr CLSID kCalculatorClsid = lumen::MakeGuid("{C41E2B7A-6D0F-4A8B-93E1-5A7D2C0B1E02}");
inline constexpr GUID kLibraryId = lumen::MakeGuid("{C41E2B7A-6D0F-4A8B-93E1-5A7D2C0B1E03}");
inline constexpr const char* kProgId = "LumenSample.Calculator.1";
inline constexpr const char* kVersionIndependentProgId = "LumenSample.Calculator";
inline constexpr const char* kDescription = "Calculator Class";

}  // namespace sample
