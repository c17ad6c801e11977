/*
 * Turns kernel plug-in operations into late-bound calls on a plug-in's kind interface and turns
 * what comes back into kernel values. An operation that is given a state first makes it current
 * through UseState, because the state wrapper is built from the current state and not from the
 * argument. Kernel objects are then wrapped under a lock taken from that state's lock set, passed
 * to LcOieCall, and released when the operation returns. Out values start at their failure answer,
 * so a call that fails or throws needs no branch of its own in most operations. The progress, the
 * property vector and the work path are cut off from their wrappers before they can go away.
 */
#include "adaptor/LcOieKinds.h"

#include "ItkCollidorPlugin.h"
#include "ItkExportPlugin.h"
#include "ItkPropertyPlugin.h"
#include "ItkPropertyPlugin2.h"
#include "ItkSelectionTreePlugin.h"
#include "ItkVistrelPlugin.h"
#include "adaptor/LcOieSelectionTreeInterface.h"
#include "attribute/tkOaProperty.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "attribute/tkOpProgress.h"
#include "fragment/tkOaFragment.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaPropertyVector.h"
#include "scene/LcOaNode.h"
#include "scene/tkOaPartition.h"
#include "scene/tkOaPath.h"
#include "string/LcUStringBuffer.h"
#include "wrapper/tkCreateObject.h"

namespace
{

// Calls a member of the plug-in that answers a text and copies the text
// into out.
void TextMember(IDispatch *plugin, const LcAuMemberTable &table, const char *member, LcUWideStringBuffer *out)
{
    // Stays null when the call fails, which leaves out empty; SysFreeString accepts null, so the
    // failure needs no separate path.
    BSTR text = nullptr;
    LcOieCall(plugin, table, member).Out(&text).Invoke();
    LcOieCopy(text, out);
    SysFreeString(text);
}

// The property collection handed to a property plug-in for one call, over
// the kernel's vector. When the call is over the collection is emptied and
// the wrappers of the vector's properties unbound: the vector is the
// kernel's, and a plug-in that kept either must not reach it later.
class PropertyCollScope
{
public:
    // Get answers null when the vector, the state's lock set or the collection is missing. The
    // callers do not test for this: the plug-in is still called, with a null collection.
    PropertyCollScope(LcOaPropertyVector *vector, LcOpState *state) : m_vector(vector)
    {
        LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
        if (!vector || !set)
            return;
        tkOaPropertyColl *coll = nullptr;
        if (tkOaPropertyColl::CreateInstance(&coll) != S_OK || !coll)
            return;
        // Ownership is taken before Show, so a collection that cannot show the vector is released
        // on return and does not reach m_coll.
        auto held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(coll));
        if (SUCCEEDED(coll->Show(vector, set->GetPermanent(), nullptr)))
            m_coll = held;
    }
    // The cut goes by the vector and not by m_coll, so it also runs when no collection could be
    // made. It happens before m_coll is released, as members are destroyed after this body.
    ~PropertyCollScope()
    {
        if (m_vector)
            tkOaPropertyColl::VectorGone(m_vector);
    }
    // A copy's destructor would cut the vector off while the first scope's call was still using
    // it.
    PropertyCollScope(const PropertyCollScope &) = delete;
    PropertyCollScope &operator=(const PropertyCollScope &) = delete;
    IDispatch *Get() const { return m_coll.Get(); }

private:
    LcOaPropertyVector *m_vector;
    LcAuPtr<IDispatch> m_coll;
};

