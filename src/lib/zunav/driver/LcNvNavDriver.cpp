// The navigation driver dispatcher: gesture lookup, the drive state machine,
// timer requests and the call guard.
#include "driver/LcNvNavDriver.h"

#include "driver/LcNvBaseKeyDriver.h"
#include "driver/LcNvBaseMouseDriver.h"
#include "driver/LcNvBaseWheelDriver.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"

namespace
{

LcUComponent s_component;

} // namespace

// LcNvDriver is a friend of the dispatcher, but friendship is not inherited, so concrete drivers
// reach the private request method through this forwarder.
void LcNvDriver::RequestTimeEvent(LcNvNavDriver *dispatcher)
{
    dispatcher->RequestTimeEvent(this);
}

void LcNvDriver::CancelTimeEvent(LcNvNavDriver *dispatcher)
{
    dispatcher->CancelTimeEvent(this);
}

int LcNvNavDriver::Initialise()
{
    // The three components start only when this call returns nonzero, and Terminate stops them in
    // reverse order.
    if (s_component.Initialise("LcNvNavDriver", "zunav driver/LcNvNavDriver.cpp")) {
        LcNvNavBase::Initialise();
        LcUTime::Initialise();
        LcUMemory::Initialise();
    }
    return 1;
}

int LcNvNavDriver::Terminate()
{
    if (s_component.Terminate()) {
        LcUMemory::Terminate();
        LcUTime::Terminate();
        LcNvNavBase::Terminate();
    }
    return 1;
}

int LcNvNavDriver::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcNvNavDriver::GetComponent()
{
    return &s_component;
}

// Every animation bit starts set, and the mouse position starts at (-1, -1), outside the 0 to 1
// range of window fractions, until a mouse event supplies one.
LcNvNavDriver::LcNvNavDriver()
    : m_time_event_cb(nullptr), m_time_event_data(nullptr), m_state_cb(nullptr), m_state_data(nullptr),
      m_current(nullptr), m_active(nullptr), m_state(eIDLE), m_type(eNONE), m_mouse_position(-1.0, -1.0),
      m_value(0), m_modifier(0), m_requester(nullptr), m_tick_pending(0), m_animation_enabled(0xFFFFFFFFu),
      m_in_call(0), m_end_requested(0), m_clock(nullptr), m_clock_data(nullptr), m_driver_depth(0)
{}

LcNvNavDriver::~LcNvNavDriver()
{
    if (m_active != nullptr) {
        m_active->End(this, 0.0);
        delete m_active;
        m_active = nullptr;
    }
    for (LcNvDriver *driver : m_retired)
        delete driver;
}

LcUTime LcNvNavDriver::GetTimeOfDay() const
{
    return m_clock != nullptr ? m_clock(m_clock_data) : LcUTime::GetTimeOfDay();
}

void LcNvNavDriver::SetDriverAnimationEnabled(unsigned mask)
{
    m_animation_enabled = mask;
    KillAnimation();
}

const LcNvDriverTable *LcNvNavDriver::GetDriverTable(LcNvViewPoint::Paradigm p) const
{
    // The unsigned cast lets one comparison reject both ends: a paradigm of -1 becomes 4294967295
    // and fails the test just as 13 does.
    unsigned index = static_cast<unsigned>(p);
    return index < unsigned(kNumTables) ? &m_tables[index] : nullptr;
}

LcNvDriverTable *LcNvNavDriver::EditDriverTable(LcNvViewPoint::Paradigm p)
{
    unsigned index = static_cast<unsigned>(p);
    return index < unsigned(kNumTables) ? &m_tables[index] : nullptr;
}

LcNvDriver *LcNvNavDriver::LookupDriver(DriverType type, unsigned char modifier, unsigned short value) const
{
    const LcNvDriverTable *table = GetCurrentDriverTable();
    return table != nullptr ? table->GetDriver(static_cast<unsigned char>(type), modifier, value) : nullptr;
}

int LcNvNavDriver::IsAnimationEnabled() const
{
    unsigned index = static_cast<unsigned>(GetParadigm());
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    // Paradigm 3 tests mask bit 0x8.
    return index < 32u && (m_animation_enabled & (1u << index)) != 0;
}

