/*
 * A pressed member reaches Act, which finds its index and leaves the swap of images to Select, so
 * that one member at a time shows its selected image.
 */
#include "frontend/widgets/SelectionGroup.h"

void SelectionGroup::Add(Element* element, Surface* selected, Surface* unselected) {
  if (count_ < kMaxGroupMembers) members_[count_++] = Member{element, selected, unselected};
}

void SelectionGroup::Select(int i) {
  // The old member is reset first, so choosing the same index again still ends with its selected
  // image.
  if (Valid(selected_)) members_[selected_].element->SetImage(members_[selected_].unselected);
  selected_ = i;
  if (Valid(i)) members_[i].element->SetImage(members_[i].selected);
}

void SelectionGroup::SetCount(int n) {
  if (n < 0) n = 0;
  if (n > kMaxGroupMembers) n = kMaxGroupMembers;
  count_ = n;
  if (selected_ >= n) {
    // An emptied group gives -1, and then no image is touched.
    selected_ = n - 1;
    if (selected_ >= 0) members_[selected_].element->SetImage(members_[selected_].selected);
  }
}

void SelectionGroup::Act(Element& element) {
  for (int i = 0; i < count_; ++i) {
    if (members_[i].element != &element) continue;
    if (i != selected_) Select(i);
    return;
  }
}
