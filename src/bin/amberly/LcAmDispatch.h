// LcAmDispatch: late-bound calls on an automation object, by dispatch id or
// by member name, as the viewer makes all its calls on the control and on
// the objects the control hands out. Each call answers false when the
// object is missing, the member is unknown or the member fails, so a chain
// of calls (state, current view, viewpoint, camera) can stop quietly at the
// first link that breaks.
#pragma once

#include <string>
#include <vector>

#include "dispatch/LcAuDispatch.h"
#include "variant/LcAuVariant.h"

class LcAmDispatch
{
public:
    LcAmDispatch() = default;
    // Shares the object (adds a reference).
    explicit LcAmDispatch(IDispatch *object) : m_object(object) {}
    // Takes over a reference the caller owns.
    static LcAmDispatch Adopt(IDispatch *object);

    IDispatch *Get() const { return m_object.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_object); }

    // One call by dispatch id: flags DISPATCH_PROPERTYGET, _PROPERTYPUT or
    // _METHOD; args first argument first (they are passed last first, as
    // automation wants). The result is cleared first.
    bool InvokeId(DISPID id, std::uint16_t flags, std::vector<LcAuVariant> args, VARIANT *result) const;
    // The same, with the id of a member name.
    bool Invoke(const char *name, std::uint16_t flags, std::vector<LcAuVariant> args, VARIANT *result) const;

    // Property reads by name.
    bool GetInt(const char *name, std::int32_t *out) const;
    bool GetDouble(const char *name, double *out) const;
    // True only for the automation true value.
    bool GetBool(const char *name, bool *out) const;
    bool GetText(const char *name, std::string *out) const;
    // An object property; an empty object when it fails or holds none.
    LcAmDispatch GetObject(const char *name) const;

    // Property writes by name.
    bool PutInt(const char *name, std::int32_t value) const;
    bool PutDouble(const char *name, double value) const;
    bool PutBool(const char *name, bool value) const;
    bool PutObject(const char *name, IDispatch *value) const;

    // A method by name; an object result, or an empty object.
    bool Call(const char *name, std::vector<LcAuVariant> args = {}, VARIANT *result = nullptr) const;
    LcAmDispatch CallObject(const char *name, std::vector<LcAuVariant> args = {}) const;

private:
    LcAuPtr<IDispatch> m_object;
};

// A VARIANT holding an object reference (added).
LcAuVariant LcAmObjectVariant(IDispatch *object);
