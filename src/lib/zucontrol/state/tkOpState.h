// tkOpState: the root of the automation model. It wraps one review state
// (in practice the extended kernel) under the state's permanent lock, so it
// stays usable across new documents, and everything else a script reaches
// comes from it: the display settings kept in review elements, model
// queries, view and override operations, new objects of any automation type
// (the object factory) and the state events.
//
// Binding: the control (or a plug-in adaptor) makes one with CreateInstance
// and binds it with Attach to its kernel and the kernel's permanent lock
// reference, not owned; a host that made one through the class table binds
// it with tkInit and the tkHandle key of another state object. The state
// object never deletes its state, whatever its own flag says.
//
// Events: clients connect a sink for _ItkOpStateEvents through the
// connection point container; nothing is delivered until EventsEnabled is
// set. The watch on the review state begins at the first enabling and lasts
// as long as the object.
#pragma once

#include <cstdint>

#include "ItkOpState6.h"
#include "element/LcOpElement.h"
#include "errorinfo/LcAuSupportErrorInfo.h"
#include "events/LcAuConnectionPointContainer.h"
#include "lock/LcOcomLockSet.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "watcher/LcOpStateWatcher.h"
#include "wrapper/tkWrapper.h"

class LcOaPartition;
class LcOpElement;
class LcOpElementClass;
class LcOpKernelEx;
class LcOpStateEvent;
class LcLVec3f;
class tkLVec3f;
class tkOpState;

// The interfaces ItkOpState6 derives from, most derived first.
// {2E1D2624-6533-437B-A640-1C61E7BF5862}
constexpr IID IID_ItkOpState5 = {
    0x2E1D2624, 0x6533, 0x437B, {0xA6, 0x40, 0x1C, 0x61, 0xE7, 0xBF, 0x58, 0x62}};
// {7D569467-BD1B-4931-9671-8A191FBFB108}
constexpr IID IID_ItkOpState4 = {
    0x7D569467, 0xBD1B, 0x4931, {0x96, 0x71, 0x8A, 0x19, 0x1F, 0xBF, 0xB1, 0x08}};
// {86100065-DF07-4DCF-94FF-862EB7B007E6}
constexpr IID IID_ItkOpState3 = {
    0x86100065, 0xDF07, 0x4DCF, {0x94, 0xFF, 0x86, 0x2E, 0xB7, 0xB0, 0x07, 0xE6}};
// {07618829-FBE2-494C-9E2D-90D491E7BB46}
constexpr IID IID_ItkOpState2 = {
    0x07618829, 0xFBE2, 0x494C, {0x9E, 0x2D, 0x90, 0xD4, 0x91, 0xE7, 0xBB, 0x46}};
// {9DDD7B87-ABDB-11D4-A05E-00B0D011BBC8}
constexpr IID IID_ItkOpState = {0x9DDD7B87, 0xABDB, 0x11D4, {0xA0, 0x5E, 0x00, 0xB0, 0xD0, 0x11, 0xBB, 0xC8}};
// {9ADDBA6E-1F74-11D5-A067-00B0D011BBC8}: the state events.
constexpr IID DIID__ItkOpStateEvents = {
    0x9ADDBA6E, 0x1F74, 0x11D5, {0xA0, 0x67, 0x00, 0xB0, 0xD0, 0x11, 0xBB, 0xC8}};

// The dispatch ids of _ItkOpStateEvents.
enum tkOpStateEventId : DISPID
{
    eStateEvent_SavedViewsChanged = 1,
    eStateEvent_CurrentViewChanged = 2,
    eStateEvent_PlanViewChanged = 3,
    eStateEvent_SectionViewChanged = 4,
    eStateEvent_CurrentAnimationChanged = 5,
    eStateEvent_CurrentSceneChanged = 6,
    eStateEvent_CurrentSelectionChanged = 7,
    eStateEvent_CurrentSceneChanging = 8,
    eStateEvent_CustomChanged = 9
};

