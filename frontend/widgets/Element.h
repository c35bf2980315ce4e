#pragma once
#include <cstdint>

#include "platform/Surface.h"

class Surface;
class Painter;
class Behaviour;
class HitTest;

constexpr int kMaxTriggers = 50;
constexpr int kMaxChildren = 250;
constexpr int kMaxGroupMembers = 10;

// The one drawable, clickable item of the menus: an image at a position in
// the 640 x 480 menu area, drawn by a painter, acting through a behaviour
// when none of its hit-test triggers fired.
class Element {
 public:
  Element() = default;
  // The hit rectangle is the image's size.
  Element(Surface* image, Painter* painter, Behaviour* behaviour);
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  virtual void Draw();
  virtual void Act();
  virtual void Update();
  // Update, then Draw, when active.
  virtual void Frame();
  virtual void SetX(int x) { x_ = x; }
  virtual int GetX() const { return x_; }
  virtual void SetY(int y) { y_ = y; }
  virtual int GetY() const { return y_; }
  virtual void SetZ(int z) { z_ = z; }
  virtual int GetZ() const { return z_; }

  // The 51st and later are dropped.
  void AddTrigger(HitTest* trigger);
  int TriggerCount() const { return triggerCount_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabled() const { return enabled_; }
  void SetHovered(bool on) { hovered_ = on; }
  bool IsHovered() const { return hovered_; }
  void SetActive(bool on) { active_ = on; }
  bool IsActive() const { return active_; }
  // Left, top, right, bottom, relative to the position.
  void SetRect(int left, int top, int right, int bottom) { rect_ = {left, top, right, bottom}; }
  const SurfaceRect* GetRect() const { return &rect_; }
  void SetImage(Surface* image) { image_ = image; }
  Surface* GetImage() const { return image_; }
  void SetPainter(Painter* painter) { painter_ = painter; }
  void SetBehaviour(Behaviour* behaviour) { behaviour_ = behaviour; }

 private:
  Surface* image_ = nullptr;
  Painter* painter_ = nullptr;
  Behaviour* behaviour_ = nullptr;
  HitTest* triggers_[kMaxTriggers] = {};
  SurfaceRect rect_{};
  int x_ = 0, y_ = 0, z_ = 0;
  int triggerCount_ = 0;
  bool hovered_ = false, enabled_ = true, active_ = true;
};

// An element holding others (not owned; one element may sit in several).
// Updates and draws its children in insertion order when active.
class Container : public Element {
 public:
  // The 251st and later are dropped.
  void Add(Element* child);
  int ChildCount() const { return childCount_; }
  Element* Child(int i) const { return i >= 0 && i < childCount_ ? children_[i] : nullptr; }

  void Draw() override;
  void Act() override;
  void Update() override;
  // Moves every child's z by the same difference.
  void SetZ(int z) override;

 private:
  Element* children_[kMaxChildren] = {};
  int childCount_ = 0;
};
