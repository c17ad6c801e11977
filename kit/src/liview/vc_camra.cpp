// Camera navigation: orbit, pan, track, up-track, walk, roll, zoom, move,
// set view up, set projection and fit. Each operation reads the view's
// evaluated camera, applies one geometric change and writes the camera
// back as a general view (eye, target, up, projection, screen size,
// view-plane normal and right) or as a matrix view (a world-to-screen
// matrix). Afterwards it may recompute the clipping distances and run the
// follow-up action of control 0x90003. The working values are rebuilt
// from the view by every operation; only the controls carry over.
#include "ligeom.h"
#include "vc_vars.h"

#include <cmath>
#include <cstring>
#include <initializer_list>


namespace
{

constexpr double kDegree = 0.017453292519943295;
// An absolute threshold, used alike for lengths, radians and factors.
constexpr double kZero = 1e-10;
constexpr double kPoleLow = 0.01;
// Pi less 0.01, so both poles are kept at the same 0.01 radian distance.
constexpr double kPoleHigh = 3.131592654;
// The fit sees the box under a 60-degree field.
const double kSin30 = std::sin(0.5235987755982988);
const double kTan30 = std::tan(0.5235987755982988);

bool IsZero(double x)
{
    return std::fabs(x) < kZero;
}

// Selects which axes Start derives. WorldUp keeps the up vector and makes B perpendicular to it,
// so moves along B stay level. Camera takes B straight against the line of sight. With None, R, B
// and U stay unset and must not be read.
enum class Frame
{
    None,
    WorldUp,
    Camera
};

enum class WriteBack
{
    General,
    Matrix,
    FromControl
};

// The working values of one operation.
struct Nav
{
    // Kept as the caller gave it, null included, and handed on to the setters, while v is the
    // resolved data.
    LtView view;
    _LtView *v;
    double E[3], T[3], u[3], d[3], n[3], r[3];
    double R[3], B[3], U[3];
    LtNat32 P;
    double S;
    double nearDistance, farDistance;
    double aspect;        // recorded at the evaluation
    // A copy, because the write-back changes the matrix inside the view.
    double W[16];         // the current world-to-screen matrix
    double M[16];         // the matrix written back by a matrix write-back
    // Decides which fields Finish reads: M when true, the camera values when false. An operation
    // must have filled M before finishing in matrix mode.
    bool matrix;          // the write-back mode
    const double *bounds; // remembered for the clipping refresh
};

// The start of every operation: evaluate, copy the camera, build the
// frame. A failure leaves the view as it was.
LtStatus Start(Nav &s, LtView view, Frame frame, WriteBack mode)
{
    s.view = view;
    s.bounds = nullptr;
    s.v = RlViewData(view);
    // Only the 2 bit of a status means failure here, so an evaluation that sets other bits still
    // goes on.
    if (!s.v || RlViewEvaluate(s.v) & 2)
        return kRlViewBadArgument;
    const RlViewCamera *c = s.v->camera;
    vc::Copy3(s.E, c->from);
    vc::Copy3(s.T, c->to);
    vc::Copy3(s.u, c->up);
    vc::Copy3(s.d, c->direction);
    vc::Copy3(s.n, c->normal);
    vc::Copy3(s.r, c->right);
    s.S = c->screenSize;
    s.nearDistance = c->nearDistance;
    s.farDistance = c->farDistance;
    s.aspect = c->aspect;
    // Anything other than 2 is handled as projection 1.
    s.P = s.v->imageMap->projection == 2 ? 2 : 1;
    std::memcpy(s.W, s.v->imageMap->worldToScreen, sizeof s.W);
    if (frame != Frame::None) {
        // With d = (0, 1, 0) and u = (0, 0, 1) this gives R = (1, 0, 0), and both frames then get
        // B = (0, -1, 0), pointing backwards. Looking straight along u leaves no right vector, so
        // the operation is refused.
        vc::Cross(s.d, s.u, s.R);
        if (IsZero(vc::Length(s.R)))
            return kRlViewBadArgument;
        vc::Normalize(s.R);
        if (frame == Frame::WorldUp) {
            vc::Copy3(s.U, s.u);
            vc::Cross(s.R, s.u, s.B);
        } else {
            for (int i = 0; i < 3; ++i)
                s.B[i] = -s.d[i];
            vc::Cross(s.B, s.R, s.U);
        }
    }
    const RlViewState *state = RlViewStateGet();
    // The control is read once here, so an operation keeps its write-back mode to the end.
    if (mode == WriteBack::FromControl)
        s.matrix = !(state->navigation.controls & kRlNavigationGeneral);
    else
        s.matrix = mode == WriteBack::Matrix;
    return 0;
}

LtStatus RefreshClipping(Nav &s)
{
    double nearDistance = 0, farDistance = 0;
    // The distances are computed from the camera stored in the view, so this must run after the
    // write-back.
    if (LtStatus status = LiViewGetBoundsClipping(s.view, s.bounds, &nearDistance, &farDistance); status & 2)
        return status;
    return LiViewSetClipping(s.view, nearDistance, farDistance);
}

// The end of every operation: write back, then the follow-up action or
// the clipping refresh.
LtStatus Finish(Nav &s, bool refresh)
{
    LtStatus status = s.matrix ? LiViewSetMatrices(s.view, s.M, nullptr)
                               : LiViewSetGeneral(s.view, s.E, s.T, s.u, s.P, s.S, s.n, s.r);
    if (status & 2)
        return status;
    const RlViewNavigation &controls = RlViewStateGet()->navigation;
    // With a follow-up action set, a requested refresh runs whatever the clipping control says, so
    // the action sees fresh distances. Without one, the control decides.
    if (controls.action) {
        if (refresh)
            if (LtStatus failed = RefreshClipping(s); failed & 2)
                return failed;
        return LiExecute(controls.action);
    }
    if (refresh && (controls.controls & kRlNavigationClipping))
        return RefreshClipping(s);
    return 0;
}

// A rotation about the axis line through point (none: the origin).
void Rotation(double *m, const double *point, const double *axis, double angle)
{
    LiMatrixCreateAxisRotation(m, nullptr, point, axis, angle);
}

void RotatePoint(double *p, const double *m)
{
    // The weight 1 lets the translation part act, which a rotation about a line away from the
    // origin needs.
    const double h[4] = {p[0], p[1], p[2], 1};
    double r[4];
    vc::TransformHPoint(h, m, r);
    vc::Copy3(p, r);
}

void RotateVector(double *p, const double *m)
{
    // The weight 0 drops the translation, since a direction has no place. Normalizing afterwards
    // keeps repeated turns from changing its length.
    const double h[4] = {p[0], p[1], p[2], 0};
    double r[4];
    vc::TransformHPoint(h, m, r);
    vc::Copy3(p, r);
    vc::Normalize(p);
}

// The vertical angle that keeps the polar angle t - b between the poles.
double ClampVertical(double t, double b)
{
    // Example: t = 1.5708 and b = 1.7453 would give -0.1745, past the pole. The answer 1.5608
    // leaves exactly 0.01.
    if (t - b < kPoleLow)
        return t - kPoleLow;
    if (t - b > kPoleHigh)
        return t - kPoleHigh;
    return b;
}

// The rotation of orbit (sign 1, about the target) and pan (sign -1, about
// the eye): the vertical part first. Answers false when nothing turns.
bool Turn(const Nav &s, const double *centre, double a, double b, double t, double sign, double *Q)
{
    double beta = 0;
    if (!IsZero(b))
        beta = ClampVertical(t, b);
    // At the pole limit the clamped angle can shrink to zero although b was not. The vertical part
    // is then dropped, but a horizontal turn still goes ahead.
    const bool vertical = !IsZero(b) && !IsZero(beta);
    const bool horizontal = !IsZero(a);
    if (!vertical && !horizontal)
        return false;
    double V[16], H[16];
    vc::Identity(V);
    vc::Identity(H);
    if (vertical)
        Rotation(V, centre, s.R, -sign * beta);
    if (horizontal)
        Rotation(H, centre, s.u, sign * a);
    // Points are multiplied from the left, so V acts first, while s.R is still the camera's right
    // axis. Turning by H first would leave V rotating about a stale axis.
    vc::Multiply(Q, V, H);
    return true;
}

bool Finite(std::initializer_list<double> values)
{
    for (double x : values)
        if (!std::isfinite(x))
            return false;
    return true;
}

} // namespace