// Follows the review state for the state object and turns the kernel's
// notifications into events. The three flags: events enabled, watch begun
// and firing (set while an event is delivered, so that a change a sink
// makes from inside its handler raises nothing more).
class tkOpStateWatcher : public LcOpStateWatcher
{
public:
    // The parts the watch covers: saved views, current, plan and section
    // views, current animation, scene and selection.
    static constexpr unsigned kWatchedParts = 0x60F01;

    explicit tkOpStateWatcher(tkOpState *owner) : m_owner(owner) {}

    // Begins the watch on `state` once; later calls do nothing.
    void Begin(LcOpState *state);

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

    bool m_enabled = false;
    bool m_begun = false;
    bool m_firing = false;

private:
    bool MayFire(Access access) const { return m_enabled && access == 0 && !m_firing; }

    tkOpState *m_owner;
    // The watched element classes and events with their custom names, in
    // the order they are compared.
    struct Custom
    {
        const void *what;
        const char *name;
    };
    std::vector<Custom> m_classes;
    std::vector<Custom> m_events;
};

class tkOpState : public tkWrapper<tkOpState, ItkOpState6, LcOpState>
{
    using Base = tkWrapper<tkOpState, ItkOpState6, LcOpState>;

public:
    static constexpr const char16_t *kObjectName = u"tkOpState";
    static constexpr const char *kKernelType = "LcOpState";
    static constexpr bool kCopyable = false;
    static const LcAuMemberTable &Table() { return kItkOpState6Table; }
    static bool AnswersBase(REFIID iid);
    // The state belongs to the kernel's owner: never deleted here.
    static void DeleteOwned(LcOpState *) {}

    tkOpState();
    ~tkOpState() override;

    // Binds to `state` under `lock` and records the current process and
    // thread and the own flag. Tests and takes no lock; always true.
    bool Attach(LcOpState *state, const LcOcomLockRef &lock, bool own);
    // Makes the state's lock set and takes its permanent reference.
    void PreAttach(LcOpState *state) override;
    // PreAttach, then Attach under the permanent reference, not owned.
    void Init(LcOpState *state);

    // The bound state (error 513 when there is none or it went away).
    LcOpState *GetState() const;
    // The bound state for the members without a lock test: null when there
    // is none or it went away, whatever the lock's validity.
    LcOpState *LiveState() const;
    // The extended kernel behind the state; error 500 for another kind.
    LcOpKernelEx *GetKernelEx() const;
    // The state's partition; error 500 when there is none.
    const LcOaPartition *GetPartition() const;

    // The object factory: a new kernel object of type `type` wrapped by its
    // class, owned, under the state's permanent lock (error 505 for a type
    // it does not make); null when the wrapper could not be made.
    IUnknown *MakeObject(std::int32_t type);
    // A new wrapper of class W owning `object` under the state's permanent
    // lock; null (the object freed) when it cannot be made.
    template <class W>
    typename W::InterfaceType *Standalone(typename W::KernelType *object);

    // The state events: the sink list and firing.
    LcAuConnectionPoint &Events() { return m_events.GetPoint(); }
    void Fire(DISPID id, const char *customName = nullptr);
    tkOpStateWatcher &Watcher() { return m_watcher; }

    // ItkBase.
    HRESULT get_tkInvalidated(VARIANT_BOOL *result) override;
    HRESULT tkInit(std::int32_t tk_ptr, std::int32_t tk_lock) override;
    HRESULT tkInvalidate() override;
    // The extension commands (tkOpStateXtension.cpp).
    HRESULT Xtension(VARIANT vIn, VARIANT *result) override;

    // ItkOpState.
    HRESULT ObjectFactory(std::int32_t eType, VARIANT ovReserved1, VARIANT ovReserved2,
                          VARIANT *result) override;
    HRESULT GetEnum(BSTR sName, std::int32_t *result) override;
    HRESULT put_EventsEnabled(VARIANT_BOOL value) override;
    HRESULT get_EventsEnabled(VARIANT_BOOL *result) override;
    // The review's current selection and find specification (in find/).
    HRESULT get_CurrentSelection(IDispatch **result) override;
    HRESULT put_CurrentSelection(IDispatch *value) override;
    HRESULT put_CurrentFindSpec(IDispatch *value) override;
    HRESULT get_CurrentFindSpec(IDispatch **result) override;
    // ItkOpState3.
    HRESULT StdName(std::int32_t Type, VARIANT_BOOL user_name, BSTR *result) override;