template <typename F>
void LcNvNavDriver::CallActive(F call)
{
    // The pointer is copied because the call may end this drive and change m_active. Retire then
    // sees a nonzero depth and queues the clone instead of deleting the object whose method is
    // still running.
    LcNvDriver *driver = m_active;
    if (driver == nullptr)
        return;
    ++m_driver_depth;
    call(driver);
    // Only the outermost call empties the queue. The swap leaves m_retired empty before any
    // destructor runs, so the loop never walks a vector that is being changed.
    if (--m_driver_depth == 0 && !m_retired.empty()) {
        std::vector<LcNvDriver *> retired;
        retired.swap(m_retired);
        for (LcNvDriver *d : retired)
            delete d;
    }
}

void LcNvNavDriver::Retire(LcNvDriver *driver)
{
    if (m_driver_depth > 0)
        m_retired.push_back(driver);
    else
        delete driver;
}

void LcNvNavDriver::InvokeStateCB()
{
    if (m_state_cb != nullptr)
        m_state_cb(m_current, this, m_state_data);
}

// Returns 0 only when the event repeats the gesture that is already driving, which callers pass on
// as a drag. It returns 1 even when no driver was found, so callers must also test m_current.
int LcNvNavDriver::StartDriver(DriverType type, unsigned char modifier, unsigned short value, double age)
{
    LcNvDriver *found = LookupDriver(type, modifier, value);
    if (m_current != nullptr) {
        if (found == m_current && m_state == eDRIVING && type == m_type && modifier == m_modifier &&
            value == m_value)
            return 0;
        // The end is forced, so the old drive cannot linger as an animation beside the new one.
        EndDriverImpl(age, 1);
    }
    // Stored before Start runs, so the driver can already read them from the dispatcher, and
    // stored even when the gesture has no driver.
    m_modifier = modifier;
    m_value = value;
    if (found == nullptr)
        return 1;
    // m_current is the shared prototype from the table and m_active the clone that does the work.
    // Lookups and timer requests compare prototypes; event calls go to the clone.
    m_current = found;
    if (m_active != nullptr) {
        LcNvDriver *old = m_active;
        m_active = nullptr;
        old->End(this, 0.0);
        Retire(old);
    }
    // Both pointers must be set before Start: RequestTimeEvent ignores a driver that is not
    // m_active and records m_current as the requester.
    m_active = found->Clone();
    CallActive([&](LcNvDriver *d) { d->Start(this, age); });
    m_type = type;
    m_state = eDRIVING;
    InvokeStateCB();
    return 1;
}

// Without force, a drive that still waits for a tick in a paradigm with its animation bit set
// becomes an animation and keeps its clone. Otherwise the clone gets End, is retired and the state
// returns to idle.
void LcNvNavDriver::EndDriverImpl(double age, int force)
{
    if (m_current == nullptr)
        return;
    if (!force && IsAnimationEnabled() && m_current == m_requester) {
        if (m_state == eANIMATING)
            return;
        m_state = eANIMATING;
        InvokeStateCB();
        return;
    }
    LcNvDriver *active = m_active;
    if (active != nullptr) {
        // The raised depth keeps the clone alive if something inside End retires it.
        ++m_driver_depth;
        active->End(this, age);
        --m_driver_depth;
    }
    // The driver may have been replaced while its End ran; only the one
    // ended here goes.
    if (m_active == active) {
        m_active = nullptr;
        m_current = nullptr;
        m_requester = nullptr;
        m_state = eIDLE;
        m_type = eNONE;
    }
    if (active != nullptr)
        Retire(active);
    if (m_driver_depth == 0 && !m_retired.empty()) {
        std::vector<LcNvDriver *> retired;
        retired.swap(m_retired);
        for (LcNvDriver *d : retired)
            delete d;
    }
    // Null is passed outright rather than m_current, so an end is reported as one even if End put
    // another drive in place.
    if (m_state_cb != nullptr)
        m_state_cb(nullptr, this, m_state_data);
}

int LcNvNavDriver::CallEntry()
{
    // A nested event is not queued. It only leaves a mark, and CallExit of the outer event then
    // forces the drive to end.
    if (m_in_call) {
        m_end_requested = 1;
        return 0;
    }
    m_in_call = 1;
    return 1;
}

