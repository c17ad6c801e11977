/*
 * Maps scene-property selectors to element class indices and reads or writes the review elements
 * held in m_elements. Getters look an element up and leave the list as it was, while editors and
 * setters first make an element that is absent. A getter for a plain value falls back to a shared
 * default element; one for a view, viewpoint, animation or folder answers null instead.
 * AddDefaultSceneProps uses both paths, testing presence with the getters and filling gaps through
 * the editors and setters. Initialise and Terminate start and stop the element code that all of
 * this rests on.
 */
#include "scene/LcOpSceneProps.h"

#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "navigation/LcNvNavBase.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "standard/LcOpSpeedElement.h"
#include "standard/LcOpStandardElements.h"
#include "vector/LcLVec3f.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpView.h"
#include "viewpoint/LcNvViewer.h"

namespace
{

// Its answers decide whether Initialise and Terminate go on to the components below this one or
// return at once.
LcUComponent s_component;

// What a document without these elements starts with.
constexpr double kDefaultHeadlightIntensity = 1.0;
constexpr double kDefaultHeadlightAmbient = 0.3;
// In seconds: about 0.167, or six frames a second. The operands are doubles because 1 / 6 in
// integers would give 0.
constexpr double kDefaultTargetFrameTime = 1.0 / 6.0;
constexpr double kDefaultAreaCullThreshold = 1.0;

} // namespace

int LcOpSceneProps::GetIndexForProp(Prop prop)
{
    // Each class supplies its index at run time, so the mapping can't be a constant table. A part
    // that isn't listed here ends in -1, which callers must test before they index the list.
    switch ((unsigned)prop) {
    case LcOpPluginEnum::ePART_SAVED_VIEWS:
        return LcOpSavedViewsElement::GetClassIndex();
    case LcOpPluginEnum::ePART_BACKGROUND:
        return LcOpBackgroundElement::GetClassIndex();
    case LcOpPluginEnum::ePART_HEADLIGHT:
        return LcOpHeadlightElement::GetClassIndex();
    case LcOpPluginEnum::ePART_SPEED:
        return LcOpSpeedElement::GetClassIndex();
    case LcOpPluginEnum::ePART_CULLING:
        return LcOpCullingElement::GetClassIndex();
    case LcOpPluginEnum::ePART_CURRENT_VIEW:
        return LcOpCurrentViewElement::GetClassIndex();
    case LcOpPluginEnum::ePART_PLAN_VIEW:
        return LcOpPlanViewElement::GetClassIndex();
    case LcOpPluginEnum::ePART_SECTION_VIEW:
        return LcOpSectionViewElement::GetClassIndex();
    case LcOpPluginEnum::ePART_CURRENT_ANIMATION:
        return LcOpCurrentAnimationElement::GetClassIndex();
    default:
        return -1;
    }
}

int LcOpSceneProps::HasProp(Prop prop) const
{
    int index = GetIndexForProp(prop);
    // The sign test comes first so that -1 never reaches the list. Asking doesn't make the
    // element.
    return index >= 0 && m_elements.GetElement(index) ? 1 : 0;
}

void LcOpSceneProps::RemovePropA(Prop prop)
{
    int index = GetIndexForProp(prop);
    // Once the element is gone, value getters answer defaults again and the next editor call
    // starts a fresh element.
    if (index >= 0)
        m_elements.DeleteElement(index);
}

const LcOpElement *LcOpSceneProps::GetProp(Prop prop) const
{
    int index = GetIndexForProp(prop);
    return index >= 0 ? m_elements.GetElement(index) : nullptr;
}

LcOpElement *LcOpSceneProps::EditProp(Prop prop)
{
    int index = GetIndexForProp(prop);
    // Null is still possible here, for a selector without a class index, so the result needs a
    // test even though the editor makes absent elements.
    return index >= 0 ? m_elements.RequireElement(index) : nullptr;
}

