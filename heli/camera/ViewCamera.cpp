/*
 * Works out the eye's pose, field of view and velocity for each step. Update runs the view
 * function of the current mode, which picks a target pose and passes it to MoveTo to be clamped
 * and then snapped or eased towards. Update then blends in the previous view after a mode change,
 * applies glance and zoom, clamps once more and derives the velocity. SetMode decides between a
 * blend and a hard cut. Y points down throughout, and the clamp hook and terrain query are shared
 * by all rigs.
 */
#include "heli/camera/ViewCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "platform/Random.h"
#include "world/terrain/Landscape.h"

ViewCamera* gViewCamera = nullptr;

namespace {

using RigState = ViewCamera::ViewState;
constexpr double kPi = 3.14159265358979323846;

CameraClampHook gClampHook = nullptr;
ViewTerrainQuery gTerrainQuery = nullptr;
// The helicopter position of the update in progress, handed to the hook.
Vec3 gHookPosition = kZeroVector;
// From the first Update on this points at the caller's own position, so that object must outlive
// any use the hook makes of it.
Vec3* gHookPositionPointer = &gHookPosition;

double GroundHeight(double x, double z) {
  return gTerrainQuery ? gTerrainQuery(x, z) : TerrainHeight(x, z);
}

void ApplyHook(Vec3* eye) {
  if (gClampHook) gClampHook(eye, &gHookPosition, gHookPositionPointer);
}

bool ValidMode(ViewMode mode) {
  int m = static_cast<int>(mode);
  return m >= 0 && m < kViewModeCount;
}

void LogBadMode(const char* what, ViewMode mode) {
  char line[96];
  std::snprintf(line, sizeof line, "%s: view mode %d ignored", what, static_cast<int>(mode));
  Log(line);
}

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const Vec3& a) { return std::sqrt(DotProduct(a, a)); }

// What a view function sees of the helicopter and the rig.
struct ViewInput {
  const Vec3* p;
  const Angles* angles;
  const Vec3* x;
  const Vec3* y;
  const Vec3* z;
  double glanceX, glanceY;  // smoothed
  double clock;
  bool* jumped;  // set when the view's own target leaps (a new flyby point)
};

// Glancing also moves the head. A full glanceX of 1 gives a = 0.05, which cancels c and puts the
// eye at 0.56 right, 0.55 down and 2.15 forward. With both glances at 0 it sits at 0.46, 0.5 and
// 2.25.
void ViewCockpit(RigState* s, const ViewInput& in) {
  s->fieldOfView = 80.0;
  double a = std::max(0.0, 0.05 * in.glanceX);
  double c = std::min(0.2 * in.glanceY, 0.1) * (1.0 - 20.0 * a);
  Vec3 t = Add(*in.p, Add(Scale(*in.x, 0.46 + 2.0 * a),
                          Add(Scale(*in.y, a + (c + 1.0) / 2.0), Scale(*in.z, 2.25 - 2.0 * a - c))));
  ViewCamera::MoveTo(s, &t, in.angles, 0.0, 0.0);
}

void ViewInstruments(RigState* s, const ViewInput& in) {
  s->fieldOfView = 80.0;
  Vec3 t = Add(*in.p, Add(Scale(*in.x, 0.4895), Add(Scale(*in.y, 0.8296), Scale(*in.z, 2.21))));
  ViewCamera::MoveTo(s, &t, in.angles, 0.0, 0.0);
}

void ViewDoor(RigState* s, const ViewInput& in) {
  s->fieldOfView = 80.0;
  Vec3 t = Add(*in.p, Add(*in.x, Add(Scale(*in.y, 0.67), Scale(*in.z, 1.27))));
  // Only the heading is followed, turned a quarter to the right, so the horizon stays level while
  // the helicopter banks.
  Angles a = {in.angles->yaw + kPi / 2, 0, 0};
  ViewCamera::MoveTo(s, &t, &a, 0.0, 0.0);
}