// Swings the eye about the target. In general mode the camera values turn and the up vector stays
// fixed; in matrix mode the world turns the opposite way in front of the old matrix.
LtStatus LiViewOrbit(LtView view, double horizontal, double vertical)
{
    if (!Finite({horizontal, vertical}))
        return kRlViewBadArgument;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::WorldUp, WriteBack::FromControl))
        return status;
    const double a = horizontal * kDegree, b = vertical * kDegree;
    if (s.matrix) {
        // Returns before any write-back, so an empty turn does not trigger the follow-up action
        // either.
        if (IsZero(a) && IsZero(b))
            return 0;
        double H[16], V[16];
        // H(-a) followed by V(b) is the inverse of the general mode's V(-b) followed by H(a), so
        // both modes turn the same way. The pole limits are not applied here.
        Rotation(H, s.T, s.u, -a);
        Rotation(V, s.T, s.R, b);
        vc::Multiply(s.M, H, V);
        // The result overwrites its own left operand, so vc::Multiply has to work with overlapping
        // arguments.
        vc::Multiply(s.M, s.M, s.W);
        return Finish(s, true);
    }
    double Q[16];
    // The polar angle of the eye as seen from the target, hence the minus. Rounding can push the
    // dot product just past 1, where acos would give NaN, so it is clamped first.
    const double t = std::acos(std::fmax(-1.0, std::fmin(1.0, -vc::Dot(s.d, s.u))));
    if (!Turn(s, s.T, a, b, t, 1, Q))
        return 0;
    RotatePoint(s.E, Q);
    RotateVector(s.n, Q);
    RotateVector(s.r, Q);
    return Finish(s, true);
}