// The wrapper of `attribute` as an attribute of the node of `link`, under
// the state's read-only lock; null when the node does not hold it. The
// search stops at the node's attribute count.
LcAuPtr<IDispatch> AttributeWrapper(const LcOaAttribute *attribute, const LcOaPathLink *link,
                                    LcOpState *state)
{
    // The lock set comes from the state and the node from the link, so a null state or a null link
    // yields a null wrapper just as a null attribute does.
    LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
    LcOaNode *node = link ? link->GetNode() : nullptr;
    if (!attribute || !node || !set)
        return LcAuPtr<IDispatch>();
    const int count = node->GetNumAttributes();
    for (int i = 0; i < count; ++i) {
        // The match is by address, not by content. The position is what matters, since the wrapper
        // is made from node and index: if the third attribute matches, i is 2 and
        // CreateAttributeObject gets 2.
        if (node->GetAttribute(i) != attribute)
            continue;
        LcAuPtr<IDispatch> made;
        if (FAILED(CreateAttributeObject(node, i, made.Out(), set->GetReadOnly())))
            return LcAuPtr<IDispatch>();
        return made;
    }
    return LcAuPtr<IDispatch>();
}

} // namespace

// Export kind.

LcOieExportPlugin::LcOieExportPlugin(unsigned caps, const char *name, int version)
    : LcOiePluginImpl(caps, name, version)
{}

// Runs before the base destructor, so the progress wrapper is released while the adaptor still
// holds the plug-in's interfaces.
LcOieExportPlugin::~LcOieExportPlugin()
{
    m_progress_wrapper = LcAuPtr<IDispatch>();
}

// Works from the current state and m_progress, both of which IExport sets before it calls this.
// Without a lock set, out is nulled so that the caller does not release a stale pointer.
HRESULT LcOieExportPlugin::GetProgressTearOff(IDispatch **out)
{
    LcOcomLockSet *set = GetCurrentState() ? LcOcomLockSet::Of(GetCurrentState()) : nullptr;
    if (!set) {
        if (out)
            *out = nullptr;
        return E_FAIL;
    }
    // The progress goes out under the writable lock, whereas attributes, paths, fragments and
    // partitions are wrapped under the read-only one.
    return LcOieTearOff<tkOpProgress>(m_progress_wrapper, m_progress, set->GetWritable(), out);
}

// The three text queries carry no state and so leave the current state as the last state-carrying
// call set it.
void LcOieExportPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkExportPluginTable, "iGetUserString", out);
}

void LcOieExportPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkExportPluginTable, "iGetFormatName", out);
}

void LcOieExportPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkExportPluginTable, "iGetFormatSuffix", out);
}

int LcOieExportPlugin::ICanExport(unsigned context, LcOpState *state)
{
    // Must precede GetStateTearOff, which reads the current state; in the other order the plug-in
    // would be given the state of an earlier call.
    UseState(state);
    LcAuPtr<IDispatch> wrapper;
    // The result is not checked: if no state wrapper can be made, wrapper stays null and the
    // plug-in is asked all the same.
    GetStateTearOff(wrapper.Out());
    VARIANT_BOOL flag = VARIANT_FALSE;
    LcOieCall(KindInterface(), kItkExportPluginTable, "iCanExport")
        .In(wrapper.Get())
        .In(std::int32_t(context))
        .Out(&flag)
        .Invoke();
    // Only the exact value VARIANT_TRUE, which is -1, counts as yes. A plug-in that writes 1 is
    // read as no.
    return flag == VARIANT_TRUE;
}

LcOpPluginEnum::ExportStatus LcOieExportPlugin::IExport(unsigned context, LcOpState *state,
                                                        LcOpProgress *progress, const LcUWideString *fileName)
{
    UseState(state);
    LcAuPtr<IDispatch> wrapper;
    GetStateTearOff(wrapper.Out());
    // Set before GetProgressTearOff is called, since that wraps m_progress and not the argument.
    m_progress = progress;
    LcAuPtr<IDispatch> progressWrapper;
    if (progress)
        GetProgressTearOff(progressWrapper.Out());
    // A missing file name is passed as an allocated empty string rather than a null BSTR. In only
    // borrows the text, so it has to live until Invoke has returned and is freed here.
    BSTR name =
        SysAllocString(fileName && fileName->GetString() ? fileName->GetString()
                                                         : reinterpret_cast<const unsigned short *>(u""));
    // Starts as failure, so a plug-in that returns without setting a status is not taken to have
    // exported.
    std::int32_t status = eEXPORT_FAIL;
    // The call is a named object, not a temporary, because Threw is asked after Invoke and after
    // the clean-up.
    LcOieCall call(KindInterface(), kItkExportPluginTable, "iExport");
    call.In(wrapper.Get()).In(std::int32_t(context)).In(name).In(progressWrapper.Get()).Out(&status).Invoke();
    SysFreeString(name);
    m_progress = nullptr;
    // The running export's progress is the kernel's: a progress object the
    // plug-in kept must not reach it after the export.
    if (progress)
        tkWrapperCore::DetachAll(progress, nullptr);
    // Tested last so that the name is freed and the progress detached on this path too.
    if (call.Threw())
        return eEXPORT_FAIL;
    return static_cast<ExportStatus>(status);
}

