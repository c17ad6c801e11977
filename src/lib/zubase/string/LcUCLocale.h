#pragma once
// LcUCLocale: makes the C locale the calling thread's locale for the life of
// a scope, so that printf- and scanf-style number texts use a full stop as
// decimal point whatever locale the process runs in. Only the calling thread
// is affected (uselocale); the process's locale is never changed.
//
//     { LcUCLocale scope; std::snprintf(text, size, "%g", value); }

#include <locale.h>

class LcUCLocale
{
public:
    LcUCLocale();
    ~LcUCLocale();
    LcUCLocale(const LcUCLocale &) = delete;
    LcUCLocale &operator=(const LcUCLocale &) = delete;

    // The C locale object, for the *_l functions (strtod_l and the like).
    static locale_t Get();

private:
    locale_t m_previous;
};