// The counterpart of orbit: the eye stays and the target swings about it, so the signs of both
// angles are reversed in either mode.
LtStatus LiViewPan(LtView view, double horizontal, double vertical)
{
    if (!Finite({horizontal, vertical}))
        return kRlViewBadArgument;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::WorldUp, WriteBack::FromControl))
        return status;
    const double a = horizontal * kDegree, b = vertical * kDegree;
    if (s.matrix) {
        if (IsZero(a) && IsZero(b))
            return 0;
        double H[16], V[16];
        Rotation(H, s.E, s.u, a);
        Rotation(V, s.E, s.R, -b);
        vc::Multiply(s.M, H, V);
        vc::Multiply(s.M, s.M, s.W);
        return Finish(s, true);
    }
    double Q[16];
    // Here the polar angle is that of the target as seen from the eye, so the direction is used
    // without a minus.
    const double t = std::acos(std::fmax(-1.0, std::fmin(1.0, vc::Dot(s.d, s.u))));
    if (!Turn(s, s.E, a, b, t, -1, Q))
        return 0;
    RotatePoint(s.T, Q);
    RotateVector(s.n, Q);
    RotateVector(s.r, Q);
    return Finish(s, true);
}

LtStatus LiViewTrack(LtView view, double dx, double dy, double dz)
{
    if (!Finite({dx, dy, dz}))
        return kRlViewBadArgument;
    // Decided before Start, so a zero move succeeds without evaluating the view.
    if (IsZero(dx) && IsZero(dy) && IsZero(dz))
        return 0;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::Camera, WriteBack::General))
        return status;
    for (int i = 0; i < 3; ++i) {
        const double w = dx * s.R[i] + dy * s.U[i] - dz * s.B[i];
        // Eye and target get the same shift, which keeps the direction and the distance between
        // them.
        s.E[i] += w;
        s.T[i] += w;
    }
    // Moves along R and U leave depths along the line of sight unchanged, so the clipping
    // distances need a refresh only when dz is not zero.
    return Finish(s, dz != 0);
}

LtStatus LiViewUpTrack(LtView view, double dx, double dy, double dz)
{
    if (!Finite({dx, dy, dz}))
        return kRlViewBadArgument;
    if (IsZero(dx) && IsZero(dy) && IsZero(dz))
        return 0;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::WorldUp, WriteBack::General))
        return status;
    for (int i = 0; i < 3; ++i) {
        // Unlike track, dy follows the up vector itself and dz runs perpendicular to it, so a
        // tilted camera moves forward without rising. Either may change depths, so the refresh is
        // always requested.
        const double w = dx * s.R[i] + dy * s.u[i] - dz * s.B[i];
        s.E[i] += w;
        s.T[i] += w;
    }
    return Finish(s, true);
}

