#pragma once
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Element.h"

// Makes up to 10 button elements act as radio buttons: used as the press
// action of its members.
class SelectionGroup : public Behaviour {
 public:
  // The 11th and later are dropped.
  void Add(Element* element, Surface* selected, Surface* unselected);
  // -1 clears the selection.
  void Select(int i);
  int GetSelected() const { return selected_; }
  // Shrinks the group; a selection beyond it moves to the last member.
  void SetCount(int n);
  int Count() const { return count_; }
  void Act(Element& element) override;

 private:
  struct Member {
    Element* element;
    Surface* selected;
    Surface* unselected;
  };
  bool Valid(int i) const { return i >= 0 && i < count_; }
  Member members_[kMaxGroupMembers] = {};
  int count_ = 0;
  int selected_ = -1;
};
