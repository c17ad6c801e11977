// The state events: the watch on the review state, the order in which one
// notification's events are raised, the custom events of a fixed set of
// element classes and kernel events, and their delivery to every connected
// sink.
#include <vector>

#include "element/LcOpElement.h"
#include "kernel/LcOpKernel.h"
#include "kernelex/LcOpKernelEx.h"
#include "plugindb/LcOpDB.h"
#include "state/tkOpState.h"
#include "tool/LcOpMeasureTool.h"

namespace
{

// The element class of a class name; null while that class is not started
// (the modules of the interference test and the materials are loaded only
// where they are used).
const LcOpElementClass *ClassNamed(const char *name)
{
    int index = LcOpElement::FindElement(name);
    return index < 0 ? nullptr : LcOpElement::GetClass(index);
}

} // namespace

void tkOpStateWatcher::Begin(LcOpState *state)
{
    if (m_begun || !state)
        return;
    BeginWatch(state, kWatchedParts);
    const LcOpKernelEx *kernelEx = LcOpKernelEx::FromState(state);
    const auto *kernel = dynamic_cast<const LcOpKernel *>(state);
    const LcOpStateEvent *measure =
        kernelEx && kernelEx->GetMeasureTool() ? kernelEx->GetMeasureTool()->GetEvent() : nullptr;
    const LcOpStateEvent *close = kernel ? kernel->GetApplictionCloseEvent() : nullptr;
    const LcOpElementClass *selectionSets = ClassNamed("LcOpSelectionSetsElement");
    const LcOpElementClass *propertyOverride = ClassNamed("LcOpPropertyOverrideElement");
    const LcOpElementClass *collidor = nullptr;
    const LcOpElementClass *vistrel = nullptr;
    // Inside the control the interference test and the materials module
    // raise no events.
    if (!LcOpDB::GetActiveXMode()) {
        collidor = ClassNamed("LcOpCollidorElement");
        vistrel = ClassNamed("LcOwVistrelElement");
    }
    // The watches in their order; a class or event this kernel lacks is left
    // out.
    if (selectionSets)
        AddWatch(selectionSets);
    if (measure)
        AddWatch(measure);
    if (propertyOverride)
        AddWatch(propertyOverride);
    if (close)
        AddWatch(close);
    if (collidor)
        AddWatch(collidor);
    if (vistrel)
        AddWatch(vistrel);
    // The names, in the order they are compared.
    m_classes.clear();
    m_events.clear();
    for (const Custom &c : {Custom{propertyOverride, "PropertyOverride_Element"},
                            Custom{selectionSets, "SelectionSets_Element"},
                            Custom{collidor, "Collidor_Element"}, Custom{vistrel, "Vistrel_Element"}})
        if (c.what)
            m_classes.push_back(c);
    for (const Custom &c :
         {Custom{measure, "MeasureTool_StateEvent"}, Custom{close, "ApplictionClose_StateEvent"}})
        if (c.what)
            m_events.push_back(c);
    m_begun = true;
}

void tkOpStateWatcher::Notify(unsigned parts, Access access)
{
    if (!MayFire(access))
        return;
    // Scene changing first and scene changed last, around the others.
    static constexpr struct
    {
        unsigned bit;
        DISPID id;
    } kOrder[] = {
        {0x20000, eStateEvent_CurrentSceneChanging},    {0x1, eStateEvent_SavedViewsChanged},
        {0x100, eStateEvent_CurrentViewChanged},        {0x200, eStateEvent_PlanViewChanged},
        {0x400, eStateEvent_SectionViewChanged},        {0x800, eStateEvent_CurrentAnimationChanged},
        {0x40000, eStateEvent_CurrentSelectionChanged}, {0x20000, eStateEvent_CurrentSceneChanged},
    };
    // A sink may let the state object go while it handles an event.
    LcAuPtr<IDispatch> keep(static_cast<ItkOpState6 *>(m_owner));
    m_firing = true;
    for (const auto &step : kOrder)
        if (parts & step.bit)
            m_owner->Fire(step.id);
    m_firing = false;
}

void tkOpStateWatcher::NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access)
{
    if (MayFire(access)) {
        for (const Custom &c : m_classes)
            if (c.what == elementClass) {
                LcAuPtr<IDispatch> keep(static_cast<ItkOpState6 *>(m_owner));
                m_firing = true;
                m_owner->Fire(eStateEvent_CustomChanged, c.name);
                m_firing = false;
                break;
            }
    }
    LcOpNotify::NotifyElement(elementClass, parts, access);
}

void tkOpStateWatcher::NotifyEvent(const LcOpStateEvent *event, Access access)
{
    if (MayFire(access)) {
        for (const Custom &c : m_events)
            if (c.what == event) {
                LcAuPtr<IDispatch> keep(static_cast<ItkOpState6 *>(m_owner));
                m_firing = true;
                m_owner->Fire(eStateEvent_CustomChanged, c.name);
                m_firing = false;
                break;
            }
    }
    LcOpNotify::NotifyEvent(event, access);
}

void tkOpState::Fire(DISPID id, const char *customName)
{
    VARIANT arg;
    VariantInit(&arg);
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    if (customName) {
        arg.vt = VT_BSTR;
        if (!LcAuUtf8ToBstr(customName, std::char_traits<char>::length(customName), &arg.bstrVal) ||
            !arg.bstrVal)
            arg.bstrVal = SysAllocString(u"");
        params.rgvarg = &arg;
        params.cArgs = 1;
    }
    Events().Fire(id, &params);
    VariantClear(&arg);
}

HRESULT tkOpState::put_EventsEnabled(VARIANT_BOOL value)
{
    // The watch needs a live state; without one only the flag changes, and
    // the watch begins at an enabling once one is bound.
    if (value == VARIANT_TRUE && !m_watcher.m_begun) {
        if (LcOpState *state = LiveState())
            m_watcher.Begin(state);
    }
    m_watcher.m_enabled = value == VARIANT_TRUE;
    return S_OK;
}

HRESULT tkOpState::get_EventsEnabled(VARIANT_BOOL *result)
{
    if (!result)
        return E_POINTER;
    *result = m_watcher.m_enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
