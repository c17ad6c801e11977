// Wheel drivers: one camera move per wheel step.
#include "driver/LcNvWheelDriver.h"

#include <cmath>

#include "driver/LcNvNavDriver.h"
#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

constexpr double kHalfPi = 1.5707963267948966;
// The smallest share of the window the scene may shrink to when zooming out.
constexpr double kMinScreenArea = 0.0001;

double Fast(LcNvNavDriver *nav)
{
    // Bit 0 is Shift. StartDriver stores the modifier before the driver is called, so this reads
    // the modifier of the current wheel step.
    return (nav->GetModifier() & 1) ? 2.5 : 1.0;
}

class LcNvTiltWorldWheelDriver : public LcNvBaseWheelDriver
{
public:
    LcNvTiltWorldWheelDriver() : LcNvBaseWheelDriver(eSTYLE_TILT_WORLD) {}
    LcNvDriver *Clone() const override { return new LcNvTiltWorldWheelDriver(); }
    void WheelDrag(LcNvNavDriver *nav, double delta, double) override
    {
        // The sign is opposite to that of the orbit driver below. A delta of 0.1 gives about
        // -0.157, or -0.393 with Shift.
        nav->TiltWorldAngle(-kHalfPi * delta * Fast(nav));
    }
};

class LcNvOrbitUpWorldWheelDriver : public LcNvBaseWheelDriver
{
public:
    LcNvOrbitUpWorldWheelDriver() : LcNvBaseWheelDriver(eSTYLE_ORBIT_WORLD) {}
    LcNvDriver *Clone() const override { return new LcNvOrbitUpWorldWheelDriver(); }
    void WheelDrag(LcNvNavDriver *nav, double delta, double) override
    {
        nav->OrbitUpWorldAngle(kHalfPi * delta * Fast(nav));
    }
};

// Zooms towards the focal point; a zoom-out that would leave the scene
// smaller than kMinScreenArea of the window is undone.
class LcNvRevDollyLocalWheelDriver : public LcNvBaseWheelDriver
{
public:
    LcNvRevDollyLocalWheelDriver() : LcNvBaseWheelDriver(eSTYLE_DOLLY) {}
    LcNvDriver *Clone() const override { return new LcNvRevDollyLocalWheelDriver(); }
    void WheelDrag(LcNvNavDriver *nav, double delta, double) override
    {
        LcNvViewPoint *vp = nav->BeginEditing();
        // The zoom is exponential, so equal steps scale by equal factors and opposite steps
        // cancel. A delta of 0.5 gives a factor of 0.5, and -0.5 gives 2.
        double s = std::pow(2.0, -2.0 * delta * Fast(nav));
        double f = nav->RequireFocalDistance();
        double d = f * s;
        LcNvCamera *camera = vp->EditCamera();
        // Moving by f - d along the view direction keeps the focal point fixed. With f = 10 and s
        // = 0.5, d is 5 and the camera moves 5 forward, leaving the point 5 ahead.
        camera->SetPosition(camera->GetPosition() + camera->ViewDir() * (f - d));
        // In an orthographic view distance does not change the apparent size, so the height field
        // is scaled by the same factor.
        if (camera->GetProjection() == LcNvCamera::eORTHOGRAPHIC)
            camera->SetHeightField(camera->GetHeightField() * s);
        vp->SetFocalDistance(d);
        if (nav->IsAutoClipping())
            nav->AdjustClipPlanes();
        // Measured after the move, since the test below judges the new view. A scene covering 0.02
        // by 0.01 of the window has area 0.0002 and passes; 0.01 by 0.005 gives 0.00005 and fails.
        LcLBox2f screen = vp->GetCamera().ProjectToScreen(nav->GetBoundingBox(), 0.0);
        LcLVec2f size = screen.GetSize();
        // Written so that a NaN area (a camera already far out) also puts
        // the last view back.
        if (!std::isfinite(d) || !(size[0] * size[1] >= kMinScreenArea))
            *vp = LcNvViewPoint(nav->GetLastView());
        // Reached on both paths, so BeginEditing is matched even when the step was undone.
        nav->EndEditing(0);
    }
};

} // namespace

int LcNvWheelDriver::Initialise()
{
    if (s_component.Initialise("LcNvWheelDriver", "zunav driver/LcNvWheelDriver.cpp"))
        LcNvNavDriver::Initialise();
    return 1;
}

int LcNvWheelDriver::Terminate()
{
    if (s_component.Terminate())
        LcNvNavDriver::Terminate();
    return 1;
}

int LcNvWheelDriver::IsInitialised()
{
    return s_component.IsInitialised();
}

LcNvBaseWheelDriver *LcNvWheelDriver::GetTiltWorldDriver()
{
    // Created on the first call and shared from then on. The address must stay the same, because
    // the dispatcher compares prototypes by pointer; it runs and deletes only clones.
    static LcNvBaseWheelDriver *const s_driver = new LcNvTiltWorldWheelDriver();
    return s_driver;
}

LcNvBaseWheelDriver *LcNvWheelDriver::GetRevDollyLocalDriver()
{
    static LcNvBaseWheelDriver *const s_driver = new LcNvRevDollyLocalWheelDriver();
    return s_driver;
}

LcNvBaseWheelDriver *LcNvWheelDriver::GetOrbitUpWorldDriver()
{
    static LcNvBaseWheelDriver *const s_driver = new LcNvOrbitUpWorldWheelDriver();
    return s_driver;
}