LtStatus LiViewWalk(LtView view, double distance, double turn)
{
    if (!Finite({distance, turn}))
        return kRlViewBadArgument;
    const double theta = turn * kDegree;
    if (IsZero(distance) && IsZero(theta))
        return 0;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::WorldUp, WriteBack::General))
        return status;
    double forward[3];
    // For u = (0, 0, 1) and R = (1, 0, 0) this is (0, 1, 0): forward, with any tilt of the camera
    // removed.
    vc::Cross(s.u, s.R, forward);
    for (int i = 0; i < 3; ++i) {
        s.E[i] += distance * forward[i];
        s.T[i] += distance * forward[i];
    }
    double Q[16];
    // Built after the step, because the turn goes about the eye's new position.
    Rotation(Q, s.E, s.u, -theta);
    RotatePoint(s.T, Q);
    RotateVector(s.n, Q);
    RotateVector(s.r, Q);
    return Finish(s, true);
}

LtStatus LiViewRoll(LtView view, double angle)
{
    if (!Finite({angle}))
        return kRlViewBadArgument;
    const double theta = angle * kDegree;
    if (IsZero(theta))
        return 0;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::None, WriteBack::General))
        return status;
    double Q[16];
    // The normal is a direction and only vectors are turned, so the axis may pass through the
    // origin. Eye and target stay, and no clipping refresh is asked for.
    Rotation(Q, nullptr, s.n, theta);
    RotateVector(s.u, Q);
    RotateVector(s.r, Q);
    return Finish(s, false);
}

LtStatus LiViewZoom(LtView view, double factor)
{
    if (!Finite({factor}) || IsZero(factor))
        return kRlViewBadArgument;
    // A factor of 2 halves the screen size and -2 doubles it. Both 1 and -1 give k = 1, which
    // counts as nothing to do.
    const double k = factor > 0 ? 1 / factor : -factor;
    if (std::fabs(k - 1) < (std::fabs(k) + 2) * kZero)
        return 0;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::None, WriteBack::General))
        return status;
    s.S *= k;
    return Finish(s, false);
}

// Scales the distance from target to eye: 0.5 halves it, and a negative factor carries the eye
// through to the other side.
LtStatus LiViewMove(LtView view, double factor)
{
    // A factor of exactly 0 leaves no direction for the shortest distance
    // to the target, so it is refused rather than put the eye on it.
    if (!Finite({factor}) || factor == 0)
        return kRlViewBadArgument;
    if (std::fabs(factor - 1) < (std::fabs(factor) + 2) * kZero)
        return 0;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::None, WriteBack::General))
        return status;
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = s.E[i] - s.T[i];
    const double e = vc::Length(v);
    if (IsZero(e))
        return kRlViewBadArgument;
    // Below the shortest distance the eye keeps the side the factor gives.
    const double scale = std::fabs(factor) * e < 0.001 ? (factor > 0 ? 0.001 : -0.001) / e : factor;
    // With the eye 5 away and a factor of 0.0001 the distance would be 0.0005, so the scale
    // becomes 0.0002 and the eye stops 0.001 from the target.
    for (int i = 0; i < 3; ++i)
        s.E[i] = s.T[i] + scale * v[i];
    return Finish(s, true);
}