void LcOpSceneProps::CopyFrom(const LcOpSceneProps &other)
{
    // Overlaying a list on itself would replace elements in the list being read. Plain assignment
    // differs from this: it also copies the saved name and the next comment identifier.
    if (this != &other)
        m_elements.Overlay(other.m_elements, LcOpElementList::eOVERLAY_REPLACE, nullptr);
}

int LcOpSceneProps::Initialise()
{
    // Both ways out return 1, so the result doesn't tell a caller whether this call did the work.
    if (!s_component.Initialise("LcOpSceneProps", ""))
        return 1;
    // The standard elements come last because they build on the element base; Terminate undoes the
    // three steps in reverse.
    LcUError::Initialise();
    LcOpElement::Initialise();
    LcOpStandardElements::Initialise();
    return 1;
}

int LcOpSceneProps::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    LcOpStandardElements::Terminate();
    LcOpElement::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpSceneProps::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------
// The elements of the selectors and their values.

#define TK_SCENE_PROP_ELEMENT(Element, Name)                                                                 \
    const Element *LcOpSceneProps::Get##Name() const                                                         \
    {                                                                                                        \
        return Element::Get(m_elements);                                                                     \
    }                                                                                                        \
    Element *LcOpSceneProps::Edit##Name()                                                                    \
    {                                                                                                        \
        return Element::Require(m_elements);                                                                 \
    }

// Each line defines a pair of members, for example GetSpeedElement, which may answer null, and
// EditSpeedElement, which makes the element. A text search for those full names won't find the
// definitions here.
TK_SCENE_PROP_ELEMENT(LcOpSavedViewsElement, SavedViewsElement)
TK_SCENE_PROP_ELEMENT(LcOpBackgroundElement, BackgroundElement)
TK_SCENE_PROP_ELEMENT(LcOpHeadlightElement, HeadlightElement)
TK_SCENE_PROP_ELEMENT(LcOpSpeedElement, SpeedElement)
TK_SCENE_PROP_ELEMENT(LcOpCullingElement, CullingElement)
TK_SCENE_PROP_ELEMENT(LcOpCurrentViewElement, CurrentViewElement)
TK_SCENE_PROP_ELEMENT(LcOpPlanViewElement, PlanViewElement)
TK_SCENE_PROP_ELEMENT(LcOpSectionViewElement, SectionViewElement)
TK_SCENE_PROP_ELEMENT(LcOpCurrentAnimationElement, CurrentAnimationElement)

#undef TK_SCENE_PROP_ELEMENT

namespace
{

// The element, or a default one when it is absent, so that a getter asked
// before the element exists answers defaults instead of following null.
template <class Element>
const Element &OrDefault(const Element *element)
{
    // One instance per element type, built on first use and shared by all scenes, hence const. Its
    // values come from the element's own constructor and not from the kDefault constants above,
    // which apply only once AddDefaultSceneProps has run.
    static const Element fallback;
    return element ? *element : fallback;
}

} // namespace

LcLVec3f LcOpSceneProps::GetBackgroundColor() const
{
    return OrDefault(GetBackgroundElement()).GetColor();
}

void LcOpSceneProps::SetBackgroundColor(const LcLVec3f &color)
{
    EditBackgroundElement()->SetColor(color);
}

double LcOpSceneProps::GetHeadlightIntensity() const
{
    return OrDefault(GetHeadlightElement()).GetIntensity();
}

void LcOpSceneProps::SetHeadlightIntensity(double intensity)
{
    // Setting one value brings the whole element into being. After SetHeadlightIntensity(0.5) on
    // an empty list, AddDefaultSceneProps finds a headlight and skips it, so ambient keeps the
    // element's own default and isn't set to 0.3.
    EditHeadlightElement()->SetIntensity(intensity);
}

double LcOpSceneProps::GetHeadlightAmbient() const
{
    return OrDefault(GetHeadlightElement()).GetAmbient();
}

