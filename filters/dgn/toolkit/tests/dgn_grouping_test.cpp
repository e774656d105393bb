// The grouping pass: announced components become child lists closed by end markers.
#include <gtest/gtest.h>

#include <vector>

#include "core/dgn_file.h"
#include "elements/dgn_generic_element.h"

namespace dgn {
namespace {

struct Built {
  DgnFile file;
  std::vector<DgnElement*> elements;
  // One element per count; a count above 0 makes a header announcing that many components.
  explicit Built(const std::vector<int32_t>& counts) {
    for (int32_t count : counts) {
      auto* element = new DgnGenericElement(&file);
      element->SetFlags(0);
      element->SetChildCount(count);
      elements.push_back(element);
    }
  }
  DgnElement* operator[](size_t i) const { return elements[i]; }
};

TEST(DgnGroupingTest, AnnouncedComponentsJoinTheirHeader) {
  Built b({3, 0, 0, 0, 0});
  dgn_group_complex_elements(&b.file);
  EXPECT_TRUE(b[0]->GetFlags() & kFlagComplexHeader);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(b[i]->GetOwner(), b[0]) << i;
  EXPECT_TRUE(b[1]->GetFlags() & kFlagComplex);
  EXPECT_TRUE(b[2]->GetFlags() & kFlagComplex);
  EXPECT_FALSE(b[3]->GetFlags() & kFlagComplex);
  ASSERT_NE(b[0]->GetEndMarker(), nullptr);
  EXPECT_EQ(b[3]->GetNext(), b[0]->GetEndMarker());
  EXPECT_EQ(b[0]->GetEndMarker()->GetNext(), b[4]);
  EXPECT_EQ(b[4]->GetOwner(), &b.file);
  // A second pass changes nothing.
  dgn_group_complex_elements(&b.file);
  EXPECT_EQ(b[3]->GetNext(), b[0]->GetEndMarker());
  EXPECT_EQ(b[0]->GetEndMarker()->GetNext(), b[4]);
}

TEST(DgnGroupingTest, AHeaderCutShortByTheFileGetsNoChildList) {
  Built b({2, 0});
  dgn_group_complex_elements(&b.file);
  EXPECT_EQ(b[1]->GetOwner(), b[0]);
  EXPECT_EQ(b[0]->GetChildCount(), 0);
  EXPECT_EQ(b[0]->GetEndMarker(), nullptr);
}

TEST(DgnGroupingTest, ANestedHeaderLastIsClosedBeforeIt) {
  Built b({2, 0, 1, 0});
  b[2]->SetFlags(kFlagComplexHeader);
  dgn_group_complex_elements(&b.file);
  EXPECT_EQ(b[0]->GetChildCount(), 1);
  EXPECT_EQ(b[1]->GetNext(), b[0]->GetEndMarker());
  ASSERT_NE(b[2]->GetEndMarker(), nullptr);
  EXPECT_EQ(b[3]->GetOwner(), b[2]);
  EXPECT_EQ(b[3]->GetNext(), b[2]->GetEndMarker());
}

TEST(DgnGroupingTest, NestedHeadersInsideNestInTurn) {
  Built b({3, 2, 0, 0, 0});
  dgn_group_complex_elements(&b.file);
  // The outer list closes after the third element, the inner one just before it.
  EXPECT_EQ(b[3]->GetNext(), b[1]->GetEndMarker());
  EXPECT_EQ(b[1]->GetEndMarker()->GetNext(), b[0]->GetEndMarker());
  EXPECT_EQ(b[0]->GetEndMarker()->GetNext(), b[4]);
  // Destroying the outer header takes everything inside it.
  b[0]->Destroy(1);
  EXPECT_EQ(b.file.GetNext(), b[4]);
}

TEST(DgnGroupingTest, ANestedHeaderClaimingMoreThanItsListHoldsStopsAtTheListsEnd) {
  // The outer header holds the inner one and one more; the inner one claims three.
  Built b({2, 3, 0, 0, 0});
  dgn_group_complex_elements(&b.file);
  ASSERT_NE(b[0]->GetEndMarker(), nullptr);
  EXPECT_EQ(b[2]->GetNext(), b[0]->GetEndMarker());
  EXPECT_EQ(b[1]->GetEndMarker(), nullptr);
  EXPECT_EQ(b[3]->GetOwner(), &b.file);
  b[0]->Destroy(1);
  EXPECT_EQ(b.file.GetNext(), b[3]);
}

}  // namespace
}  // namespace dgn
