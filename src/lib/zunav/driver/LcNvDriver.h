#pragma once
// LcNvDriver: one way of turning an input gesture into camera motion.
//
// The dispatcher's tables point at process-wide prototypes; on the first
// event of a gesture the dispatcher clones the prototype and hands the clone
// every event of the gesture, so all per-gesture state lives in the clone.
// The style says what kind of motion the driver makes (callers choose a
// cursor by it).

class LcNvNavDriver;

class LcNvDriver
{
public:
    enum Style : int
    {
        eSTYLE_TILT_LOCAL = 0,
        eSTYLE_TILT_WORLD = 1,
        eSTYLE_ROLL = 2,
        eSTYLE_ROTATE_LOCAL = 3,
        eSTYLE_ROTATE_WORLD = 4,
        eSTYLE_DOLLY = 5,
        eSTYLE_DOLLY_WORLD = 6,
        eSTYLE_PAN_LOCAL = 7,
        eSTYLE_PAN_WORLD = 8,
        eSTYLE_ORBIT_LOCAL = 9,
        eSTYLE_ORBIT_WORLD = 10,
        eSTYLE_SWIVEL = 11,
        eSTYLE_SWIVEL_WORLD = 12,
        eSTYLE_WALK = 13,
        eSTYLE_FLY = 14,
        eSTYLE_EXAMINE = 15,
        eSTYLE_TURNTABLE = 16,
        eSTYLE_ZOOMBOX = 17
    };

    virtual ~LcNvDriver() {}
    // A new driver of the same class and style, owned by the caller.
    virtual LcNvDriver *Clone() const = 0;
    virtual void TimeEvent(LcNvNavDriver *, double) {}
    virtual void Start(LcNvNavDriver *, double) {}
    virtual void End(LcNvNavDriver *, double) {}

    Style GetStyle() const { return m_style; }

protected:
    explicit LcNvDriver(Style style) : m_style(style) {}
    LcNvDriver(const LcNvDriver &other) = default;
    LcNvDriver &operator=(const LcNvDriver &other) = default;

    // Ask the dispatcher for one tick, or withdraw the request.
    void RequestTimeEvent(LcNvNavDriver *dispatcher);
    void CancelTimeEvent(LcNvNavDriver *dispatcher);

private:
    Style m_style;
};
