// LcUCLocale: a scoped switch of the calling thread to the C locale.

#include "string/LcUCLocale.h"

locale_t LcUCLocale::Get()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

LcUCLocale::LcUCLocale() : m_previous(locale_t(0))
{
    locale_t c = Get();
    if (c)
        m_previous = uselocale(c);
}

LcUCLocale::~LcUCLocale()
{
    if (m_previous)
        uselocale(m_previous);
}