int LcOieExportPlugin::IDialog(unsigned context, LcOpState *state)
{
    UseState(state);
    LcAuPtr<IDispatch> wrapper;
    GetStateTearOff(wrapper.Out());
    // Preset to false, so a dialog call that fails or throws answers 0 to the kernel.
    VARIANT_BOOL flag = VARIANT_FALSE;
    LcOieCall(KindInterface(), kItkExportPluginTable, "iDialog")
        .In(wrapper.Get())
        .In(std::int32_t(context))
        .Out(&flag)
        .Invoke();
    return flag == VARIANT_TRUE;
}

// The plug-in's answer is dropped here and in IEndContext, so a failure in either is not seen by
// the kernel.
void LcOieExportPlugin::IBeginContext(LcOpState *state)
{
    UseState(state);
    LcAuPtr<IDispatch> wrapper;
    GetStateTearOff(wrapper.Out());
    LcOieCall(KindInterface(), kItkExportPluginTable, "iBeginContext").In(wrapper.Get()).Invoke();
}

void LcOieExportPlugin::IEndContext(LcOpState *state)
{
    UseState(state);
    LcAuPtr<IDispatch> wrapper;
    GetStateTearOff(wrapper.Out());
    LcOieCall(KindInterface(), kItkExportPluginTable, "iEndContext").In(wrapper.Get()).Invoke();
}

int LcOieExportPlugin::IHelpExport()
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    LcOieCall(KindInterface(), kItkExportPluginTable, "iHelpExport").Out(&flag).Invoke();
    return flag == VARIANT_TRUE;
}

// Interference-test ignore rule.

LcOieCollidorPlugin::LcOieCollidorPlugin(unsigned caps, const char *name, int version)
    : LcOiePluginImpl(caps, name, version)
{}

void LcOieCollidorPlugin::GetDescription(LcUWideString *out)
{
    // The flag, not the text, marks the description as fetched. An empty or failed answer is
    // therefore kept as well: the plug-in is not asked again and its error is posted at most once.
    if (!m_description_set) {
        BSTR text = nullptr;
        VARIANT_BOOL flag = VARIANT_FALSE;
        LcOieCall call(KindInterface(), kItkCollidorPluginTable, "iGetIgnoreDescription");
        HRESULT hr = call.Out(&text).Out(&flag).Invoke();
        // A throw also gives a failing result, DISP_E_EXCEPTION, so Threw is needed to tell it
        // from a failure the plug-in returned; only the latter is posted.
        if (FAILED(hr) && !call.Threw())
            LcOiePostPluginError(KindInterface(), IID_ItkCollidorPlugin, "iGetIgnoreDescription");
        m_description = LcOieWide(text);
        m_description_set = true;
        SysFreeString(text);
    }
    if (out)
        *out = m_description;
}

