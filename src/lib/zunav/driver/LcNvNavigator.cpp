// The navigator: the dispatcher with the standard gestures of every paradigm.
#include "driver/LcNvNavigator.h"

#include "driver/LcNvKeyDriver.h"
#include "driver/LcNvMouseDriver.h"
#include "driver/LcNvWheelDriver.h"
#include <vector>

#include "error/LcUComponent.h"

namespace
{

LcUComponent s_component;

// Getters are stored rather than drivers, so building the gesture table creates no driver;
// RegisterDrivers calls a getter only when it fills an entry.
typedef LcNvBaseKeyDriver *(*KeyGetter)();

// The four key drivers (forward, backward, left, right) of one column; null
// where the key does nothing.
struct KeyRow
{
    // The order matters, because rows are written as plain initialiser lists: the first getter
    // goes to the forward key, the second to backward, then left and right.
    KeyGetter forward, backward, left, right;
};

typedef LcNvBaseMouseDriver *(*MouseGetter)();

struct MouseEntry
{
    // Compared as a whole with the event's modifier byte: 0 is no modifier, 1 Shift, 2 Ctrl and 3
    // both. A combination that should work needs an entry of its own.
    unsigned char modifier;
    unsigned short button;
    MouseGetter driver;
};

using K = LcNvKeyDriver;
using M = LcNvMouseDriver;

} // namespace

int LcNvNavigator::Initialise()
{
    // Starting the wheel drivers also starts the LcNvNavDriver component, so it needs no call of
    // its own here. Terminate goes through the three in reverse order.
    if (s_component.Initialise("LcNvNavigator", "zunav driver/LcNvNavigator.cpp")) {
        LcNvKeyDriver::Initialise();
        LcNvMouseDriver::Initialise();
        LcNvWheelDriver::Initialise();
    }
    return 1;
}

int LcNvNavigator::Terminate()
{
    if (s_component.Terminate()) {
        LcNvWheelDriver::Terminate();
        LcNvMouseDriver::Terminate();
        LcNvKeyDriver::Terminate();
    }
    return 1;
}

int LcNvNavigator::IsInitialised()
{
    return s_component.IsInitialised();
}

// Construction registers no gestures. RegisterDrivers has to run before events can find the
// standard drivers.
LcNvNavigator::LcNvNavigator() = default;

