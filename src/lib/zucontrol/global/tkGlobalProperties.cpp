/*
 * Lets scripts read and change the settings a desktop kernel keeps, working on the live structure
 * rather than on a copy. Simple properties go through two helpers: one holds the kernel lock while
 * a setting changes, the other only reads. Selection highlighting is also pushed to the viewers,
 * because storing it alone does not update them. The category collection first adds missing
 * entries to the settings' own dictionary, then lists it; each listed category holds only a name
 * and finds its settings again through the state at every call.
 */
#include "global/tkGlobalProperties.h"

#include <cstring>
#include <new>
#include <string>

#include "attribute/tkAttrText.h"
#include "comment/LcOpCommentPlugin.h"
#include "find/LcOpFindConditionVector.h"
#include "findcache/LcOpCategoryCache.h"
#include "kernel/LcOmWin32Kernel.h"
#include "name/LcOaName.h"
#include "name/LcOaNameVoidPtrDictIt.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "plugindb/LcOpDB.h"
#include "smarttag/tkSmartTagsOpts.h"
#include "string/LcUWideStringBuffer.h"
#include "values/tkLVec3f.h"

namespace
{

// The review's global-settings part, which the object's kernel lock takes.
constexpr unsigned kGlobalPropsPart = 0x4000;

// Any nonzero stored flag answers VARIANT_TRUE, which is -1, so a value read here and put back
// through Flag is stored as 1 again.
VARIANT_BOOL Bool(int flag)
{
    return flag ? VARIANT_TRUE : VARIANT_FALSE;
}

// Only VARIANT_TRUE counts as true.
int Flag(VARIANT_BOOL value)
{
    // A host that passes 1 instead of VARIANT_TRUE (-1) therefore stores 0.
    return value == VARIANT_TRUE ? 1 : 0;
}

// Null text counts as empty. The caller owns the returned string. A failed conversion throws, so
// calls belong inside Guard.
BSTR Utf8Bstr(const char *text)
{
    BSTR b = nullptr;
    if (!text)
        text = "";
    if (!LcAuUtf8ToBstr(text, std::strlen(text), &b))
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return b;
}

// The global settings `state` keeps and lets change: a desktop kernel's.
LcOpGlobalProps *EditableProps(LcOpState *state)
{
    // A null state casts to null too, so callers may pass on whatever state their lock gives them.
    auto *kernel = dynamic_cast<LcOmWin32Kernel *>(state);
    return kernel ? &kernel->EditOmGlobalProps() : nullptr;
}

} // namespace

// The settings are found before a wrapper is created, so a state without them costs no object. The
// wrapper is attached as not owning them.
ItkGlobalProperties2 *tkGlobalProperties::Make(LcOpState *state)
{
    LcOpGlobalProps *props = state ? EditableProps(state) : nullptr;
    tkGlobalProperties *wrapper = nullptr;
    if (!props || CreateInstance(&wrapper) != S_OK)
        return nullptr;
    wrapper->Attach(props, LcOcomLockRef(state, kGlobalPropsPart), false);
    return static_cast<ItkGlobalProperties2 *>(wrapper);
}

template <class Change>
HRESULT tkGlobalProperties::Write(Change &&change)
{
    return Guard([&]() -> HRESULT {
        // The scoped lock lives until the lambda ends, so it covers the whole change and is let go
        // on a throw as well.
        LcOcomScopedLockRef write(GetLockRef());
        change(*WriteKernel(write));
        return S_OK;
    });
}

// Takes no scoped kernel lock, yet the reference it hands over is not const: a reader that changed
// a setting would bypass the lock and the report its release makes.
template <class Reader>
HRESULT tkGlobalProperties::Read(Reader &&read)
{
    return Guard([&]() -> HRESULT {
        read(*ReadKernel());
        return S_OK;
    });
}

void tkGlobalProperties::ApplyToViewers() const
{
    // A state that is not an LcOpKernel is skipped silently, and the stored setting still stands.
    if (auto *kernel = dynamic_cast<LcOpKernel *>(GetLockRef().GetState()))
        kernel->ApplyGlobalPropsToViewers();
}

HRESULT tkGlobalProperties::put_URLsAntiCollisionMode(VARIANT_BOOL value)
{
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_anti_collision = Flag(value); });
}

HRESULT tkGlobalProperties::get_URLsAntiCollisionMode(VARIANT_BOOL *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = Bool(p.m_hyperlinks.m_anti_collision); });
}

HRESULT tkGlobalProperties::put_URLs3dMode(VARIANT_BOOL value)
{
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_3d_mode = Flag(value); });
}

HRESULT tkGlobalProperties::get_URLs3dMode(VARIANT_BOOL *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = Bool(p.m_hyperlinks.m_3d_mode); });
}

HRESULT tkGlobalProperties::put_URLsMaxIcons(std::int32_t value)
{
    // Stored as given, zero and negative numbers included; the leader offsets and the cull radius
    // are not range-checked here either.
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_max_icons = value; });
}

HRESULT tkGlobalProperties::get_URLsMaxIcons(std::int32_t *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = p.m_hyperlinks.m_max_icons; });
}