// The value the plug-in hands back is not used. It must still be initialised before the call, as
// VariantClear reads its type, and cleared afterwards to free what it holds.
void LcOieCollidorPlugin::BeginTest()
{
    VARIANT data;
    VariantInit(&data);
    LcOieCall call(KindInterface(), kItkCollidorPluginTable, "iBeginTest");
    // Out and Invoke act on the named call itself, and && runs them before Threw is read, so Threw
    // speaks of this call.
    if (FAILED(call.Out(&data).Invoke()) && !call.Threw())
        LcOiePostPluginError(KindInterface(), IID_ItkCollidorPlugin, "iBeginTest");
    VariantClear(&data);
}

// Takes a fresh value of its own; nothing from BeginTest is carried over to the plug-in here.
void LcOieCollidorPlugin::EndTest()
{
    VARIANT data;
    VariantInit(&data);
    LcOieCall call(KindInterface(), kItkCollidorPluginTable, "iEndTest");
    if (FAILED(call.Out(&data).Invoke()) && !call.Threw())
        LcOiePostPluginError(KindInterface(), IID_ItkCollidorPlugin, "iEndTest");
    VariantClear(&data);
}

int LcOieCollidorPlugin::Ignore(LcOaFragment *first, LcOaFragment *second, LcOpState *state)
{
    // Comes before the null checks, so the state becomes current even when the plug-in is then not
    // asked.
    UseState(state);
    LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
    if (!first || !second || !set)
        return 0;
    // Smart pointers make the early returns leak-free: if the second fragment cannot be wrapped,
    // the first wrapper is released on the way out.
    LcAuPtr<IDispatch> fragments[2];
    LcOaFragment *kernel[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        tkOaFragment *made = nullptr;
        if (tkOaFragment::CreateInstance(&made) != S_OK || !made)
            return 0;
        // Adopted before Attach, so that a failed Attach releases the new object. The cast picks
        // one interface for the conversion to IDispatch.
        fragments[i] = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaFragment3 *>(made));
        if (!made->Attach(kernel[i], set->GetReadOnly(), false))
            return 0;
    }
    LcAuPtr<IDispatch> wrapper;
    // What an earlier call left must not be posted for this one.
    LcAuSetErrorInfo(nullptr);
    // A missing state wrapper is reported but does not stop the test: the plug-in is called with
    // null in its place. A missing fragment wrapper, by contrast, has already returned 0.
    if (FAILED(GetStateTearOff(wrapper.Out())))
        LcOiePostPluginError(KindInterface(), IID_ItkCollidorPlugin, "GetStateTearOff");
    VARIANT_BOOL flag = VARIANT_FALSE;
    LcOieCall call(KindInterface(), kItkCollidorPluginTable, "iIgnore");
    HRESULT hr = call.In(fragments[0].Get()).In(fragments[1].Get()).In(wrapper.Get()).Out(&flag).Invoke();
    if (FAILED(hr) && !call.Threw())
        LcOiePostPluginError(KindInterface(), IID_ItkCollidorPlugin, "iIgnore");
    // A failed call leaves flag false and so keeps the interference in the results.
    return flag == VARIANT_TRUE ? 1 : 0;
}

// The work path of the property kinds.

LcOiePathTearOff::LcOiePathTearOff() : m_path(new LcOaTempPath) {}

// The order matters: detach first, while the path still exists, then drop the cached wrapper, then
// delete the path. Dropping the wrapper alone would not do, since the plug-in may hold a reference
// of its own.
LcOiePathTearOff::~LcOiePathTearOff()
{
    // A path object the plug-in kept answers 513 rather than showing a path
    // that is gone.
    tkWrapperCore::DetachAll(static_cast<LcOaBasePath *>(m_path), nullptr);
    m_wrapper = LcAuPtr<IDispatch>();
    delete m_path;
}

// One work path is refilled for every call instead of a new one being made. The refill happens
// before Current, so the wrapper handed out stands for the link of this call.
LcAuPtr<IDispatch> LcOiePathTearOff::Get(const LcOaPathLink *link, LcOpState *state)
{
    LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
    // Cleared even for a null link, so that the plug-in sees an empty path and not the one from
    // the call before.
    m_path->Clear();
    if (link)
        link->MakePath(m_path);
    if (set)
        tkOaPath::NoteScene(m_path, set->GetReadOnly());
    return Current(state);
}

