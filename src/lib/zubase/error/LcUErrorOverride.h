#pragma once
// LcUErrorOverride: replaces the error handler of one slot for the life of a
// scope and puts the previous one back on destruction.
//
// A null handler registers a built-in handler that accepts and ignores every
// post. A default-constructed override does that for the global slot (any
// severity, no component), so every post that would reach the global handler
// is swallowed while the object lives - fatal ones included.

#include <cstddef>

#include "error/LcUError.h"

class LcUErrorOverride
{
public:
    LcUErrorOverride();
    LcUErrorOverride(LcUError::Handler handler, int severity, LcUComponent *component, int id = -1);
    LcUErrorOverride(LcUError::Handler handler, int severity, const char *componentName, int id = -1);
    LcUErrorOverride(LcUError::Handler handler, int severity, std::nullptr_t, int id = -1);
    ~LcUErrorOverride();

    LcUErrorOverride(const LcUErrorOverride &) = delete;
    LcUErrorOverride &operator=(const LcUErrorOverride &) = delete;

private:
    void Install(LcUError::Handler handler);

    int m_severity;
    LcUComponent *m_component;
    int m_id;
    LcUError::Handler m_previous;
};
