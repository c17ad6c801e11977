// The control's persisted properties: loading, initialising and saving
// through a stream or a property bag.
#include "control/ControlPersist.h"
#include "control/ControlView.h"
#include "control/tkControl.h"
#include "variant/LcAuBstr.h"

namespace
{
// The pointer aims into the string's own buffer, so it is good only while that string lives;
// callers pass it straight to SysAllocString, which copies.
const unsigned short *Units(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

std::u16string FromWide(const LcUWideString &s)
{
    return s.GetString() ? std::u16string(reinterpret_cast<const char16_t *>(s.GetString()))
                         : std::u16string();
}

// A text property of the bag: a string, or absent.
bool BagText(const std::map<std::string, LcAuVariant> &bag, const char *name, std::u16string *text, bool *set)
{
    auto it = bag.find(name);
    // An absent or empty entry counts as success and leaves both outputs alone, so the caller's
    // defaults stand.
    if (it == bag.end() || it->second.vt == VT_EMPTY)
        return true;
    LcAuVariant converted;
    if (FAILED(VariantChangeType(&converted, &it->second, 0, VT_BSTR)))
        return false;
    // A null BSTR is a valid empty string, so it still sets the flag. SysStringLen gives the
    // length because a BSTR may hold embedded nulls.
    const OLECHAR *b = converted.bstrVal;
    *text = b ? std::u16string(reinterpret_cast<const char16_t *>(b), SysStringLen(converted.bstrVal))
              : std::u16string();
    *set = true;
    return true;
}

bool BagInt(const std::map<std::string, LcAuVariant> &bag, const char *name, std::int32_t *value)
{
    auto it = bag.find(name);
    if (it == bag.end() || it->second.vt == VT_EMPTY)
        return true;
    LcAuVariant converted;
    if (FAILED(VariantChangeType(&converted, &it->second, 0, VT_I4)))
        return false;
    *value = converted.lVal;
    return true;
}

// Unset text becomes a VT_EMPTY variant, which BagText reads back as absent; text set to an empty
// string stays a VT_BSTR, so the two survive a round trip.
LcAuVariant TextVariant(const LcUWideString &s, bool set)
{
    LcAuVariant v;
    if (!set)
        return v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s.GetString() ? s.GetString() : Units(u""));
    return v;
}
} // namespace

// The untyped pointer must be to a ControlPersist::Properties. Both loaders finish here, once
// their input has been read in full.
HRESULT tkControl::ApplyPersisted(const void *properties)
{
    const auto &p = *static_cast<const ControlPersist::Properties *>(properties);
    m_persist_initialised = true;
    m_data = int(p.data);
    m_extent_x = p.cx;
    m_extent_y = p.cy;
    put_ShowProgress(p.showProgress ? VARIANT_TRUE : VARIANT_FALSE);
    // Text that was not stored is not put at all, so the control keeps its current value.
    if (p.stateSet) {
        BSTR b = SysAllocString(Units(p.state));
        put__State(b);
        SysFreeString(b);
    }
    if (p.localisationCodeSet) {
        BSTR b = SysAllocString(Units(p.localisationCode));
        put_LocalisationCode(b);
        SysFreeString(b);
    }
    if (p.srcSet) {
        BSTR b = SysAllocString(Units(p.src));
        put_SRC(b);
        SysFreeString(b);
    }
    // Cleared after the setters, so a change they mark does not leave a freshly loaded control
    // dirty.
    m_dirty = false;
    return S_OK;
}

// Initialisation happens once, through this or one of the loads; whichever comes second gets
// E_UNEXPECTED.
HRESULT tkControl::InitNew()
{
    if (m_persist_initialised)
        return E_UNEXPECTED;
    m_persist_initialised = true;
    m_dirty = false;
    return S_OK;
}

HRESULT tkControl::LoadFromStream(const std::string &bytes)
{
    if (m_persist_initialised)
        return E_UNEXPECTED;
    ControlPersist::Properties p;
    // A failed read returns before anything is applied, so the control stays uninitialised and can
    // still be loaded or initialised.
    if (ControlPersist::Read(bytes, &p) != ControlPersist::eOK)
        return E_FAIL;
    return ApplyPersisted(&p);
}

HRESULT tkControl::SaveToStream(std::string *out, int clearDirty)
{
    if (!out)
        return E_POINTER;
    if (!m_persist_initialised)
        return E_UNEXPECTED;
    ControlPersist::Properties p;
    p.data = std::uint32_t(m_data);
    p.cx = m_extent_x;
    p.cy = m_extent_y;
    p.showProgress = m_show_progress;
    p.state = FromWide(m_state_text);
    p.stateSet = m_state_set;
    p.localisationCode = FromWide(m_view->m_requested_code);
    // The code has no set flag as the state and source have; its length decides, so an empty code
    // is saved as absent.
    p.localisationCodeSet = m_view->m_requested_code.GetLength() > 0;
    p.src = FromWide(m_src);
    p.srcSet = m_src_set;
    *out = ControlPersist::Write(p);
    if (clearDirty)
        m_dirty = false;
    return S_OK;
}

HRESULT tkControl::LoadFromPropertyBag(const std::map<std::string, LcAuVariant> &bag)
{
    if (m_persist_initialised)
        return E_UNEXPECTED;
    ControlPersist::Properties p;
    // These starting values serve for missing entries: -1 equals VARIANT_TRUE, so a bag without
    // ShowProgress turns it on.
    std::int32_t data = std::int32_t(p.data), show = -1;
    // The chain stops at the first entry that will not convert; only locals have been written by
    // then.
    bool ok = BagInt(bag, "_data", &data) && BagInt(bag, "_cx", &p.cx) && BagInt(bag, "_cy", &p.cy) &&
              BagInt(bag, "ShowProgress", &show) && BagText(bag, "_State", &p.state, &p.stateSet) &&
              BagText(bag, "LocalisationCode", &p.localisationCode, &p.localisationCodeSet) &&
              BagText(bag, "SRC", &p.src, &p.srcSet);
    if (!ok)
        return E_FAIL;
    p.data = std::uint32_t(data);
    // A VT_BOOL true converts to the integer -1, which matches VARIANT_TRUE; 0 gives false.
    p.showProgress = show == VARIANT_TRUE;
    return ApplyPersisted(&p);
}

// Every property is written, unset texts as empty variants, so a reused bag keeps no stale value
// under these names.
HRESULT tkControl::SaveToPropertyBag(std::map<std::string, LcAuVariant> *bag, int clearDirty)
{
    if (!bag)
        return E_POINTER;
    if (!m_persist_initialised)
        return E_UNEXPECTED;
    (*bag)["_data"] = LcAuVariant::I4(m_data);
    (*bag)["_cx"] = LcAuVariant::I4(m_extent_x);
    (*bag)["_cy"] = LcAuVariant::I4(m_extent_y);
    (*bag)["ShowProgress"] = LcAuVariant::Bool(m_show_progress);
    (*bag)["_State"] = TextVariant(m_state_text, m_state_set);
    (*bag)["LocalisationCode"] =
        TextVariant(m_view->m_requested_code, m_view->m_requested_code.GetLength() > 0);
    (*bag)["SRC"] = TextVariant(m_src, m_src_set);
    if (clearDirty)
        m_dirty = false;
    return S_OK;
}