// Does not touch the path's contents. The result of the tear-off is not looked at: out is null
// both when there is no lock set and when no wrapper could be made.
LcAuPtr<IDispatch> LcOiePathTearOff::Current(LcOpState *state)
{
    LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
    LcAuPtr<IDispatch> out;
    if (set)
        LcOieTearOff<tkOaPath>(m_wrapper, static_cast<LcOaBasePath *>(m_path), set->GetReadOnly(), out.Out());
    return out;
}

HRESULT LcOiePathTearOff::HandOut(LcOpState *state, IDispatch **out)
{
    LcAuPtr<IDispatch> path = Current(state);
    // Read before Detach, which empties the pointer; read afterwards it would be false and a
    // success would answer E_FAIL. When out is null the reference is released on return.
    const bool made = static_cast<bool>(path);
    if (out)
        *out = path.Detach();
    return made ? S_OK : E_FAIL;
}

// Property-page kind.

struct LcOiePropertyPlugin::Wrappers
{
    // In borrows its objects, so these three references must outlive Invoke. They do, as the
    // Wrappers object is a local of the calling operation.
    LcAuPtr<IDispatch> attribute;
    LcAuPtr<IDispatch> path;
    LcAuPtr<IDispatch> state;
};

LcOiePropertyPlugin::LcOiePropertyPlugin(unsigned caps, const char *name, int version)
    : LcOiePluginImpl(caps, name, version)
{}

// The path member is destroyed before the base part, so path objects the plug-in kept are cut off
// before its interfaces are released.
LcOiePropertyPlugin::~LcOiePropertyPlugin() = default;

// Hands out the path as the latest operation left it, under the current state. Before the first
// operation there is no current state, so the answer is E_FAIL and null.
HRESULT LcOiePropertyPlugin::GetPathTearOff(IDispatch **out)
{
    return m_path.HandOut(GetCurrentState(), out);
}

// The wrappers can fail independently, and the caller passes on whatever there is. With a valid
// state and a null path, for example, the attribute is null, while the path wrapper is still
// requested over an emptied path.
void LcOiePropertyPlugin::MakeWrappers(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                       LcOpState *state, Wrappers *out)
{
    UseState(state);
    out->attribute = AttributeWrapper(attribute, path, state);
    out->path = m_path.Get(path, state);
    GetStateTearOff(out->state.Out());
}

int LcOiePropertyPlugin::IHandlesAttribute(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                           LcOpState *state)
{
    Wrappers w;
    MakeWrappers(attribute, path, state, &w);
    std::int32_t cantake = 0;
    LcOieCall(KindInterface(), kItkPropertyPluginTable, "iCanTake")
        .In(w.attribute.Get())
        .In(w.path.Get())
        .In(w.state.Get())
        .Out(&cantake)
        .Invoke();
    return cantake;
}

LcUWideString LcOiePropertyPlugin::IClassUserName(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                                  LcOpState *state)
{
    Wrappers w;
    MakeWrappers(attribute, path, state, &w);
    BSTR name = nullptr;
    LcOieCall(KindInterface(), kItkPropertyPluginTable, "iClassUserName")
        .In(w.attribute.Get())
        .In(w.path.Get())
        .In(w.state.Get())
        .Out(&name)
        .Invoke();
    // Converted before the BSTR is freed; a name that was not set gives the empty text.
    LcUWideString text = LcOieWide(name);
    SysFreeString(name);
    return text;
}