void LcNvNavigator::RegisterDrivers(unsigned short forward, unsigned short backward, unsigned short left,
                                    unsigned short right)
{
    using VP = LcNvViewPoint;
    // The row for paradigms without key gestures. Its null getters are skipped in the loop below,
    // so no table entry is made.
    const KeyRow none = {nullptr, nullptr, nullptr, nullptr};
    // Only the forward and backward keys act in this row; left and right stay without a driver.
    const KeyRow dollyLocal = {K::GetDollyLocalForwardDriver, K::GetDollyLocalBackwardDriver, nullptr,
                               nullptr};
    // One line of the gesture table: the paradigm, its keys without and with Ctrl, its mouse
    // gestures and its wheel driver.
    struct Paradigm
    {
        VP::Paradigm paradigm;
        KeyRow plain;
        KeyRow ctrl;
        // A vector, because the number of gestures differs: eFIXED has none, eSWIVEL_WORLD two and
        // eWALK six.
        std::vector<MouseEntry> mouse;
        // Null where the wheel does nothing, as in eSWIVEL and eFLY.
        LcNvBaseWheelDriver *(*wheel)();
    };
    // A getter's place decides which key runs it, not its name. The Ctrl row of eTURNTABLE and the
    // plain rows of ePAN_WORLD and eORBIT_WORLD put the Backward getter first and the Right getter
    // third, so there the forward key runs the backward driver and the left key the right one.
    // Swapping them back to match the names would reverse those keys. The mouse entries use
    // buttons 1 and 2 only; button 3 is given no gesture.
    const Paradigm paradigms[] = {
        {VP::eFIXED, none, none, {}, nullptr},
        {VP::eSWIVEL,
         {K::GetTiltLocalForwardDriver, K::GetTiltLocalBackwardDriver, K::GetRotateLocalLeftDriver,
          K::GetRotateLocalRightDriver},
         {nullptr, nullptr, K::GetRollLocalLeftDriver, K::GetRollLocalRightDriver},
         {{0, 1, M::GetSwivelDriver},
          {1, 1, M::GetSwivelDriver},
          {2, 1, M::GetRollLocalDriver},
          {0, 2, M::GetRollLocalDriver}},
         nullptr},
        {VP::eEXAMINE,
         {K::GetOrbitUpLocalForwardDriver, K::GetOrbitUpLocalBackwardDriver, K::GetOrbitRightLocalLeftDriver,
          K::GetOrbitRightLocalRightDriver},
         {K::GetPanUpLocalForwardDriver, K::GetPanUpLocalBackwardDriver, K::GetPanRightLocalLeftDriver,
          K::GetPanRightLocalRightDriver},
         {{0, 1, M::GetExamineDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {2, 1, M::GetPanLocalDriver},
          {0, 2, M::GetPanLocalDriver}},
         LcNvWheelDriver::GetRevDollyLocalDriver},
        {VP::eWALK,
         {K::GetDollyWorldForwardDriver, K::GetDollyWorldBackwardDriver, K::GetRotateWorldLeftDriver,
          K::GetRotateWorldRightDriver},
         {K::GetPanUpWorldForwardDriver, K::GetPanUpWorldBackwardDriver, K::GetPanRightWorldLeftDriver,
          K::GetPanRightWorldRightDriver},
         {{0, 1, M::GetWalkDriver},
          {1, 1, M::GetWalkDriver},
          {2, 1, M::GetPanWorldDriver},
          {3, 1, M::GetPanWorldDriver},
          {0, 2, M::GetPanWorldDriver},
          {1, 2, M::GetPanWorldDriver}},
         LcNvWheelDriver::GetTiltWorldDriver},
        {VP::eFLY,
         {K::GetDollyLocalForwardDriver, K::GetDollyLocalBackwardDriver, K::GetRotateLocalLeftDriver,
          K::GetRotateLocalRightDriver},
         {K::GetTiltLocalForwardDriver, K::GetTiltLocalBackwardDriver, K::GetRollLocalLeftDriver,
          K::GetRollLocalRightDriver},
         {{0, 1, M::GetFlyDriver},
          {1, 1, M::GetFlyDriver},
          {2, 1, M::GetRollFlyDriver},
          {3, 1, M::GetRollFlyDriver},
          {0, 2, M::GetRollFlyDriver},
          {1, 2, M::GetRollFlyDriver}},
         nullptr},
        {VP::eTURNTABLE,
         {K::GetOrbitUpWorldForwardDriver, K::GetOrbitUpWorldBackwardDriver, K::GetOrbitRightWorldLeftDriver,
          K::GetOrbitRightWorldRightDriver},
         {K::GetPanUpWorldBackwardDriver, K::GetPanUpWorldForwardDriver, K::GetPanRightWorldRightDriver,
          K::GetPanRightWorldLeftDriver},
         {{0, 1, M::GetTurntableDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {2, 1, M::GetPanWorldAbsDriver},
          {3, 1, M::GetPanWorldAbsDriver},
          {0, 2, M::GetPanWorldAbsDriver},
          {1, 2, M::GetPanWorldAbsDriver}},
         LcNvWheelDriver::GetOrbitUpWorldDriver},
        {VP::eAPP, none, none, {}, nullptr},
        {VP::eZOOM,
         dollyLocal,
         dollyLocal,
         {{0, 1, M::GetRevDollyLocalDriver},
          {2, 1, M::GetRevDollyLocalDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {0, 2, M::GetRevDollyLocalDriver}},
         LcNvWheelDriver::GetRevDollyLocalDriver},
        {VP::ePAN,
         {K::GetPanUpLocalForwardDriver, K::GetPanUpLocalBackwardDriver, K::GetPanRightLocalLeftDriver,
          K::GetPanRightLocalRightDriver},
         dollyLocal,
         {{0, 1, M::GetPanLocalDriver},
          {2, 1, M::GetRevDollyLocalDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {0, 2, M::GetRevDollyLocalDriver}},
         LcNvWheelDriver::GetRevDollyLocalDriver},
        {VP::ePAN_WORLD,
         {K::GetPanUpWorldBackwardDriver, K::GetPanUpWorldForwardDriver, K::GetPanRightWorldRightDriver,
          K::GetPanRightWorldLeftDriver},
         dollyLocal,
         {{0, 1, M::GetPanWorldAbsDriver},
          {2, 1, M::GetRevDollyLocalDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {0, 2, M::GetRevDollyLocalDriver}},
         LcNvWheelDriver::GetRevDollyLocalDriver},
        {VP::eSWIVEL_WORLD,
         {K::GetTiltWorldForwardDriver, K::GetTiltWorldBackwardDriver, K::GetRotateWorldLeftDriver,
          K::GetRotateWorldRightDriver},
         {K::GetTiltWorldForwardDriver, K::GetTiltWorldBackwardDriver, K::GetRotateWorldLeftDriver,
          K::GetRotateWorldRightDriver},
         {{0, 1, M::GetSwivelWorldDriver}, {1, 1, M::GetSwivelWorldDriver}},
         nullptr},
        {VP::eORBIT_WORLD,
         {K::GetOrbitUpWorldBackwardDriver, K::GetOrbitUpWorldForwardDriver, K::GetOrbitRightWorldRightDriver,
          K::GetOrbitRightWorldLeftDriver},
         {K::GetPanUpWorldForwardDriver, K::GetPanUpWorldBackwardDriver, K::GetPanRightWorldLeftDriver,
          K::GetPanRightWorldRightDriver},
         {{0, 1, M::GetOrbitWorldDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {2, 1, M::GetPanWorldDriver},
          {0, 2, M::GetPanWorldDriver}},
         LcNvWheelDriver::GetRevDollyLocalDriver},
        {VP::eZOOMBOX,
         dollyLocal,
         dollyLocal,
         {{0, 1, M::GetZoomBoxDriver},
          {2, 1, M::GetRevDollyLocalDriver},
          {1, 1, M::GetRevDollyLocalDriver},
          {0, 2, M::GetRevDollyLocalDriver}},
         LcNvWheelDriver::GetRevDollyLocalDriver},
    };

    // Nothing is cleared beforehand and null getters write nothing, so a second call with other
    // key codes adds entries without removing the earlier ones here.
    for (const Paradigm &p : paradigms) {
        // The table is found by the paradigm value, so the order of the lines above does not
        // matter.
        LcNvDriverTable *table = EditDriverTable(p.paradigm);
        if (table == nullptr)
            continue;
        for (unsigned char modifier = 0; modifier < 4; ++modifier) {
            // Only the Ctrl bit picks the row: modifiers 0 and 1 take the plain row, 2 and 3 the
            // Ctrl row. Shift therefore keeps the same key gestures, and a driver can still read
            // it from the dispatcher, for instance to move faster.
            const KeyRow &row = (modifier & 2) ? p.ctrl : p.plain;
            // This array and the next must keep the same order, since index k pairs a getter with
            // its key. With the arrow codes 38, 40, 37 and 39, the Ctrl row of eSWIVEL registers
            // roll drivers for 37 and 39 and nothing for 38 and 40.
            const KeyGetter getters[4] = {row.forward, row.backward, row.left, row.right};
            const unsigned short keys[4] = {forward, backward, left, right};
            for (int k = 0; k < 4; ++k)
                if (getters[k] != nullptr)
                    table->SetDriver(eKEY, modifier, keys[k], getters[k]());
        }
        for (const MouseEntry &m : p.mouse)
            table->SetDriver(eMOUSE, m.modifier, m.button, m.driver());
        if (p.wheel != nullptr) {
            // The wheel is registered with value 0, which WheelDrag must be given to find it, and
            // only for modifiers 0 and 1. With Ctrl held, no wheel driver is set here.
            table->SetDriver(eWHEEL, 0, 0, p.wheel());
            table->SetDriver(eWHEEL, 1, 0, p.wheel());
        }
    }
}