LtStatus LiViewSetViewUp(LtView view, LtNat32 axes, double *vector)
{
    if (axes == 0 && (!vector || !Finite({vector[0], vector[1], vector[2]})))
        return kRlViewBadArgument;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::None, WriteBack::General))
        return status;
    double v[3];
    if (axes == 0) {
        // Normalizes in place, so the caller's own vector is changed, even if the new up is
        // refused further down.
        vc::Normalize(vector);
        vc::Copy3(v, vector);
    } else {
        static const double kAxes[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                           {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
        // Bits 1 to 6 allow the axes in table order. Without bit 0 the first allowed one wins:
        // 0x48 allows entries 2 and 5 and picks -Y. With no bit left, entry 5, +Z, stays chosen.
        LtNat32 allowed = (axes >> 1) & 0x3F;
        int chosen = 5;
        if (axes & 0x1) {
            if (!allowed)
                allowed = 0x3F;
            double best = -1;
            for (int i = 0; i < 6; ++i)
                if (allowed & (1u << i)) {
                    const double along = std::fabs(vc::Dot(s.u, kAxes[i]));
                    if (along > best) {
                        best = along;
                        chosen = i;
                    }
                }
        } else {
            for (int i = 0; i < 6; ++i)
                if (allowed & (1u << i)) {
                    chosen = i;
                    break;
                }
        }
        vc::Copy3(v, kAxes[chosen]);
    }
    double R0[3], R1[3];
    vc::Cross(s.n, s.u, R0);
    vc::Normalize(R0);
    // The new up has no right vector when it runs along the view-plane normal, and is then refused
    // before the view is touched.
    vc::Cross(s.n, v, R1);
    if (IsZero(vc::Length(R1)))
        return kRlViewBadArgument;
    vc::Normalize(R1);
    const double alpha = std::acos(std::fmax(-1.0, std::fmin(1.0, vc::Dot(R1, R0))));
    // Both up vectors give the same right vector, so the picture would not turn. The stored up
    // vector is left as it was, even if the new one leans differently.
    if (IsZero(alpha))
        return 0;
    double axis[3];
    vc::Cross(R0, R1, axis);
    // Both right vectors lie across n, so the axis is along n; when they
    // point opposite ways it has no length and the half turn is about n.
    if (IsZero(vc::Length(axis)))
        vc::Copy3(axis, s.n);
    vc::Normalize(axis);
    double Q[16];
    Rotation(Q, nullptr, axis, alpha);
    vc::Copy3(s.u, v);
    RotateVector(s.r, Q);
    return Finish(s, false);
}

LtStatus LiViewSetProjection(LtView view, LtNat32 projection)
{
    if (projection != 1 && projection != 2)
        return kRlViewBadArgument;
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    double nearDistance = 0, farDistance = 0;
    // Runs before Start so that the copied near and far distances, which the conversion below
    // builds on, already fit the bounds. This happens even when the projection does not change.
    if (LiViewGetBoundsClipping(view, nullptr, &nearDistance, &farDistance) & 2 ||
        LiViewSetClipping(view, nearDistance, farDistance) & 2)
        return kRlViewBadArgument;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::None, WriteBack::General))
        return status;
    const double delta = v->camera->focalDistance;
    if (projection != s.P) {
        if (projection == 1) {
            // The screen size belongs to the focal distance. Scaling it to the near plane keeps
            // what lies there at the same size: near 3, focal 1 and size 2 give 6.
            s.S = s.nearDistance * s.S / delta;
        } else {
            // The distance at which the parallel screen size fills a 60-degree field: 6 / (2 *
            // 0.57735) is about 5.196.
            const double c = s.S / (2 * kTan30);
            const double step = c - s.nearDistance;
            // The eye is about to move back by step, so both distances grow by it and the clipping
            // planes stay where they were in the world.
            LiViewSetClipping(view, c, s.farDistance + step);
            s.S = delta * s.S / c;
            const double along = vc::Dot(s.d, s.n);
            // Dividing by the cosine between direction and normal makes the eye's retreat,
            // measured along the normal, come to exactly step.
            for (int i = 0; i < 3; ++i)
                s.E[i] -= step / along * s.d[i];
        }
        s.P = projection;
    }
    return Finish(s, projection == 2);
}