LcUWideString LcOiePropertyPlugin::IContentsText(const LcOaAttribute *attribute, const LcOaPathLink *path,
                                                 LcOpState *state, int &showSheet)
{
    Wrappers w;
    MakeWrappers(attribute, path, state, &w);
    // Seeded with the kernel's own choice, so a plug-in that leaves the flag alone keeps it. The
    // value comes back normalised: 5 goes in as VARIANT_TRUE and returns as 1.
    VARIANT_BOOL sheet = showSheet ? VARIANT_TRUE : VARIANT_FALSE;
    BSTR text = nullptr;
    LcOieCall(KindInterface(), kItkPropertyPluginTable, "iContentsText")
        .In(w.attribute.Get())
        .In(w.path.Get())
        .In(w.state.Get())
        .Out(&sheet)
        .Out(&text)
        .Invoke();
    showSheet = sheet == VARIANT_TRUE ? 1 : 0;
    LcUWideString result = LcOieWide(text);
    SysFreeString(text);
    return result;
}

void LcOiePropertyPlugin::IContentsProperties(LcOaPropertyVector *properties, const LcOaAttribute *attribute,
                                              const LcOaPathLink *path, LcOpState *state, int &showSheet)
{
    Wrappers w;
    MakeWrappers(attribute, path, state, &w);
    // Declared after the wrappers and so destroyed before them: the vector is cut off first, then
    // the attribute, path and state are released.
    PropertyCollScope coll(properties, state);
    VARIANT_BOOL sheet = showSheet ? VARIANT_TRUE : VARIANT_FALSE;
    // Arguments must be added in the member's own order; here the flag stands before the
    // collection.
    LcOieCall(KindInterface(), kItkPropertyPluginTable, "iContentsProperties")
        .In(w.attribute.Get())
        .In(w.path.Get())
        .In(w.state.Get())
        .Out(&sheet)
        .In(coll.Get())
        .Invoke();
    showSheet = sheet == VARIANT_TRUE ? 1 : 0;
}

// Property-2 kind.

LcOiePropertyPlugin2::LcOiePropertyPlugin2(unsigned caps, const char *name, int version)
    : LcOiePluginImpl(caps, name, version)
{}

LcOiePropertyPlugin2::~LcOiePropertyPlugin2() = default;

HRESULT LcOiePropertyPlugin2::GetPathTearOff(IDispatch **out)
{
    return m_path.HandOut(GetCurrentState(), out);
}

void LcOiePropertyPlugin2::IGetClassUserName(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkPropertyPlugin2Table, "iGetClassUserName", out);
}

// Builds the same three wrappers as the property-page kind, with the state made current first for
// the same reason.
void LcOiePropertyPlugin2::IName(LcUWideStringBuffer *out, const LcOaAttribute *attribute,
                                 const LcOaPathLink *path, LcOpState *state)
{
    UseState(state);
    LcAuPtr<IDispatch> attrib = AttributeWrapper(attribute, path, state);
    LcAuPtr<IDispatch> pathWrapper = m_path.Get(path, state);
    LcAuPtr<IDispatch> stateWrapper;
    GetStateTearOff(stateWrapper.Out());
    BSTR name = nullptr;
    LcOieCall(KindInterface(), kItkPropertyPlugin2Table, "iName")
        .In(attrib.Get())
        .In(pathWrapper.Get())
        .In(stateWrapper.Get())
        .Out(&name)
        .Invoke();
    LcOieCopy(name, out);
    SysFreeString(name);
}

void LcOiePropertyPlugin2::IGetClassName(LcUStringBuffer *out)
{
    BSTR name = nullptr;
    LcOieCall(KindInterface(), kItkPropertyPlugin2Table, "iGetClassName").Out(&name).Invoke();
    // The narrowed text is a temporary that lives to the end of this statement, long enough for
    // SetString to read it. The BSTR is freed whether or not out was given.
    if (out)
        out->SetString(LcOieNarrow(name).c_str());
    SysFreeString(name);
}

