/*
 * Frame runs one tick: Update tests the triggers and may call Act, then Draw hands the element to
 * its painter. The calls are virtual, so a Container passes both steps on to its children. Images,
 * painters, behaviours, triggers and children are borrowed and must outlive their use here.
 */
#include "frontend/widgets/Element.h"

#include "frontend/surface/Surface.h"
#include "frontend/widgets/Behaviours.h"
#include "frontend/widgets/Painters.h"

Element::Element(Surface* image, Painter* painter, Behaviour* behaviour)
    : image_(image), painter_(painter), behaviour_(behaviour) {
  if (image) rect_ = {0, 0, image->GetWidth(), image->GetHeight()};
}

void Element::Draw() {
  if (active_ && image_ && painter_) painter_->Paint(*this);
}

void Element::Act() {
  if (active_ && behaviour_) behaviour_->Act(*this);
}

void Element::Update() {
  bool fired = false;
  // Test stands left of || so that every trigger runs, even after one has fired.
  if (active_ && enabled_ && triggerCount_ > 0)
    for (int i = 0; i < triggerCount_; ++i) fired = triggers_[i]->Test(*this) || fired;
  if (!fired) Act();
}

void Element::Frame() {
  if (!IsActive()) return;
  Update();
  Draw();
}

void Element::AddTrigger(HitTest* trigger) {
  if (trigger && triggerCount_ < kMaxTriggers) triggers_[triggerCount_++] = trigger;
}

void Container::Add(Element* child) {
  if (child && childCount_ < kMaxChildren) children_[childCount_++] = child;
}

void Container::Draw() {
  if (!IsActive()) return;
  for (int i = 0; i < childCount_; ++i) children_[i]->Draw();
}

void Container::Act() {
  for (int i = 0; i < childCount_; ++i) children_[i]->Act();
}

void Container::Update() {
  if (!IsActive()) return;
  for (int i = 0; i < childCount_; ++i) children_[i]->Update();
}

void Container::SetZ(int z) {
  // Taken before Element::SetZ overwrites the old z: going from 5 to 8 gives 3, so a child at 7
  // moves to 10.
  const int delta = z - GetZ();
  for (int i = 0; i < childCount_; ++i) children_[i]->SetZ(children_[i]->GetZ() + delta);
  Element::SetZ(z);
}