void LcOpSceneProps::SetHeadlightAmbient(double ambient)
{
    EditHeadlightElement()->SetAmbient(ambient);
}

double LcOpSceneProps::GetTargetFrameTime() const
{
    return OrDefault(GetSpeedElement()).GetTargetFrameTime();
}

void LcOpSceneProps::SetTargetFrameTime(double seconds)
{
    EditSpeedElement()->SetTargetFrameTime(seconds);
}

double LcOpSceneProps::GetAreaCullThreshold() const
{
    return OrDefault(GetCullingElement()).GetAreaCullThreshold();
}

void LcOpSceneProps::SetAreaCullThreshold(double value)
{
    EditCullingElement()->SetAreaCullThreshold(value);
}

double LcOpSceneProps::GetMaxNearDistance() const
{
    return OrDefault(GetCullingElement()).GetMaxNearDistance();
}

void LcOpSceneProps::SetMaxNearDistance(double value)
{
    EditCullingElement()->SetMaxNearDistance(value);
}

double LcOpSceneProps::GetMinFarDistance() const
{
    return OrDefault(GetCullingElement()).GetMinFarDistance();
}

void LcOpSceneProps::SetMinFarDistance(double value)
{
    EditCullingElement()->SetMinFarDistance(value);
}

ZuglContext::BackfaceCull LcOpSceneProps::GetBackfaceCull() const
{
    return OrDefault(GetCullingElement()).GetBackfaceCull();
}

void LcOpSceneProps::SetBackfaceCull(ZuglContext::BackfaceCull mode)
{
    EditCullingElement()->SetBackfaceCull(mode);
}

const LcOpAnonView *LcOpSceneProps::GetCurrentView() const
{
    const LcOpCurrentViewElement *e = GetCurrentViewElement();
    // The address of the element's own view, not a copy, so don't hold it across a call that
    // removes or replaces the element.
    return e ? &e->Get() : nullptr;
}

LcOpAnonView *LcOpSceneProps::EditCurrentView()
{
    return EditCurrentViewElement()->Edit();
}

void LcOpSceneProps::SetCurrentView(const LcOpAnonView &view)
{
    EditCurrentViewElement()->Set(view);
}

const LcOpAnonView *LcOpSceneProps::GetCurrentPlanView() const
{
    const LcOpPlanViewElement *e = GetPlanViewElement();
    return e ? &e->Get() : nullptr;
}

void LcOpSceneProps::SetCurrentPlanView(const LcOpAnonView &view)
{
    EditPlanViewElement()->Set(view);
}

const LcOpAnonView *LcOpSceneProps::GetCurrentSectionView() const
{
    const LcOpSectionViewElement *e = GetSectionViewElement();
    return e ? &e->Get() : nullptr;
}

void LcOpSceneProps::SetCurrentSectionView(const LcOpAnonView &view)
{
    EditSectionViewElement()->Set(view);
}

const LcNvViewPoint *LcOpSceneProps::GetCurrentViewPoint() const
{
    const LcOpCurrentViewElement *e = GetCurrentViewElement();
    return e ? &e->GetViewPoint() : nullptr;
}

void LcOpSceneProps::SetCurrentViewPoint(const LcNvViewPoint *viewpoint)
{
    EditCurrentViewElement()->SetViewPoint(viewpoint);
}

const LcOpAnimView *LcOpSceneProps::GetCurrentAnimation() const
{
    const LcOpCurrentAnimationElement *e = GetCurrentAnimationElement();
    return e ? &e->Get() : nullptr;
}

LcOpAnimView *LcOpSceneProps::EditCurrentAnimation()
{
    return EditCurrentAnimationElement()->Edit();
}

void LcOpSceneProps::SetCurrentAnimation(const LcOpAnimView &animation)
{
    EditCurrentAnimationElement()->Set(animation);
}

const LcOpFolderView *LcOpSceneProps::GetSavedViews() const
{
    const LcOpSavedViewsElement *e = GetSavedViewsElement();
    return e ? &e->Get() : nullptr;
}