void LcOiePropertyPlugin2::IProps(LcOaPropertyVector *properties, const LcOaAttribute *attribute,
                                  const LcOaPathLink *path, LcOpState *state)
{
    UseState(state);
    LcAuPtr<IDispatch> attrib = AttributeWrapper(attribute, path, state);
    LcAuPtr<IDispatch> pathWrapper = m_path.Get(path, state);
    LcAuPtr<IDispatch> stateWrapper;
    GetStateTearOff(stateWrapper.Out());
    PropertyCollScope coll(properties, state);
    // The collection is the first argument here, whereas iContentsProperties takes it last.
    LcOieCall(KindInterface(), kItkPropertyPlugin2Table, "iProps")
        .In(coll.Get())
        .In(attrib.Get())
        .In(pathWrapper.Get())
        .In(stateWrapper.Get())
        .Invoke();
}

// Asks about the item as a whole: only the path and the state are passed, with no attribute.
int LcOiePropertyPlugin2::ICanAdd(const LcOaPathLink *path, LcOpState *state)
{
    UseState(state);
    LcAuPtr<IDispatch> pathWrapper = m_path.Get(path, state);
    LcAuPtr<IDispatch> stateWrapper;
    GetStateTearOff(stateWrapper.Out());
    VARIANT_BOOL flag = VARIANT_FALSE;
    LcOieCall(KindInterface(), kItkPropertyPlugin2Table, "iCanAdd")
        .In(pathWrapper.Get())
        .In(stateWrapper.Get())
        .Out(&flag)
        .Invoke();
    return flag == VARIANT_TRUE;
}

// Materials-module kind.

LcOieVistrelPlugin::LcOieVistrelPlugin(unsigned caps, const char *name, int version)
    : LcOiePluginImpl(caps, name, version)
{}

void LcOieVistrelPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkVistrelPluginTable, "iGetUserString", out);
}

void LcOieVistrelPlugin::IGetDescription(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkVistrelPluginTable, "iGetDescription", out);
}

// The plug-in is called even when the partition could not be wrapped; it then receives null in
// that place.
void LcOieVistrelPlugin::IApply(const LcOaPartition *partition, LcOpState *state, unsigned flags)
{
    UseState(state);
    LcOcomLockSet *set = state ? LcOcomLockSet::Of(state) : nullptr;
    LcAuPtr<IDispatch> wrapper;
    if (partition && set) {
        tkOaPartition *made = nullptr;
        if (tkOaPartition::CreateInstance(&made) == S_OK && made) {
            wrapper = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPartition3 *>(made));
            // The cast is needed because Attach takes a non-const partition; the wrapper is put
            // under the read-only lock.
            made->Attach(const_cast<LcOaPartition *>(partition), set->GetReadOnly(), false);
        }
    }
    LcAuPtr<IDispatch> stateWrapper;
    GetStateTearOff(stateWrapper.Out());
    LcOieCall(KindInterface(), kItkVistrelPluginTable, "iApply")
        .In(wrapper.Get())
        .In(stateWrapper.Get())
        .In(std::int32_t(flags))
        .Invoke();
}

// Selection-tree kind.

LcOieSelectionTreePlugin::LcOieSelectionTreePlugin(unsigned caps, const char *name, int version)
    : LcOiePluginImpl(caps, name, version)
{}

void LcOieSelectionTreePlugin::IGetUserString(LcUWideStringBuffer *out)
{
    TextMember(KindInterface(), kItkSelectionTreePluginTable, "iGetUserString", out);
}

// A tree object is made on every call, even when the plug-in supplies none: tree is then null and
// is passed on as such. Any non-zero selectionParts, 2 as much as 1, selects the mask with the
// selection bit.
LcOpSelectionTreeInterface *LcOieSelectionTreePlugin::ICreateInterface(LcOpState *state, int selectionParts)
{
    UseState(state);
    LcAuPtr<IDispatch> stateWrapper;
    GetStateTearOff(stateWrapper.Out());
    LcAuPtr<IDispatch> tree;
    LcOieCall(KindInterface(), kItkSelectionTreePluginTable, "iCreateInterface")
        .In(stateWrapper.Get())
        .Out(tree.Out())
        .Invoke();
    return new LcOieSelectionTreeInterface(state, selectionParts ? kMaskWithSelection : kMaskWithoutSelection,
                                           tree.Get());
}
