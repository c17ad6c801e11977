/*
 * Steps through a fixed list of variants with one position, which Next and Skip advance, Reset
 * returns to zero and Clone passes on to the new enumerator. The position never passes the end
 * through these calls, and running short is reported as S_FALSE rather than as an error. Lifetime
 * follows the reference count, with Release deleting the object at zero.
 */
#include "collection/tkCollEnum.h"

#include <new>

tkCollEnum *tkCollEnum::Make(const std::vector<LcAuVariant> &items, std::size_t position)
{
    tkCollEnum *e = new (std::nothrow) tkCollEnum();
    if (!e)
        return nullptr;
    e->m_items = items;
    e->m_position = position;
    return e;
}

HRESULT tkCollEnum::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IEnumVARIANT)
        return E_NOINTERFACE;
    *out = static_cast<IEnumVARIANT *>(this);
    AddRef();
    return S_OK;
}

std::uint32_t tkCollEnum::Release()
{
    std::uint32_t n = ReleaseImpl();
    if (n == 0)
        delete this;
    return n;
}

HRESULT tkCollEnum::Next(std::uint32_t count, VARIANT *items, std::uint32_t *fetched)
{
    if (!items && count)
        return E_POINTER;
    // With 5 items and the position at 3, a request for 4 copies 2, leaves the position at 5 and
    // answers S_FALSE.
    std::uint32_t n = 0;
    for (; n < count && m_position < m_items.size(); ++n, ++m_position) {
        VariantInit(&items[n]);
        VariantCopy(&items[n], &m_items[m_position]);
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT tkCollEnum::Skip(std::uint32_t count)
{
    // Comparing with what is left, instead of adding first, keeps the position within the list for
    // any count.
    std::size_t left = m_items.size() - m_position;
    if (count > left) {
        m_position = m_items.size();
        return S_FALSE;
    }
    m_position += count;
    return S_OK;
}

HRESULT tkCollEnum::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT tkCollEnum::Clone(IEnumVARIANT **out)
{
    if (!out)
        return E_POINTER;
    *out = Make(m_items, m_position);
    return *out ? S_OK : E_OUTOFMEMORY;
}