void LcNvNavDriver::CallExit()
{
    m_in_call = 0;
    if (m_end_requested) {
        // The mark is cleared before the drive ends, so one nested call causes one forced end.
        m_end_requested = 0;
        EndDriverImpl(0.0, 1);
    }
}

void LcNvNavDriver::MouseDown(unsigned char modifier, unsigned short button, const LcLPos2f &position,
                              double age)
{
    if (!CallEntry())
        return;
    int started = StartDriver(eMOUSE, modifier, button, age);
    // Stored after StartDriver, so Start still reads the previous position from the dispatcher,
    // while the call below passes the new one.
    m_mouse_position = position;
    if (m_current != nullptr) {
        CallActive([&](LcNvDriver *d) {
            // The cast is unchecked: drivers registered under eMOUSE must derive from
            // LcNvBaseMouseDriver, and their clones too. The key and wheel handlers rely on the
            // same rule.
            LcNvBaseMouseDriver *mouse = static_cast<LcNvBaseMouseDriver *>(d);
            if (started)
                mouse->MouseDown(this, position, age);
            else
                mouse->MouseDrag(this, position, age);
        });
    }
    CallExit();
}

void LcNvNavDriver::MouseDrag(unsigned char modifier, const LcLPos2f &position, double age)
{
    if (!CallEntry())
        return;
    // A modifier change restarts the drive only if it selects another prototype. In eWALK,
    // pressing Ctrl during a button 1 drag goes from modifier 0 to 2, so walking ends and panning
    // starts with this position as its press point. If the lookup finds nothing, the drive just
    // ends.
    if (m_state == eDRIVING && modifier != m_modifier &&
        LookupDriver(eMOUSE, modifier, m_value) != m_current) {
        StartDriver(eMOUSE, modifier, m_value, age);
        if (m_current != nullptr)
            CallActive([&](LcNvDriver *d) {
                static_cast<LcNvBaseMouseDriver *>(d)->MouseDown(this, position, age);
            });
    } else {
        m_modifier = modifier;
        m_mouse_position = position;
        if (m_state == eDRIVING && m_type == eMOUSE)
            CallActive([&](LcNvDriver *d) {
                static_cast<LcNvBaseMouseDriver *>(d)->MouseDrag(this, position, age);
            });
    }
    CallExit();
}

void LcNvNavDriver::MouseUp(unsigned char modifier, unsigned short button, const LcLPos2f &position,
                            double age)
{
    if (!CallEntry())
        return;
    m_modifier = modifier;
    m_mouse_position = position;
    // Releasing a button other than the one that started the drive leaves it running.
    if (m_state == eDRIVING && m_type == eMOUSE && button == m_value) {
        CallActive(
            [&](LcNvDriver *d) { static_cast<LcNvBaseMouseDriver *>(d)->MouseUp(this, position, age); });
        // MouseUp runs first, so a tick the driver requests there, or still has outstanding, can
        // turn the drive into an animation here.
        EndDriverImpl(age, 0);
    }
    CallExit();
}

void LcNvNavDriver::KeyDown(unsigned char modifier, unsigned short key, double age)
{
    if (!CallEntry())
        return;
    int started = StartDriver(eKEY, modifier, key, age);
    // A repeated press of the key that is already driving arrives as KeyDrag, so auto-repeat does
    // not restart the drive.
    if (m_current != nullptr) {
        CallActive([&](LcNvDriver *d) {
            LcNvBaseKeyDriver *keys = static_cast<LcNvBaseKeyDriver *>(d);
            if (started)
                keys->KeyDown(this, age);
            else
                keys->KeyDrag(this, age);
        });
    }
    CallExit();
}

void LcNvNavDriver::KeyDrag(unsigned char modifier, double age)
{
    if (!CallEntry())
        return;
    if (m_state == eDRIVING && modifier != m_modifier && LookupDriver(eKEY, modifier, m_value) != m_current) {
        StartDriver(eKEY, modifier, m_value, age);
        if (m_current != nullptr)
            CallActive([&](LcNvDriver *d) { static_cast<LcNvBaseKeyDriver *>(d)->KeyDown(this, age); });
    } else {
        m_modifier = modifier;
        if (m_state == eDRIVING && m_type == eKEY)
            CallActive([&](LcNvDriver *d) { static_cast<LcNvBaseKeyDriver *>(d)->KeyDrag(this, age); });
    }
    CallExit();
}