void ViewChase(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  // Nose straight up or down leaves no level forward: the heading stands in.
  Vec3 fallback = {std::sin(in.angles->yaw), 0.0, std::cos(in.angles->yaw)};
  Vec3 h = SafeNormalize({in.z->x, 0.0, in.z->z}, fallback);
  Vec3 t = Sub(*in.p, Scale(h, 25.0));
  // Keeping 0.9 closes a tenth of the gap each step, so the eye trails its target by nine steps of
  // travel in steady flight: 9 m at 1 m a step.
  ViewCamera::MoveTo(s, &t, in.angles, 0.9, 0.9);
  // MoveTo has just eased towards the helicopter's pitch and roll; clearing them keeps this view
  // level.
  s->angles.pitch = 0.0;
  s->angles.roll = 0.0;
}

void ViewFront(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  Vec3 t = Add(*in.p, Add(Scale(*in.z, 15.0), Scale(*in.y, 2.0)));
  // Facing back at the helicopter from 15 m ahead reverses the sense of pitch and roll, hence the
  // signs.
  Angles a = {in.angles->yaw + kPi, -in.angles->pitch, -in.angles->roll};
  ViewCamera::MoveTo(s, &t, &a, 0.5, 0.5);
}

void ViewTop(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  // Minus 40 is up, and a pitch of minus a quarter turn looks straight down.
  Vec3 t = Add(*in.p, {0.0, -40.0, 0.0});
  Angles a = {in.angles->yaw, -kPi / 2, 0.0};
  ViewCamera::MoveTo(s, &t, &a, 0.0, 0.0);
}

void ViewSide(RigState* s, const ViewInput& in, double side, double turn) {
  s->fieldOfView = 60.0;
  // The right axis is flattened but not brought back to unit length, so a 60 degree bank draws the
  // eye in from 25 m to 12.5 m. The added 1.0 lowers it by a metre.
  Vec3 t = Add(*in.p, Add(Scale({in.x->x, 0.0, in.x->z}, 25.0 * side), {0.0, 1.0, 0.0}));
  Angles a = {in.angles->yaw + turn, 0.0, 0.0};
  ViewCamera::MoveTo(s, &t, &a, 0.0, 0.0);
}
void ViewRightSide(RigState* s, const ViewInput& in) { ViewSide(s, in, 1.0, -kPi / 2); }
void ViewLeftSide(RigState* s, const ViewInput& in) { ViewSide(s, in, -1.0, kPi / 2); }

void ViewBelow(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  // The target lies 40 m below the helicopter; near the ground the clamp hook can raise it in
  // MoveTo.
  Vec3 t = Add(*in.p, {0.0, 40.0, 0.0});
  Angles a = {in.angles->yaw, kPi / 2, 0.0};
  ViewCamera::MoveTo(s, &t, &a, 0.5, 0.5);
}

void ViewTrail(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  // After a mode change lastPosition is stale and would count as one huge step. This must come
  // before MoveTo, which clears snap.
  if (s->snap) s->lastPosition = *in.p;
  // Travel per step times 30 is the speed in m/s at 30 steps a second. In a hover only the nose
  // term counts and the eye sits straight behind; drifting right at 16 m/s swings it 45 degrees to
  // the left of that.
  Vec3 d = Sub(Scale(Sub(*in.p, s->lastPosition), -30.0), Scale(*in.z, 16.0));
  // Flying forward at 16/30 m a step cancels D: fall back to behind the nose.
  Vec3 back = SafeNormalize(Scale(*in.z, -1.0), {0.0, 0.0, -1.0});
  Vec3 t = Add(*in.p, Scale(SafeNormalize(d, back), 18.0));
  Angles a;
  LookAtAngles(&a, in.p, &t, in.y);
  ViewCamera::MoveTo(s, &t, &a, 0.6, 0.6);
  s->lastPosition = *in.p;
}

void ViewOrbit(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  if (s->snap) s->lastPosition = *in.p;
  // The orbit widens with speed: 10 m in a hover, 40 m at 1 m a step.
  double r = 10.0 + 30.0 * Length(Sub(*in.p, s->lastPosition));
  // The clock serves as the angle in radians, so one lap takes about 6.3 seconds.
  double t = in.clock;
  Vec3 e = Add(*in.p, {r * std::cos(t), 0.1 * r * std::sin(1.3 * t) * std::cos(1.7 * t),
                       r * std::sin(t)});
  Angles a;
  Vec3 down = kUnitY;
  LookAtAngles(&a, in.p, &e, &down);
  ViewCamera::MoveTo(s, &e, &a, 0.5, 0.5);
  s->lastPosition = *in.p;
}