HRESULT tkGlobalProperties::put_URLsShowContextMenu(VARIANT_BOOL value)
{
    // The context-menu property is kept in the field m_links, for the getter as well.
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_links = Flag(value); });
}

HRESULT tkGlobalProperties::get_URLsShowContextMenu(VARIANT_BOOL *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = Bool(p.m_hyperlinks.m_links); });
}

HRESULT tkGlobalProperties::put_URLsLeaderX(std::int32_t value)
{
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_leader_x = value; });
}

HRESULT tkGlobalProperties::get_URLsLeaderX(std::int32_t *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = p.m_hyperlinks.m_leader_x; });
}

HRESULT tkGlobalProperties::put_URLsLeaderY(std::int32_t value)
{
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_leader_y = value; });
}

HRESULT tkGlobalProperties::get_URLsLeaderY(std::int32_t *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = p.m_hyperlinks.m_leader_y; });
}

HRESULT tkGlobalProperties::put_URLsCullRadiusM(double value)
{
    return Write([&](LcOpGlobalProps &p) { p.m_hyperlinks.m_cull_radius = value; });
}

HRESULT tkGlobalProperties::get_URLsCullRadiusM(double *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = p.m_hyperlinks.m_cull_radius; });
}

HRESULT tkGlobalProperties::URLsCategories(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        *result = nullptr;
        LcOpGlobalProps *props = ReadKernel();
        tkURLCategoriesColl *coll = nullptr;
        if (tkURLCategoriesColl::CreateInstance(&coll) != S_OK)
            return E_FAIL;
        *result = static_cast<IDispatch *>(coll);
        // The collection works on the live category dictionary, not a copy, so the defaults it
        // enters while filling become part of the settings.
        return coll->Attach(&props->m_hyperlinks.m_categories, GetLockRef());
    });
}

HRESULT tkGlobalProperties::SetSmartTagsOpts(IDispatch *opts)
{
    return Guard([&]() -> HRESULT {
        // The lock comes before the argument is looked at, so a stale object reports its own state
        // rather than a bad argument.
        LcOcomScopedLockRef write(GetLockRef());
        LcOpGlobalProps &props = *WriteKernel(write);
        const LcOpFindConditionVector *conditions = tkSmartTagsOpts::Unwrap(opts, true);
        if (!conditions)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        // The lines are built aside and replace the stored ones only when
        // every condition made one: a bad condition leaves the options as
        // they were.
        LcOpSmartTagsProps built(props.m_smart_tags);
        // Receives the reason a condition was refused, which becomes the message of the error
        // thrown below.
        LcUWideStringBuffer error;
        if (!built.SetFromFindConditions(*conditions, &error))
            throw LcOcomErr(error.GetString(), 0);
        props.m_smart_tags = built;
        return S_OK;
    });
}

HRESULT tkGlobalProperties::put_HighlightSelectionColor(IDispatch *value)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpGlobalProps &props = *WriteKernel(write);
        const LcLVec3f *given = tkLVec3f::Unwrap(value, true);
        if (!given)
            throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
        const LcLVec3f colour = *given;
        props.m_select.m_red = colour[0];
        props.m_select.m_green = colour[1];
        props.m_select.m_blue = colour[2];
        // Runs while the kernel lock is still held, after all three components are stored, so no
        // viewer is handed a half-changed colour.
        ApplyToViewers();
        return S_OK;
    });
}

HRESULT tkGlobalProperties::get_HighlightSelectionColor(IDispatch **result)
{
    return Guard([&]() -> HRESULT {
        *result = nullptr;
        const LcOpGlobalProps &props = *ReadKernel();
        auto *colour =
            new (std::nothrow) LcLVec3f(props.m_select.m_red, props.m_select.m_green, props.m_select.m_blue);
        tkLVec3f *vector = nullptr;
        // Until Attach takes the colour over, this method must free it itself; deleting null is
        // harmless when the allocation was what failed.
        if (!colour || tkLVec3f::CreateInstance(&vector) != S_OK) {
            delete colour;
            return E_FAIL;
        }
        // A copy: changing it changes no setting until it is put back.
        vector->Attach(colour, GetLockRef().PermanentLockRef(), true);
        *result = static_cast<IDispatch *>(static_cast<ItkLVec3f *>(vector));
        return S_OK;
    });
}

HRESULT tkGlobalProperties::put_HighlightSelection(VARIANT_BOOL value)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        // The stored field is inverted: 0 means highlighting is on. VARIANT_TRUE stores 0,
        // anything else stores 1, and the getter compares with 0 to turn it back.
        WriteKernel(write)->m_select.m_highlight = value == VARIANT_TRUE ? 0 : 1;
        ApplyToViewers();
        return S_OK;
    });
}

HRESULT tkGlobalProperties::get_HighlightSelection(VARIANT_BOOL *result)
{
    return Read([&](LcOpGlobalProps &p) { *result = Bool(p.m_select.m_highlight == 0); });
}