void LcNvNavDriver::KeyUp(unsigned char modifier, unsigned short key, double age)
{
    if (!CallEntry())
        return;
    m_modifier = modifier;
    if (m_state == eDRIVING && key == m_value && m_type == eKEY) {
        CallActive([&](LcNvDriver *d) { static_cast<LcNvBaseKeyDriver *>(d)->KeyUp(this, age); });
        EndDriverImpl(age, 0);
    }
    CallExit();
}

void LcNvNavDriver::WheelDrag(unsigned char modifier, unsigned short value, double delta, double age)
{
    if (!CallEntry())
        return;
    // One wheel step is a whole drive of its own: start, one WheelDrag, then an unforced end.
    StartDriver(eWHEEL, modifier, value, age);
    if (m_current != nullptr) {
        CallActive(
            [&](LcNvDriver *d) { static_cast<LcNvBaseWheelDriver *>(d)->WheelDrag(this, delta, age); });
        EndDriverImpl(age, 0);
    }
    CallExit();
}

void LcNvNavDriver::TimeEvent(double age)
{
    // Cleared first, so that a request made while this tick is handled can arrange the next one.
    m_tick_pending = 0;
    if (m_in_call) {
        // The tick is dropped; a drive still waiting for one gets another,
        // or it would stand still until its next input event.
        if (m_requester != nullptr && m_time_event_cb != nullptr) {
            m_tick_pending = 1;
            m_time_event_cb(m_time_event_data);
        }
        return;
    }
    if (m_current != nullptr && m_current == m_requester) {
        // The request is used up before the call. Left in place, it would make RequestTimeEvent
        // return early and the chain of ticks would stop after one.
        m_requester = nullptr;
        CallActive([&](LcNvDriver *d) { d->TimeEvent(this, age); });
        // An animation lives from tick to tick: if the driver asked again, this call returns
        // without change; if not, the drive ends here. A drive in eDRIVING without a new request
        // simply waits for input.
        if (m_state == eANIMATING)
            EndDriverImpl(age, 0);
    } else if (m_requester != nullptr) {
        LcUError::Post(LcUError::eWARNING, &s_component, "Time Event received, doesn't match driver");
        m_requester = nullptr;
    }
}

void LcNvNavDriver::EndDriver(double age)
{
    // Called from inside an event, this only marks the drive, which then ends in CallExit with age
    // 0 instead of the age given here.
    if (!CallEntry())
        return;
    EndDriverImpl(age, 1);
    CallExit();
}

void LcNvNavDriver::KillAnimation()
{
    // A drive still held by input is in eDRIVING and is left alone.
    if (m_state == eANIMATING)
        EndDriverImpl(0.0, 1);
}

void LcNvNavDriver::RequestTimeEvent(LcNvDriver *driver)
{
    // A clone that has been replaced or ended can no longer ask for ticks.
    if (driver != m_active)
        return;
    if (m_time_event_cb == nullptr) {
        LcUError::Post(LcUError::eWARNING, &s_component,
                       "Driver requested time event, no callback installed");
        m_requester = nullptr;
        return;
    }
    if (m_current == m_requester)
        return;
    if (m_requester != nullptr)
        LcUError::Post(LcUError::eWARNING, &s_component, "Outstanding time event request cancelled");
    m_requester = m_current;
    if (!m_tick_pending) {
        // Set before the callback, because TimeEvent clears it: set afterwards, a tick delivered
        // inside the callback would leave it at 1 and block later requests.
        m_tick_pending = 1;
        m_time_event_cb(m_time_event_data);
    }
}

void LcNvNavDriver::CancelTimeEvent(LcNvDriver *)
{
    // Only the request is withdrawn. The tick already arranged still arrives, and TimeEvent then
    // finds no requester and does nothing.
    if (m_current == m_requester)
        m_requester = nullptr;
    else
        LcUError::Post(LcUError::eWARNING, &s_component, "Driver tried to cancel event it didn't request");
}