// A Rand of 0 gives -8 and 32767 gives just under 8.
double RandomOffset() { return (Rand() - 16384) / 2048.0; }

// The eye stays at a fixed point while the helicopter passes, and s->eye itself is the record of
// that point. Once the helicopter is more than 75 m away, a new point is chosen 50 m further along
// its track, with a random offset. Nothing is eased, so the leap is reported through jumped.
void ViewFlyby(RigState* s, const ViewInput& in) {
  s->fieldOfView = 60.0;
  Vec3 ahead = SafeNormalize(*in.z, kUnitZ);
  if (s->snap) {
    s->lastPosition = *in.p;
    s->eye = Add(*in.p, Scale(ahead, 50.0));
  }
  Vec3 point = s->eye;
  if (Length(Sub(*in.p, s->eye)) > 75.0) {
    // Not moving (only an area switch gets that far without moving): ahead
    // of the nose instead of along the track.
    Vec3 v = SafeNormalize(Sub(*in.p, s->lastPosition), ahead);
    point = Add(*in.p, Scale(v, 50.0));
    point.x += RandomOffset();
    point.y += RandomOffset();
    point.z += RandomOffset();
    if (!s->snap) *in.jumped = true;
  }
  // The smaller y is the higher one, so this lifts the point to at least half a metre above the
  // ground beneath the helicopter. The ground at the point itself is left to the clamp hook.
  point.y = std::min(point.y, GroundHeight(in.p->x, in.p->z) - 0.5);
  Angles a;
  Vec3 down = kUnitY;
  LookAtAngles(&a, in.p, &point, &down);
  ViewCamera::MoveTo(s, &point, &a, 0.0, 0.0);
  s->lastPosition = *in.p;
}

using ViewFunction = void (*)(RigState*, const ViewInput&);
// Indexed by the ViewMode value, so the entries must keep the order of that enum.
constexpr ViewFunction kViewFunctions[kViewModeCount] = {
    ViewCockpit, ViewChase, ViewFront, ViewTop,   ViewRightSide, ViewLeftSide,
    ViewBelow,   ViewTrail, ViewOrbit, ViewFlyby, ViewDoor,      ViewInstruments,
};

void RunView(RigState* s, const ViewInput& in) {
  if (ValidMode(s->mode)) kViewFunctions[static_cast<int>(s->mode)](s, in);
}

// Modes whose glance turns the view about the eye instead of swinging the
// eye about the helicopter.
bool LooksAboutEye(ViewMode m) {
  return m == ViewMode::Cockpit || m == ViewMode::Door || m == ViewMode::Instruments ||
         m == ViewMode::Top;
}

// Zoom is skipped for these modes. Top is not among them: its glance turns about the eye, yet its
// distance still zooms.
bool InsideHelicopter(ViewMode m) {
  return m == ViewMode::Cockpit || m == ViewMode::Door || m == ViewMode::Instruments;
}

Vec3 Apply(const Transform& m, const Vec3& v) {
  Vec3 out;
  RotateVector(&m, &v, &out);
  return out;
}

// Moves a quarter of the gap per call, capped at limit, which must not be negative. With a cap of
// 0.0667, a gap of 1 closes by 0.0667 and a gap of 0.2 by 0.05.
double Smooth(double value, double target, double limit) {
  return value + std::clamp((target - value) * 0.25, -limit, limit);
}

}  // namespace

// The fallback is returned as it stands, so callers must pass a unit vector.
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
  double len = Length(v);
  if (!std::isfinite(len) || len < 1e-9) return fallback;
  return Scale(v, 1.0 / len);
}

// Steps each angle the short way round: from 3.0 to -3.0 the difference of -6.0 becomes 0.283, and
// t = 0.5 gives 3.14. The 1.02 leaves a small band past the half turn, so a difference hovering
// there doesn't flip direction every step. Results are not wrapped, and a difference that isn't
// finite leaves the angle as it was.
Angles InterpolateAngle(Angles a, Angles b, double t) {
  auto one = [t](double from, double to) {
    double d = to - from;
    if (!std::isfinite(d)) return from;
    // Far-off angles come from bad input; bring them near before stepping.
    if (std::fabs(d) > 64.0 * kPi) d = std::remainder(d, 2.0 * kPi);
    while (d < -1.02 * kPi) d += 2.0 * kPi;
    while (d >= 1.02 * kPi) d -= 2.0 * kPi;
    return from + t * d;
  };
  return {one(a.yaw, b.yaw), one(a.pitch, b.pitch), one(a.roll, b.roll)};
}