    // Scene, display settings and model queries (tkOpStateScene.cpp).
    HRESULT get_NumTriangles(std::int32_t *result) override;
    HRESULT GetBoundingBox(IDispatch **result) override;
    HRESULT put_GlobalAmbient(IDispatch *value) override;
    HRESULT get_GlobalAmbient(IDispatch **result) override;
    // The scene's lights: a new collection under a kernel lock on the
    // scene-lights element.
    HRESULT get_SceneLights(IDispatch **result) override;
    HRESULT put_FrameRate(std::int32_t value) override;
    HRESULT get_FrameRate(std::int32_t *result) override;
    HRESULT get_BackgroundColor(IDispatch **result) override;
    HRESULT put_BackgroundColor(IDispatch *value) override;
    HRESULT get_HeadlightAmbient(double *result) override;
    HRESULT put_HeadlightAmbient(double value) override;
    HRESULT get_HeadlightIntensity(double *result) override;
    HRESULT put_HeadlightIntensity(double value) override;
    HRESULT get_AreaCullThreshold(double *result) override;
    HRESULT put_AreaCullThreshold(double value) override;
    HRESULT get_MaxNearDistance(double *result) override;
    HRESULT put_MaxNearDistance(double value) override;
    HRESULT get_MinFarDistance(double *result) override;
    HRESULT put_MinFarDistance(double value) override;
    HRESULT get_TwoSided(VARIANT_BOOL *result) override;
    HRESULT put_TwoSided(VARIANT_BOOL value) override;
    HRESULT DeleteSelectedFiles() override;
    HRESULT put_URLsEnabled(VARIANT_BOOL value) override;
    HRESULT get_URLsEnabled(VARIANT_BOOL *result) override;
    HRESULT GetMeasureFirstPos(IDispatch **result) override;
    HRESULT GetMeasureEndPos(IDispatch **result) override;
    HRESULT GetMeasureDiff(IDispatch **result) override;
    HRESULT GetMeasureValue(double *result) override;
    HRESULT put_SmartTagsEnabled(VARIANT_BOOL value) override;
    HRESULT get_SmartTagsEnabled(VARIANT_BOOL *result) override;
    HRESULT GetCurrentFilename(BSTR *result) override;

    // Views, overrides and editing (tkOpStateView.cpp).
    HRESULT BeginEdit(BSTR name) override;
    HRESULT EndEdit() override;
    HRESULT SavedView2NdxArray(IDispatch *view, VARIANT *result) override;
    HRESULT NdxArray2Node(VARIANT indexes, IDispatch **result) override;
    HRESULT Node2NdxArray(IDispatch *node, VARIANT *result) override;
    HRESULT ZoomInCurViewOnCurSel() override;
    HRESULT OverrideResetAll() override;
    HRESULT HiddenItemsResetAll() override;
    HRESULT RequiredItemsResetAll() override;
    HRESULT ViewAll() override;
    HRESULT StopMovement() override;
    HRESULT OverrideTransformResetAll() override;
    HRESULT OverrideURLResetAll() override;
    HRESULT ZoomInCurViewOnBoundingBox(IDispatch *box, double factor) override;
    HRESULT StartInteractive() override;
    HRESULT EndInteractive() override;

