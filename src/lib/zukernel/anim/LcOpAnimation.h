// LcOpAnimation: an animation made ready to be shown at any moment. It
// flattens the frames of an LcOpAnimView (plain views and cuts, groups
// opened depth first) into one sequence of copies and works out, from the
// distances, turning angles and speeds between frames, the whole
// millisecond at which each frame's camera position and orientation are
// reached. GetView then yields the view for a time: the position moves in a
// straight line, the orientation turns on the shortest arc (the turn from A
// to B taken as a power of A⁻¹·B, which is a slerp), matching clip planes
// slide, and cuts hold the picture still, with its redlines, for their
// delay.
//
// The frames are copies: edits of the source reach the animation only
// through ResetAnimation or SetAnimation. GetView remembers the frame the
// last in-between view was taken from, so that the element records of a
// segment are delivered once, with its first view.
#pragma once

#include <cstdint>
#include <vector>

#include "views/LcOpView.h"
#include "views/LcOpViewList.h"

class LcLRotation3f;
class LcLUnitVec3f;
class LcOaClipPlaneSet;
class LcOpAnimView;
class LcOpState;
class LcUComponent;

class LcOpAnimation
{
public:
    LcOpAnimation() = default;
    // Every frame copied; the last from-view follows to the same frame of
    // the copy.
    LcOpAnimation(const LcOpAnimation &other);
    LcOpAnimation &operator=(const LcOpAnimation &other);

    // Builds the frames and their times with the given default speeds (model
    // units and radians per second), used where a frame's viewpoint defines
    // none. Invalid when anim has no plain view anywhere.
    void SetAnimation(const LcOpAnimView *anim, double linearSpeed, double angularSpeed);
    // The same with the state's default speeds.
    void SetAnimation(const LcOpAnimView *anim, LcOpState *state);
    // The current viewpoint's speeds where it defines them, else the
    // defaults of the main viewer's navigator; 0 without either.
    static void GetDefaultSpeeds(LcOpState *state, double *linear, double *angular);
    // SetAnimation again from the source, after the source was edited;
    // nothing unless valid.
    void ResetAnimation();
    void Invalidate();

    // The view to show at time seconds (see the .cpp); an empty view when
    // the animation is not valid.
    LcOpView GetView(double time);
    // The next GetView delivers its from-view's element records again.
    void EndGetViewSequence() { m_last_from_view = nullptr; }
    // The frame being left at time seconds; 0 at time 0, the last frame at
    // or after the end.
    int GetViewIndex(double time) const;
    // Seconds at which frame index's position is reached; the last frame's
    // for an index beyond the frames, 0 for a negative index or no frames.
    double GetTimeForIndex(int index) const;

    int IsValid() const { return m_valid; }
    int IsLooped() const { return m_looped; }
    int IsSynchronised() const { return m_synchronised; }
    void SetSync(int sync) { m_synchronised = sync; }
    double GetDuration() const { return m_duration; }
    int GetNumViews() const { return m_num_views; }
    const LcOpAnimView *GetSource() const { return m_source; }
    // The flattened frames and their times in whole milliseconds.
    const LcOpViewList &GetFrames() const { return m_frames; }
    std::int64_t GetPositionTime(int index) const { return m_position_times[(size_t)index]; }
    std::int64_t GetRotationTime(int index) const { return m_rotation_times[(size_t)index]; }

    // The turn from orientation a to b: the angle (never above π) and its
    // axis, of a⁻¹·b.
    static double GetTurn(const LcLRotation3f &a, const LcLRotation3f &b, LcLUnitVec3f *axis);
    // Same number of planes; at each index both absent, or both present
    // with equal enabled flags and alignments and exactly equal normals.
    static int AreClipPlanesCompatible(const LcOaClipPlaneSet &a, const LcOaClipPlaneSet &b);

    // A frame time is kept below this many milliseconds (about 31,700
    // years): a speed that is nearly 0 cannot overflow the times.
    static constexpr double kMaxTimeMs = 1e15;

    // Component "LcOpAnimation": starts LcOpView.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static const LcUComponent *GetComponent();

private:
    void AddFrames(const LcOpSavedView *group);
    void WorkOutTimes(double linearSpeed, double angularSpeed);
    // The last plain view at or before frame index; none when there is none.
    const LcOpView *LastPlainView(int index) const;
    // The last plain view of all, as it is shown at and after the end.
    LcOpView EndView() const;

    const LcOpAnimView *m_source = nullptr;
    LcOpViewList m_frames;
    std::vector<std::int64_t> m_position_times;
    std::vector<std::int64_t> m_rotation_times;
    double m_duration = 0.0;
    int m_valid = 0;
    int m_looped = 0;
    int m_synchronised = 0;
    int m_num_views = 0;
    const LcOpSavedView *m_last_from_view = nullptr;
    double m_linear_speed = 0.0;
    double m_angular_speed = 0.0;
};
