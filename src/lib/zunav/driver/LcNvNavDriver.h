#pragma once
// LcNvNavDriver: the dispatcher that turns raw input (mouse presses, drags and
// releases, key presses, repeats and releases, wheel steps and timer ticks)
// into navigation of its live viewpoint.
//
// Each navigation paradigm has a table that maps a gesture (event type,
// modifier bits, button or key code) to a driver prototype. The first event
// of a gesture looks the driver up in the current paradigm's table, clones it
// and hands this and every later event of the gesture to the clone. A driver
// may ask for one timer tick at a time to keep moving while the input is held
// still, and may go on as an animation after the gesture ends when the
// paradigm's animation bit allows it.
//
// Events carry plain values: a modifier byte (bit 0 Shift, bit 1 Ctrl), a
// value (mouse button 1 left, 2 middle, 3 right; a key code; 0 for the
// wheel), a position in window fractions with the origin at the bottom left,
// and an age in seconds. Drivers stamp events with the dispatcher's clock
// minus the age; the clock is the time of day unless a test installs its own.
//
// A paradigm read from a document may lie outside the 13 tables: it then has
// no table and no animation bit, and no gesture starts a drive.

#include <vector>

#include "driver/LcNvDriverTable.h"
#include "navigation/LcNvNavBase.h"
#include "time/LcUTime.h"
#include "vector/LcLPos2f.h"

class LcNvDriver;

class LcNvNavDriver : public LcNvNavBase
{
public:
    enum DriverType : int
    {
        eNONE = 0,
        eMOUSE = 1,
        eKEY = 2,
        eWHEEL = 3
    };

    enum DriverState : int
    {
        eIDLE = 0,
        eDRIVING = 1,
        eANIMATING = 2
    };

    typedef void (*NavTimeEventCB)(void *data);
    typedef void (*DriverStateCB)(LcNvDriver *current, LcNvNavDriver *dispatcher, void *data);
    typedef LcUTime (*ClockFn)(void *data);

    // Component "LcNvNavDriver": starts LcNvNavBase and LcUTime.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    LcNvNavDriver();
    LcNvNavDriver(const LcNvNavDriver &) = delete;
    LcNvNavDriver &operator=(const LcNvNavDriver &) = delete;
    ~LcNvNavDriver() override;

    // The callback must arrange exactly one later call of TimeEvent. It is
    // called only when no tick it arranged is still on its way; a new
    // callback forgets the tick the old one owed.
    void SetNavTimeEventCB(NavTimeEventCB cb, void *data)
    {
        if (cb != m_time_event_cb || data != m_time_event_data)
            m_tick_pending = 0;
        m_time_event_cb = cb;
        m_time_event_data = data;
    }
    NavTimeEventCB GetNavTimeEventCB() const { return m_time_event_cb; }
    void *GetNavTimeEventData() const { return m_time_event_data; }
    // Called after every change of state: with the current driver when a
    // drive starts or turns into an animation, with null when it ends.
    void SetDriverStateCB(DriverStateCB cb, void *data)
    {
        m_state_cb = cb;
        m_state_data = data;
    }
    DriverStateCB GetDriverStateCB() const { return m_state_cb; }
    void *GetDriverStateData() const { return m_state_data; }
    // Bit p lets drives in paradigm p go on as animations; setting it ends
    // a running animation.
    void SetDriverAnimationEnabled(unsigned mask);
    unsigned GetDriverAnimationEnabled() const { return m_animation_enabled; }

    // The clock that drivers read; null restores the time of day.
    void SetClock(ClockFn clock, void *data)
    {
        m_clock = clock;
        m_clock_data = data;
    }
    LcUTime GetTimeOfDay() const;

    // Null for a paradigm outside the tables.
    const LcNvDriverTable *GetDriverTable(LcNvViewPoint::Paradigm p) const;
    LcNvDriverTable *EditDriverTable(LcNvViewPoint::Paradigm p);
    const LcNvDriverTable *GetCurrentDriverTable() const { return GetDriverTable(GetParadigm()); }
    LcNvDriver *LookupDriver(DriverType type, unsigned char modifier, unsigned short value) const;

    LcNvDriver *GetCurrentDriver() const { return m_current; }
    DriverState GetDriverState() const { return m_state; }
    DriverType GetDriverType() const { return m_type; }
    unsigned char GetModifier() const { return m_modifier; }
    unsigned short GetValue() const { return m_value; }
    const LcLPos2f &GetMousePosition() const { return m_mouse_position; }

    void MouseDown(unsigned char modifier, unsigned short button, const LcLPos2f &position, double age);
    void MouseDrag(unsigned char modifier, const LcLPos2f &position, double age);
    void MouseUp(unsigned char modifier, unsigned short button, const LcLPos2f &position, double age);
    void KeyDown(unsigned char modifier, unsigned short key, double age);
    void KeyDrag(unsigned char modifier, double age);
    void KeyUp(unsigned char modifier, unsigned short key, double age);
    void WheelDrag(unsigned char modifier, unsigned short value, double delta, double age);
    void TimeEvent(double age);
    void EndDriver(double age);
    void KillAnimation() override;

private:
    friend class LcNvDriver;

    int StartDriver(DriverType type, unsigned char modifier, unsigned short value, double age);
    void EndDriverImpl(double age, int force);
    // The call guard: 0 when the call came from inside another event (it is
    // then dropped and the drive ends when the outer event returns).
    int CallEntry();
    void CallExit();
    void RequestTimeEvent(LcNvDriver *driver);
    void CancelTimeEvent(LcNvDriver *driver);
    void InvokeStateCB();
    int IsAnimationEnabled() const;
    // Calls into the active driver go through here, so that a driver ended
    // while one of its own calls runs is deleted only after that call returns.
    template <typename F>
    void CallActive(F call);
    void Retire(LcNvDriver *driver);

    static constexpr int kNumTables = LcNvViewPoint::eNUM_PARADIGMS;

    LcNvDriverTable m_tables[kNumTables];
    NavTimeEventCB m_time_event_cb;
    void *m_time_event_data;
    DriverStateCB m_state_cb;
    void *m_state_data;
    LcNvDriver *m_current;
    LcNvDriver *m_active;
    DriverState m_state;
    DriverType m_type;
    LcLPos2f m_mouse_position;
    unsigned short m_value;
    unsigned char m_modifier;
    LcNvDriver *m_requester;
    // 1 from a call of the time-event callback until the tick it arranged
    // arrives. A request meanwhile is answered by that tick, so a drive that
    // ends and another that starts before the tick never run two chains.
    int m_tick_pending;
    unsigned m_animation_enabled;
    int m_in_call;
    int m_end_requested;
    ClockFn m_clock;
    void *m_clock_data;
    int m_driver_depth;
    std::vector<LcNvDriver *> m_retired;
};