    // Members over the review objects (tkOpStateReview.cpp).
    HRESULT get_CurrentView(IDispatch **result) override;
    HRESULT put_CurrentView(IDispatch *value) override;
    HRESULT get_CurrentPartition(IDispatch **result) override;
    HRESULT ZoomInCurViewOnSel(IDispatch *sel) override;
    HRESULT ZoomInViewOnSel(IDispatch *sel, IDispatch *view) override;
    HRESULT OverrideColor(IDispatch *sel, IDispatch *colour) override;
    HRESULT OverrideTransparency(IDispatch *sel, double transparency) override;
    HRESULT OverrideReset(IDispatch *sel) override;
    HRESULT put_SelectionHidden(IDispatch *sel, VARIANT_BOOL value) override;
    HRESULT get_SelectionHidden(IDispatch *sel, VARIANT_BOOL *result) override;
    HRESULT put_SelectionRequired(IDispatch *sel, VARIANT_BOOL value) override;
    HRESULT get_SelectionRequired(IDispatch *sel, VARIANT_BOOL *result) override;
    HRESULT get_CurrentPlanView(IDispatch **result) override;
    HRESULT put_CurrentPlanView(IDispatch *value) override;
    HRESULT get_CurrentSectionView(IDispatch **result) override;
    HRESULT put_CurrentSectionView(IDispatch *value) override;
    HRESULT OverrideTransform(IDispatch *sel, IDispatch *transform) override;
    HRESULT OverrideTransformReset(IDispatch *sel) override;
    HRESULT OverrideURLReset(IDispatch *sel) override;
    HRESULT IsComposite(IDispatch *group, VARIANT_BOOL *result) override;
    HRESULT GetFirstInstanceOfNode(IDispatch *node, IDispatch **result) override;
    HRESULT SmartTagText(IDispatch *path, BSTR *result) override;
    // Attributes and hyperlink overrides (attribute/tkOpStateAttributes.cpp).
    HRESULT GetAttributeProperties(IDispatch *attribute, IDispatch **result) override;
    HRESULT SetOverrideURL(IDispatch *sel, IDispatch *url_override) override;
    HRESULT GetOverrideURL(IDispatch *path, VARIANT include_model, IDispatch **result) override;
    // The search through a script's callback (tkOpStateSeek.cpp).
    HRESULT SeekSelection(IDispatch *results, IDispatch *callback, VARIANT start) override;

    // Saved views, the current animation and selection sets
    // (view/tkOpStateSavedViews.cpp).
    HRESULT SavedViews(IDispatch **result) override;
    HRESULT NdxArray2SavedView(VARIANT indexes, IDispatch **result) override;
    HRESULT SelectionSets(IDispatch **result) override;
    HRESULT get_CurrentAnimation(IDispatch **result) override;
    HRESULT put_CurrentAnimation(IDispatch *value) override;
    HRESULT ApplyView(IDispatch *view) override;

    // The property display's view of an item (gui/tkOpStateGUINode.cpp).
    HRESULT GetGUIPropertyNode(IDispatch *path, VARIANT_BOOL show_internal, IDispatch **result) override;
    // The review's global settings and the plug-ins list
    // (global/tkOpStateGlobal.cpp).
    HRESULT GlobalProperties(IDispatch **result) override;
    HRESULT Plugins(IDispatch **result) override;
    // A picture of a view (picture/tkOpStatePicture.cpp).
    HRESULT CreatePicture(IDispatch *anonview, VARIANT ovNumPasses, VARIANT ovWidth, VARIANT ovHeight,
                          VARIANT ovFlags, VARIANT *result) override;
    // Plug-ins and their options (tkOpStatePlugins.cpp). CreatePlugin
    // answers the class lookup's, the module's and the binding's failures
    // as they come, without error information.
    HRESULT CreatePlugin(BSTR progid, std::int32_t *result) override;
    HRESULT GetIOPluginOptions(BSTR internal_name, IDispatch **result) override;
    HRESULT DriveIOPlugin(BSTR internal_name, BSTR file_name, IDispatch *options,
                          std::int32_t *result) override;
    HRESULT put_PluginOptions(BSTR internal_name, IDispatch *value) override;
    HRESULT get_PluginOptions(BSTR internal_name, IDispatch **result) override;
    HRESULT put_PluginOption(BSTR internal_name, BSTR option_name, VARIANT value) override;
    HRESULT get_PluginOption(BSTR internal_name, BSTR option_name, VARIANT *result) override;