LtStatus LiViewFit(LtView view, const double *bounds)
{
    double own[6];
    if (!bounds) {
        if (LtStatus status = LiBoundsGet(own); status & 2)
            return status;
        bounds = own;
    }
    if (!vc::Finite(bounds, 6))
        return kRlViewBadArgument;
    Nav s;
    if (LtStatus status = Start(s, view, Frame::None, WriteBack::General))
        return status;
    // Assigned after Start, which clears it. The array stays alive until Finish returns.
    s.bounds = bounds;
    const double delta = s.v->camera->focalDistance;
    double c[3], diagonal[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = (bounds[2 * i] + bounds[2 * i + 1]) / 2;
        diagonal[i] = bounds[2 * i + 1] - bounds[2 * i];
    }
    // The radius of the sphere through the box's corners, which stays the same from whichever side
    // the box is viewed.
    const double rho = vc::Length(diagonal) / 2;
    const double margin = RlViewStateGet()->navigation.margin;
    // A negative margin moves the camera itself. Otherwise the camera stays where it can, and the
    // screen result is scaled and shifted through the matrix.
    if (margin < 0) {
        double dir[3];
        for (int i = 0; i < 3; ++i)
            dir[i] = s.E[i] - s.T[i];
        if (IsZero(vc::Normalize(dir))) {
            static const double kFallback[3] = {3 / std::sqrt(14.0), 2 / std::sqrt(14.0),
                                                1 / std::sqrt(14.0)};
            vc::Copy3(dir, kFallback);
        }
        if (IsZero(rho))
            return kRlViewBadArgument;
        // At rho / sin 30, twice the radius, the sphere just touches the sides of the 60-degree
        // field.
        for (int i = 0; i < 3; ++i) {
            s.T[i] = c[i];
            s.E[i] = c[i] + rho / kSin30 * dir[i];
            s.n[i] = -dir[i];
        }
        // Projection 2 gets the width of 60 degrees at the focal distance, and projection 1 the
        // sphere's diameter.
        s.S = s.P == 2 ? 2 * delta * kTan30 : 2 * rho;
        vc::Cross(s.u, dir, s.r);
        vc::Normalize(s.r);
        return Finish(s, true);
    }
    // The projected box x0..x1, y0..y1 of the corners in front of the eye.
    auto project = [&](double *box) {
        bool any = false;
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner pick minimum or maximum for each axis: 5 is binary 101 and takes
            // the upper x, lower y and upper z.
            const double p[4] = {bounds[corner & 1], bounds[2 + ((corner >> 1) & 1)],
                                 bounds[4 + ((corner >> 2) & 1)], 1};
            double h[4];
            vc::TransformHPoint(p, s.W, h);
            if (!(h[3] > 0))
                continue;
            const double x = h[0] / h[3], y = h[1] / h[3];
            if (!any) {
                box[0] = box[1] = x;
                box[2] = box[3] = y;
                any = true;
            } else {
                box[0] = std::fmin(box[0], x);
                box[1] = std::fmax(box[1], x);
                box[2] = std::fmin(box[2], y);
                box[3] = std::fmax(box[3], y);
            }
        }
        return any;
    };
    double box[4] = {0, 0, 0, 0};
    if (!project(box)) {
        if (IsZero(rho))
            return kRlViewBadArgument;
        // No corner is in front of the eye. It is placed two radii before the box's centre,
        // measured along the normal, so that clipping from rho to 3 * rho encloses the sphere.
        const double t = 2 * rho / vc::Dot(s.d, s.n);
        for (int i = 0; i < 3; ++i) {
            const double eye = c[i] - t * s.d[i];
            s.T[i] += eye - s.E[i];
            s.E[i] = eye;
        }
        LiViewSetClipping(view, rho, 3 * rho);
        if (LtStatus status = LiViewSetGeneral(view, s.E, s.T, s.u, s.P, s.S, s.n, s.r); status & 2)
            return status;
        // Evaluates the moved camera and reloads s.W, which project reads through its reference
        // capture.
        if (LtStatus status = Start(s, view, Frame::None, WriteBack::Matrix))
            return status;
        if (!project(box))
            return kRlViewBadArgument;
    } else {
        // Start was asked for a general write-back, but this path produces M.
        s.matrix = true;
    }
    const double X = box[1] - box[0], Y = box[3] - box[2];
    const double A = static_cast<double>(s.v->resolution[0]) * s.v->pixelAspect / s.v->resolution[1];
    double sx, sy;
    // Compares the box's true shape with the window's. If it is wider, x fills the space between
    // the margins and y follows in proportion. With X = 0.5, Y = 0.25, a margin of 0.1 and equal
    // aspects, both scales are 1.6.
    if (X * s.aspect / Y > A) {
        sx = (1 - 2 * margin) / X;
        sy = sx * A / s.aspect;
    } else {
        sy = (1 - 2 * margin) / Y;
        sx = sy * s.aspect / A;
    }
    double F[16];
    vc::Identity(F);
    F[0] = sx;
    F[5] = sy;
    // Centres the box: for x from 0.2 to 0.7 and sx = 1.6 the shift is -0.22, and the edges land
    // at 0.1 and 0.9.
    F[12] = (1 - (box[0] + box[1]) * sx) / 2;
    F[13] = (1 - (box[2] + box[3]) * sy) / 2;
    vc::Multiply(s.M, s.W, F);
    // A box that projects to a single point makes the scales infinite, and is refused here before
    // the view is written.
    if (!vc::Finite(s.M, 16))
        return kRlViewBadArgument;
    return Finish(s, true);
}
