// LcOaHud: the head-up display, a small orientation gadget drawn in the
// lower-left corner of the view over everything else: either the three
// world axes as the current viewpoint sees them, or a compass whose needle
// shows where north lies relative to the view direction.
//
// It draws in window pixels with plain OpenGL calls on a grey disc centred
// 80 pixels in from the left and bottom, whatever the depth buffer holds
// and whatever clip planes are on, and leaves the OpenGL state as it found
// it. The viewer owns one and calls Render at the end of every frame.
#pragma once

class LcLUnitVec3f;
class LcNvNavigator;
class LcNvViewPoint;

class LcOaHud
{
public:
    enum DisplayMode
    {
        eNONE = 0,
        eAXES = 1,
        eCOMPASS = 2
    };

    // The gadget, in window pixels from the lower-left corner.
    static constexpr double kCentre = 80.0;
    static constexpr double kRadius = 60.0;
    static constexpr double kAxisLength = 0.6 * kRadius;
    static constexpr double kLetterDistance = 0.8 * kRadius;

    LcOaHud() = default;
    ~LcOaHud() = default;

    DisplayMode GetDisplayMode() const { return m_display_mode; }
    void SetDisplayMode(DisplayMode mode) { m_display_mode = mode; }

    // Draws the gadget for the navigator's viewpoint into a window of w × h
    // pixels (the viewport must cover it); nothing in mode eNONE. up and
    // north are the model's vectors, used by the compass.
    void Render(const LcNvNavigator *nav, const LcLUnitVec3f &up, const LcLUnitVec3f &north, int w,
                int h) const;

    // Component "LcOaHud": starts the primitive shapes it draws the disc with.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    // A window-pixel projection and a plain drawing state; EndContext2D puts
    // back everything BeginContext2D changed.
    void BeginContext2D(int w, int h) const;
    void EndContext2D() const;
    void RenderXYZ(const LcNvViewPoint &vp) const;
    void RenderCompass(const LcNvNavigator *nav, const LcNvViewPoint &vp, const LcLUnitVec3f &up,
                       const LcLUnitVec3f &north) const;

    // Held between BeginContext2D and EndContext2D.
    mutable int m_saved_depth_function = 0;
    DisplayMode m_display_mode = eNONE;
};
