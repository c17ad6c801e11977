// LcOaViewCorrect: keeps the body of the person walking through the model out
// of the model's geometry. After every change of the navigator's live
// viewpoint it gets the view before and after the change and corrects the new
// one in place:
// - collision: the body cannot pass through geometry and slides along what
//   it hits (a sweep followed by at most five slides);
// - steps and gravity: the body drops onto the floor beneath it, climbs
//   steps lower than its radius and falls under gravity over several frames;
// - crouching: with auto crouch on, the body shrinks to fit under a low
//   ceiling and stands up again when there is room;
// - third person: the camera behind the viewer comes closer when geometry
//   is in the way.
//
// Every test is one swept-volume pick against the partition's runtime
// hierarchy, made with the one sweep traversal the object embeds (ordered,
// so that subtrees the sweep cannot reach are pruned); a correction makes at
// most nine of them and allocates nothing.
//
// The body: heights run along the world up vector. The eye is the camera's
// position; the viewer record gives the radius r, the standing height h, the
// actual height (lower while crouched) and the eye height offset e from the
// top of the body down to the eye. The top of the body is eye + up * e and
// the feet are the actual height below the top.
#pragma once

#include "pick/LcOcPickSweepTraversal.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"

class LcNvNavBase;
class LcNvViewPoint;
class LcOaCollisionVolume;
class LcOaPartition;
class LcOaViewCorrectData;
class LcOaViewCorrectVolume;
class LcOcContext;

class LcOaViewCorrect
{
public:
    // Component "LcOaViewCorrect": the first start starts the partition and
    // the sweep traversal.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // The sweep traversal runs on context (the viewer's rendering context).
    explicit LcOaViewCorrect(LcOcContext *context);
    ~LcOaViewCorrect();
    LcOaViewCorrect(const LcOaViewCorrect &) = delete;
    LcOaViewCorrect &operator=(const LcOaViewCorrect &) = delete;

    // Seconds of simulated time per correction, for gravity.
    double GetFrameTime() const { return m_frame_time; }
    void SetFrameTime(double seconds) { m_frame_time = seconds; }
    // The model the body collides with; not owned.
    void SetPartition(LcOaPartition *partition) { m_partition = partition; }
    LcOaPartition *GetPartition() const { return m_partition; }
    // Supplies the default world up vector; not owned.
    void SetNavigator(LcNvNavBase *navigator) { m_navigator = navigator; }
    LcNvNavBase *GetNavigator() const { return m_navigator; }

    // Corrects to, the new live viewpoint, against from, the view before the
    // change. jump is non-zero when the view was set rather than moved: it is
    // then not corrected (but the fall and a single-shot crouch still end).
    void CorrectView(const LcNvViewPoint &from, LcNvViewPoint *to, int jump);
    // Fits the standing body between floor and ceiling when auto crouch has
    // just been switched on (fromAutoCrouch 0, to's auto crouch on).
    void ChangedAutoCrouch(LcNvViewPoint *to, int fromAutoCrouch);
    // Crouches automatically for the next moves only: auto crouch stays on
    // until the body has crouched once and stood up again.
    void SingleShotAutoCrouch()
    {
        m_single_shot_armed = 1;
        m_single_shot_crouched = 0;
    }
    // The volume to draw for the viewpoint's body.
    void CollisionVolumeForView(const LcNvViewPoint &vp, LcOaCollisionVolume *out) const;
    // 1 when the last correction found the body already inside geometry.
    int IsEmbedded() const { return m_embedded; }

    // The fall in progress (for the viewer's statistics and tests).
    double GetFallDistance() const { return m_fall_distance; }
    double GetFallTime() const { return m_fall_time; }
    // Sweeps run through the partition since the object was made.
    unsigned long GetSweepCount() const { return m_sweep_count; }

private:
    void CorrectViewSphere(const LcNvViewPoint &from, LcNvViewPoint *to, const LcOaViewCorrectData &data);
    void CorrectViewEllipsoid(const LcNvViewPoint &from, LcNvViewPoint *to, const LcOaViewCorrectData &data);
    // A sweep followed by at most five slides along what it hits; target
    // receives where the volume ends.
    void Move(double radius, const LcOaViewCorrectVolume &volume, const LcLPos3f &start, LcLPos3f *target);
    // Lowers position under gravity and by extra until it meets a floor;
    // returns the distance dropped.
    double Drop(const LcOaViewCorrectVolume &volume, const LcOaViewCorrectData &data, const LcNvViewPoint *to,
                double extra, LcLPos3f *position);
    void AutoZoomThirdPerson(LcNvViewPoint *to, const LcOaViewCorrectData &data);
    LcLUnitVec3f GetWorldUp(const LcNvViewPoint &vp) const;
    // The navigator's default up (y up without a navigator).
    LcLUnitVec3f GetDefaultWorldUp() const;
    // Moves the volume from start by displacement through the partition's
    // runtime hierarchy; the result is read from the returned sweep.
    LcLPickSweep &Sweep(const LcOaViewCorrectVolume &volume, const LcLPos3f &start,
                        const LcLVec3f &displacement);

    double m_frame_time;
    LcOaPartition *m_partition;
    LcNvNavBase *m_navigator;
    LcOcPickSweepTraversal m_sweep_traversal;
    double m_fall_distance;
    double m_fall_time;
    int m_embedded;
    int m_single_shot_armed;
    int m_single_shot_crouched;
    unsigned long m_sweep_count;
};
