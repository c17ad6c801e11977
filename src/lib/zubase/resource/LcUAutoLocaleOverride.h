#pragma once
// LcUAutoLocaleOverride: uses another locale for one category on the calling
// thread for the length of a scope, and puts the previous one back.
//
// The switch is made with uselocale, so only the calling thread sees it and
// the process-wide locale set by the application is left alone.

#include <clocale>
#include <locale.h>

#include "string/LcUString.h"

class LcUAutoLocaleOverride
{
public:
    // category is an LC_* value (LC_ALL for all); locale a locale name.
    LcUAutoLocaleOverride(int category, const char *locale);
    virtual ~LcUAutoLocaleOverride();
    LcUAutoLocaleOverride(const LcUAutoLocaleOverride &) = delete;
    LcUAutoLocaleOverride &operator=(const LcUAutoLocaleOverride &) = delete;

    // Whether the locale could be made and is in force.
    int IsActive() const { return m_locale != nullptr; }
    int GetCategory() const { return m_category; }
    // The name the category had before, for the log.
    const char *GetSavedName() const { return m_saved_name; }

private:
    int m_category;
    LcUString m_saved_name;
    locale_t m_locale = nullptr;
    locale_t m_saved = nullptr;
};