// Yaw and pitch come from the line of sight, roll from the right vector that down and this line
// define. Looking along +x with down at (0, 1, 0) gives a yaw of a quarter turn and no pitch or
// roll. If eye and target coincide, the line falls back to +z.
void LookAtAngles(Angles* out, const Vec3* target, const Vec3* eye, const Vec3* down) {
  Vec3 d = SafeNormalize(Sub(*target, *eye), kUnitZ);
  double yaw = std::atan2(d.x, d.z);
  double cy = std::cos(yaw), sy = std::sin(yaw);
  double pitch = std::atan2(-d.y, d.z * cy + d.x * sy);
  Vec3 cross;
  CrossProduct(down, &d, &cross);
  // Down along the view: the level right of the heading.
  Vec3 r = SafeNormalize(cross, {cy, 0.0, -sy});
  double cp = std::cos(pitch), sp = std::sin(pitch);
  // Roll from r's parts along the pitched frame's x and y axes; with this
  // program's RotateX the pitched y axis is (sy sp, cp, cy sp).
  double roll = std::atan2(cp * r.y + sp * (sy * r.x + cy * r.z), cy * r.x - sy * r.z);
  *out = {yaw, pitch, roll};
}

// The rig argument is ignored: one hook serves the whole program, and the last one set wins.
void SetCameraClampHook(ViewCamera*, CameraClampHook hook) { gClampHook = hook; }

void SetViewTerrainQuery(ViewTerrainQuery query) { gTerrainQuery = query; }

void ViewCamera::Init(ViewMode mode) {
  if (!ValidMode(mode)) {
    LogBadMode("ViewCamera::Init", mode);
    return;
  }
  glanceX = glanceY = 0.0;
  viewClock = 0.0;
  blend = 0.0;
  // Update eases zoom from here, so a caller asking for 1.4 at 30 steps a second sees 1.1 after
  // the first step.
  zoom = 1.0;
  eyeVelocity = kZeroVector;
  current.mode = mode;
  // With snap set and no blend, the next Update places the eye at once and reports no velocity.
  current.snap = 1;
}

void ViewCamera::SetMode(ViewMode mode) {
  if (!ValidMode(mode)) {
    LogBadMode("ViewCamera::SetMode", mode);
    return;
  }
  ViewMode old = current.mode;
  if (mode == old) return;
  // Blend is both the seconds left and the weight of the previous view, so 0.5 starts a change to
  // or from the instruments about halfway across.
  blend = (mode == ViewMode::Instruments || old == ViewMode::Instruments) ? 0.5 : 1.0;
  // Blends remain for changes between outside views and between cockpit and instruments. Moving
  // between the cockpit and outside, between the instruments and anything but the cockpit, or to
  // or from the door is a cut, as a blend would carry the eye through the fuselage.
  bool isCut = (mode != ViewMode::Cockpit && old == ViewMode::Instruments) ||
               (old != ViewMode::Cockpit && mode == ViewMode::Instruments) ||
               ((mode == ViewMode::Cockpit || old == ViewMode::Cockpit) &&
                mode != ViewMode::Instruments && old != ViewMode::Instruments) ||
               mode == ViewMode::Door || old == ViewMode::Door;
  if (isCut) {
    blend = 0.0;
    cut = 1;
  }
  // The copy must be taken before current changes: Update keeps running the old view from it, so
  // the blend starts from a view that still follows the helicopter.
  previous = current;
  current.snap = 1;
  current.mode = mode;
}

void ViewCamera::MoveTo(ViewState* state, const Vec3* targetEye, const Angles* targetAngles,
                        double keepPosition, double keepAngles) {
  Vec3 target = *targetEye;
  ApplyHook(&target);
  if (state->snap) {
    state->eye = target;
    state->angles = *targetAngles;
    state->snap = 0;
    return;
  }
  state->eye = Add(Scale(state->eye, keepPosition), Scale(target, 1.0 - keepPosition));
  state->angles = InterpolateAngle(state->angles, *targetAngles, 1.0 - keepAngles);
}