// The category must not be null, since its count is raised at once. That reference keeps the name
// usable even after the settings drop their entry for it.
LcOcomURLCategory::LcOcomURLCategory(LcOaName *category) : name(category)
{
    name->Ref();
}

LcOcomURLCategory::~LcOcomURLCategory()
{
    name->Unref();
}

// Fails alike when the lock has no state, the state has no editable settings, or no entry exists
// under the name. The returned pointer belongs to the settings and is meant for the current call
// only; do not store it.
LcOpHyperlinkCategoryProp *tkURLCategory::Settings(const LcOcomURLCategory &category) const
{
    LcOpGlobalProps *props = EditableProps(GetLockRef().GetState());
    LcOpHyperlinkCategoryProp *found =
        props ? props->m_hyperlinks.m_categories.FindProp(category.name) : nullptr;
    if (!found)
        throw LcOcomErr(LcOcomErr::eOBJECT_INVALIDATED, 0);
    return found;
}

// Both name getters read just the counted name, so they do not depend on a settings entry as the
// display properties do.
HRESULT tkURLCategory::get_UserName(BSTR *result)
{
    return Guard([&]() -> HRESULT {
        *result = NewTextBstr(ReadKernel()->name->GetUserNameA());
        return S_OK;
    });
}

HRESULT tkURLCategory::get_InternalName(BSTR *result)
{
    return Guard([&]() -> HRESULT {
        *result = Utf8Bstr(ReadKernel()->name->GetInternalName());
        return S_OK;
    });
}

HRESULT tkURLCategory::put_Visible(VARIANT_BOOL value)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        Settings(*WriteKernel(write))->m_visible = Flag(value);
        return S_OK;
    });
}

HRESULT tkURLCategory::get_Visible(VARIANT_BOOL *result)
{
    return Guard([&]() -> HRESULT {
        *result = Bool(Settings(*ReadKernel())->m_visible);
        return S_OK;
    });
}

HRESULT tkURLCategory::put_DisplayType(std::int32_t value)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        // The number is stored unchecked, and the getter returns it unchanged.
        Settings(*WriteKernel(write))->m_icon_type = value;
        return S_OK;
    });
}

HRESULT tkURLCategory::get_DisplayType(std::int32_t *result)
{
    return Guard([&]() -> HRESULT {
        *result = Settings(*ReadKernel())->m_icon_type;
        return S_OK;
    });
}

HRESULT tkURLCategoriesColl::FillItems()
{
    // The container pointer is untyped; this cast must match the dictionary that URLsCategories
    // attaches.
    auto *categories = static_cast<LcOpNameURLCatPropPtrDict *>(m_container);
    LcOpState *state = m_lock.GetState();
    const LcOcomLockRef &permanent = m_lock.PermanentLockRef();
    if (!categories || !state || !permanent.GetLock())
        return E_FAIL;
    // Default settings for every category the model uses.
    LcOaNameVoidPtrDict used;
    LcOpCategoryCache::AddAllCategoriesToDict(state, &used, 1);
    // Only missing entries are added, so visibility and icon choices made earlier survive another
    // listing.
    for (LcOaNameVoidPtrDictIt it = used.Begin(); it.IsValid(); it.Next())
        if (!categories->FindProp(it.GetKey()))
            categories->EnterProp(it.GetKey(), new LcOpHyperlinkCategoryProp);
    // And for the categories of comment plug-ins.
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        auto *plugin = LcOpDB::GetPlugin(i);
        if (!LcOpCommentPlugin::IsA(plugin))
            continue;
        LcUWideStringBuffer user;
        // The cast relies on the IsA test above, which skips every other kind of plug-in.
        static_cast<LcOpCommentPlugin *>(plugin)->GetUserString(&user);
        static const unsigned short kEmpty[] = {0};
        auto *name = new LcOaName(plugin->GetName(), user.GetString() ? user.GetString() : kEmpty);
        // The loop holds its own reference while the lookup and the entry use the new name, and
        // drops it at the end of the round.
        name->Ref();
        if (!categories->FindProp(name))
            categories->EnterProp(name, new LcOpHyperlinkCategoryProp);
        name->Unref();
    }
    // Listing starts only after both passes have entered their defaults, so the dictionary does
    // not grow while it is being walked. Entries already in the settings are listed too, even if
    // the model no longer uses them.
    for (LcOaNameVoidPtrDictIt it = categories->Begin(); it.IsValid(); it.Next()) {
        auto *entry = new (std::nothrow) LcOcomURLCategory(it.GetKey());
        tkURLCategory *w = nullptr;
        // The entry has no owner yet, so it is deleted here. Items cached in earlier rounds are
        // left in place when this fails.
        if (!entry || tkURLCategory::CreateInstance(&w) != S_OK) {
            delete entry;
            return E_FAIL;
        }
        // From here the wrapper owns the entry. The permanent lock outlasts a new document, which
        // is why the settings must be looked up afresh at each call.
        w->Attach(entry, permanent, true);
        CacheItem(static_cast<IDispatch *>(w));
        static_cast<IDispatch *>(w)->Release();
    }
    return S_OK;
}