    // A new element lock reference on `elementClass` (parts 0), the lock of
    // a live view into that element's value.
    LcOcomLockRef NewElementLock(const LcOpElementClass *elementClass) const;

    // Element access. The element of class E, read: error 511 when missing.
    template <class E>
    const E *ReadElement() const;
    // The element of class E changed under an automatic lock on its class
    // (504 when refused, 511 when the state gives no element); the lock's
    // release reports the change. Runs inside the write prologue.
    template <class E, class Change>
    void WriteElement(Change &&change);

protected:
    void *QueryOtherInterface(REFIID iid) override;

private:
    // The connection point container, a part of the state object.
    class Container : public IConnectionPointContainer
    {
    public:
        explicit Container(tkOpState *owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override;
        std::uint32_t AddRef() override;
        std::uint32_t Release() override;
        HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **out) override;

    private:
        tkOpState *m_owner;
    };

    // Which interface reports its failures with error information: the
    // default one only.
    class ErrorInfoSupport : public ISupportErrorInfo
    {
    public:
        explicit ErrorInfoSupport(tkOpState *owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void **out) override;
        std::uint32_t AddRef() override;
        std::uint32_t Release() override;
        HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;

    private:
        tkOpState *m_owner;
    };

    LcAuConnectionPointObject m_events;
    Container m_container;
    ErrorInfoSupport m_error_info;
    tkOpStateWatcher m_watcher;
    // A member under the write prologue: a scoped write on the object's
    // lock reference (the permanent one takes no kernel lock; the member
    // takes the locks it needs), validity and writability checked.
    template <class Body>
    HRESULT Write(Body &&body);
    // A member under the valid prologue.
    template <class Body>
    HRESULT Read(Body &&body);
    // The live value object over `target` kept in `cache`: reused while it
    // still refers to the target under a valid lock, else a new one bound to
    // it, not owned, under a new element lock on `elementClass`.
    IDispatch *CachedVector(tkLVec3f *&cache, LcLVec3f *target, const LcOpElementClass *elementClass);

    // The value objects BackgroundColor and GlobalAmbient last handed out.
    tkLVec3f *m_background_cache = nullptr;
    tkLVec3f *m_ambient_cache = nullptr;
};

template <class Body>
HRESULT tkOpState::Write(Body &&body)
{
    return Guard([&]() -> HRESULT {
        LcOcomScopedLockRef write(GetLockRef());
        write.Check(LcOcomLock::eCHECK_WRITE);
        GetState();
        return body();
    });
}

template <class Body>
HRESULT tkOpState::Read(Body &&body)
{
    return Guard([&]() -> HRESULT {
        GetState();
        return body();
    });
}

template <class E>
const E *tkOpState::ReadElement() const
{
    const int index = E::GetClassIndex();
    const LcOpElement *element = index < 0 ? nullptr : GetState()->GetElement(index);
    if (!element)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    return static_cast<const E *>(element);
}

template <class E, class Change>
void tkOpState::WriteElement(Change &&change)
{
    LcOpState *state = GetState();
    const LcOpElementClass *elementClass = E::GetClass();
    if (!elementClass)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    LcOcomOwnWrite own(state);
    LcOpAutoLock lock(elementClass, state, 0);
    if (!lock.IsLocked())
        throw LcOcomErr(LcOcomErr::eLOCK_FAILED, 0);
    E *element = static_cast<E *>(state->EditElement(E::GetClassIndex(), lock));
    if (!element)
        throw LcOcomErr(LcOcomErr::eELEMENT_NOT_PRESENT, 0);
    change(*element);
}

template <class W>
typename W::InterfaceType *tkOpState::Standalone(typename W::KernelType *object)
{
    W *wrapper = nullptr;
    if (!object || W::CreateInstance(&wrapper) != S_OK) {
        if (object)
            W::DeleteOwned(object);
        return nullptr;
    }
    wrapper->Attach(object, GetLockRef().PermanentLockRef(), true);
    return static_cast<typename W::InterfaceType *>(wrapper);
}
