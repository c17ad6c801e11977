// A per-thread locale for the length of a scope.

#include "resource/LcUAutoLocaleOverride.h"

namespace
{

int CategoryMask(int category)
{
    switch (category) {
    case LC_ALL:
        return LC_ALL_MASK;
    case LC_CTYPE:
        return LC_CTYPE_MASK;
    case LC_NUMERIC:
        return LC_NUMERIC_MASK;
    case LC_TIME:
        return LC_TIME_MASK;
    case LC_COLLATE:
        return LC_COLLATE_MASK;
    case LC_MONETARY:
        return LC_MONETARY_MASK;
    case LC_MESSAGES:
        return LC_MESSAGES_MASK;
    default:
        return 0;
    }
}

} // namespace

LcUAutoLocaleOverride::LcUAutoLocaleOverride(int category, const char *locale) : m_category(category)
{
    int mask = CategoryMask(category);
    if (!mask || !locale)
        return;
    // Only a query: the process locale is the application's.
    m_saved_name = setlocale(category, nullptr);
    // For one category the others keep what the thread had; a new locale for
    // all of them needs no base (and may not consume one it is given).
    locale_t base = nullptr;
    if (mask != LC_ALL_MASK && !(base = duplocale(uselocale(nullptr))))
        return;
    locale_t made = newlocale(mask, locale, base);
    if (!made) {
        if (base)
            freelocale(base);
        return;
    }
    m_locale = made;
    m_saved = uselocale(made);
}

LcUAutoLocaleOverride::~LcUAutoLocaleOverride()
{
    if (!m_locale)
        return;
    uselocale(m_saved);
    freelocale(m_locale);
}