void ViewCamera::Update(double dt, const Vec3* position, const Angles* angles, const Vec3* right,
                        const Vec3* down, const Vec3* forward, double glanceXIn,
                        double glanceYIn, double zoomIn, const Vec3* positionAgain) {
  // A cut, or a snap that no blend covers, moves the eye in one leap; its
  // speed would drive the listener's Doppler.
  bool jumped = cut != 0 || (current.snap != 0 && blend <= 0.0);
  if (cut) {
    glanceX = glanceXIn;
    glanceY = glanceYIn;
    cut = 0;
  } else {
    glanceX = Smooth(glanceX, glanceXIn, 2.0 * dt);
    glanceY = Smooth(glanceY, glanceYIn, 2.0 * dt);
  }
  zoom = Smooth(zoom, zoomIn, 10.0 * dt);

  viewClock += dt;
  Vec3 startEye = eye;
  // Set before RunView, since MoveTo calls the hook.
  gHookPosition = *position;
  gHookPositionPointer = const_cast<Vec3*>(positionAgain ? positionAgain : position);

  bool flybyJump = false;
  ViewInput in = {position, angles, right, down, forward, glanceX, glanceY, viewClock, &flybyJump};
  RunView(&current, in);
  if (flybyJump && blend <= 0.0) jumped = true;

  // The old view still runs while blend lasts; once it reaches 0 the current view stands alone.
  blend = std::max(0.0, blend - dt);
  if (blend > 0.0) {
    double b = blend;
    fieldOfView = current.fieldOfView + (previous.fieldOfView - current.fieldOfView) * b;
    bool ignored = false;
    ViewInput prevIn = in;
    prevIn.jumped = &ignored;
    RunView(&previous, prevIn);
    // MoveTo clamps only the target, so an eased eye can still lie below the ground. The current
    // eye gets its clamp at the end.
    ApplyHook(&previous.eye);
    eye = Add(Scale(previous.eye, b), Scale(current.eye, 1.0 - b));
    eyeAngles = InterpolateAngle(previous.angles, current.angles, 1.0 - b);
  } else {
    fieldOfView = current.fieldOfView;
    eye = current.eye;
    eyeAngles = current.angles;
  }

  Transform m;
  OrientationFromAngles(&eyeAngles, &m);
  if (LooksAboutEye(current.mode)) {
    RotateY(kGlanceTurn * glanceX, &m);
    RotateX(kGlanceTurn * glanceY, &m);
    Vec3 f = Apply(m, kUnitZ);
    double yaw = eyeAngles.yaw;
    // Looking straight up or down leaves no heading to measure, so the old yaw is kept.
    if (f.x != 0.0 || f.z != 0.0) yaw = std::atan2(f.x, f.z);
    // Yaw and then pitch are taken out of the matrix, so what is left is pure roll and can be read
    // off the right vector.
    PreRotateY(-yaw, &m);
    f = Apply(m, kUnitZ);
    double pitch = std::atan2(-f.y, f.z);
    PreRotateX(-pitch, &m);
    Vec3 r = Apply(m, kUnitX);
    eyeAngles = {yaw, pitch, std::atan2(r.y, r.x)};
  } else {
    RotateY(-kGlanceTurn * glanceX, &m);
    RotateX(-kGlanceTurn * glanceY, &m);
    Vec3 f = Apply(m, kUnitZ);
    Vec3 u = Apply(m, kUnitY);
    // The distance is measured before the eye is replaced. The eye is then put that far back along
    // the turned view line, so the helicopter is centred even when a lagging view was not aimed at
    // it.
    double d = Length(Sub(eye, *position));
    eye = Sub(*position, Scale(f, d));
    LookAtAngles(&eyeAngles, position, &eye, &u);
  }

  // Scales the offset from the helicopter: at zoom 1.4, an eye 18 m away ends up 25.2 m away.
  if (!InsideHelicopter(current.mode)) eye = Add(*position, Scale(Sub(eye, *position), zoom));
  // The glance swing and the zoom can both carry the eye below ground after the earlier clamps.
  ApplyHook(&eye);

  if (jumped || dt <= 0.0)
    eyeVelocity = kZeroVector;
  else
    eyeVelocity = Scale(Sub(eye, startEye), 1.0 / dt);
}