LcOpFolderView *LcOpSceneProps::EditSavedViews()
{
    return EditSavedViewsElement()->Edit();
}

int LcOpSceneProps::GetNumSavedViews() const
{
    const LcOpSavedViewsElement *e = GetSavedViewsElement();
    return e ? e->GetNum() : 0;
}

const LcOpSavedView *LcOpSceneProps::GetSavedView(int index) const
{
    const LcOpSavedViewsElement *e = GetSavedViewsElement();
    // With three saved views, 0 to 2 are valid; -1 and 3 answer null, as does a list without the
    // element.
    return e && index >= 0 && index < e->GetNum() ? e->Get(index) : nullptr;
}

void LcOpSceneProps::AddSavedView(const LcOpView &view)
{
    // Add takes ownership of what it is given, so it gets a copy and the caller keeps its own
    // view.
    EditSavedViewsElement()->Add(view.Copy());
}

void LcOpSceneProps::AddSavedView(const LcOpAnimView &view)
{
    EditSavedViewsElement()->Add(view.Copy());
}

void LcOpSceneProps::AddSavedViewOwn(LcOpView *view)
{
    // Tested before the editor runs, so a null view neither enters the folder nor makes an empty
    // element.
    if (view)
        EditSavedViewsElement()->Add(view);
}

void LcOpSceneProps::AddSavedViewOwn(LcOpAnimView *view)
{
    if (view)
        EditSavedViewsElement()->Add(view);
}

void LcOpSceneProps::ClearSavedViews()
{
    // The element remains, with no views in it. To have GetSavedViews answer null, remove the
    // element with RemovePropA.
    EditSavedViewsElement()->Clear();
}

void LcOpSceneProps::AddDefaultSceneProps(LcOaUnit::Linear units)
{
    // Presence of the element is the only test, so values a document already has stay untouched
    // and a second call resets none of them. Plan view, section view and current animation get no
    // default and stay absent.
    if (!GetHeadlightElement()) {
        SetHeadlightIntensity(kDefaultHeadlightIntensity);
        SetHeadlightAmbient(kDefaultHeadlightAmbient);
    }
    if (!GetSpeedElement())
        SetTargetFrameTime(kDefaultTargetFrameTime);
    if (!GetCullingElement()) {
        // The backface mode isn't set here and keeps the element's own default.
        LcOpCullingElement *culling = EditCullingElement();
        culling->SetAreaCullThreshold(kDefaultAreaCullThreshold);
        culling->SetMaxNearDistance(0.0);
        culling->SetMinFarDistance(0.0);
    }
    if (!GetSavedViewsElement())
        EditSavedViewsElement();
    // This must come before the navigation step below, which dereferences GetCurrentViewPoint and
    // would follow null without the element.
    if (!GetCurrentViewElement())
        EditCurrentViewElement();
    if (!GetBackgroundElement())
        SetBackgroundColor(LcLVec3f(0.0, 0.0, 0.0));

    // The navigation defaults complete whatever the current viewpoint lacks;
    // the default viewer is sized in metres.
    LcNvNavBase nav;
    LcNvViewer viewer;
    // Converts the viewer's metre sizes to document units: for a model in millimetres the factor
    // is 1000, so a length of 2 becomes 2000.
    viewer.ScaleBy(LcOaUnit::ScaleFactor(LcOaUnit::eMETRES, units));
    nav.SetDefaultViewer(viewer);
    nav.SetDefaultRenderStyle(LcNvViewPoint::eSHADED);
    nav.SetViewPoint(*GetCurrentViewPoint());
    // nav is local, so its completed viewpoint has to be copied back. Assigning in place avoids
    // SetCurrentViewPoint, which would empty the view's clip planes.
    EditCurrentViewElement()->Edit()->EditViewPoint()->operator=(nav.GetViewPoint());
}
