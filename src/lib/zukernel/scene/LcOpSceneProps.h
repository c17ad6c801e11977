// LcOpSceneProps: the review elements that travel with a loaded model or a
// file set (saved views, background, headlight, speed, culling, the current,
// plan and section views, the current animation), held in an element list
// by class index, with the name under which the document was last saved
// and the identifier the next comment will get.
//
// A scene-property selector is the part with which its element class is
// registered.
#pragma once

#include <cstdint>

#include "element/LcOpElementList.h"
#include "state/LcOpPluginEnum.h"
#include "state/ZuglContext.h"
#include "string/LcUWideString.h"
#include "unit/LcOaUnit.h"

class LcLVec3f;
class LcNvViewPoint;
class LcOpAnimView;
class LcOpAnonView;
class LcOpBackgroundElement;
class LcOpCullingElement;
class LcOpCurrentAnimationElement;
class LcOpCurrentViewElement;
class LcOpElement;
class LcOpFolderView;
class LcOpHeadlightElement;
class LcOpPlanViewElement;
class LcOpSavedView;
class LcOpSavedViewsElement;
class LcOpSectionViewElement;
class LcOpSpeedElement;
class LcOpView;

class LcOpSceneProps
{
public:
    // Selectors: the parts of the scene-property element classes.
    using Prop = LcOpPluginEnum::Part;

    LcOpSceneProps() = default;
    LcOpSceneProps(const LcOpSceneProps &other) = default;
    LcOpSceneProps &operator=(const LcOpSceneProps &other) = default;

    const LcOpElementList &GetElements() const { return m_elements; }
    LcOpElementList &EditElements() { return m_elements; }

    // The class index of a selector's element class; -1 for a value that is
    // not a scene-property selector or whose class is not registered.
    static int GetIndexForProp(Prop prop);
    int HasProp(Prop prop) const;
    void RemovePropA(Prop prop);
    // The selector's element or null; the editor makes it when absent.
    const LcOpElement *GetProp(Prop prop) const;
    LcOpElement *EditProp(Prop prop);

    // The elements of the selectors, or null; the editors make them when
    // absent.
    const LcOpSavedViewsElement *GetSavedViewsElement() const;
    LcOpSavedViewsElement *EditSavedViewsElement();
    const LcOpBackgroundElement *GetBackgroundElement() const;
    LcOpBackgroundElement *EditBackgroundElement();
    const LcOpHeadlightElement *GetHeadlightElement() const;
    LcOpHeadlightElement *EditHeadlightElement();
    const LcOpSpeedElement *GetSpeedElement() const;
    LcOpSpeedElement *EditSpeedElement();
    const LcOpCullingElement *GetCullingElement() const;
    LcOpCullingElement *EditCullingElement();
    const LcOpCurrentViewElement *GetCurrentViewElement() const;
    LcOpCurrentViewElement *EditCurrentViewElement();
    const LcOpPlanViewElement *GetPlanViewElement() const;
    LcOpPlanViewElement *EditPlanViewElement();
    const LcOpSectionViewElement *GetSectionViewElement() const;
    LcOpSectionViewElement *EditSectionViewElement();
    const LcOpCurrentAnimationElement *GetCurrentAnimationElement() const;
    LcOpCurrentAnimationElement *EditCurrentAnimationElement();

    // Values of the elements. The getters need the element to exist (they
    // answer the element's defaults when it does not); the setters make it.
    LcLVec3f GetBackgroundColor() const;
    void SetBackgroundColor(const LcLVec3f &color);
    double GetHeadlightIntensity() const;
    void SetHeadlightIntensity(double intensity);
    double GetHeadlightAmbient() const;
    void SetHeadlightAmbient(double ambient);
    double GetTargetFrameTime() const;
    void SetTargetFrameTime(double seconds);
    double GetAreaCullThreshold() const;
    void SetAreaCullThreshold(double value);
    double GetMaxNearDistance() const;
    void SetMaxNearDistance(double value);
    double GetMinFarDistance() const;
    void SetMinFarDistance(double value);
    ZuglContext::BackfaceCull GetBackfaceCull() const;
    void SetBackfaceCull(ZuglContext::BackfaceCull mode);
    const LcOpAnonView *GetCurrentView() const;
    LcOpAnonView *EditCurrentView();
    void SetCurrentView(const LcOpAnonView &view);
    const LcOpAnonView *GetCurrentPlanView() const;
    void SetCurrentPlanView(const LcOpAnonView &view);
    const LcOpAnonView *GetCurrentSectionView() const;
    void SetCurrentSectionView(const LcOpAnonView &view);
    // The current view's viewpoint, or null without a current-view element.
    const LcNvViewPoint *GetCurrentViewPoint() const;
    // Replaces the current view's viewpoint and empties its clip planes.
    void SetCurrentViewPoint(const LcNvViewPoint *viewpoint);
    const LcOpAnimView *GetCurrentAnimation() const;
    LcOpAnimView *EditCurrentAnimation();
    void SetCurrentAnimation(const LcOpAnimView &animation);

    // Saved views: the folder of the saved-views element.
    const LcOpFolderView *GetSavedViews() const;
    LcOpFolderView *EditSavedViews();
    // 0 without a saved-views element.
    int GetNumSavedViews() const;
    const LcOpSavedView *GetSavedView(int index) const;
    // Append a copy made by the view's own copy operation.
    void AddSavedView(const LcOpView &view);
    void AddSavedView(const LcOpAnimView &view);
    // Append, taking ownership.
    void AddSavedViewOwn(LcOpView *view);
    void AddSavedViewOwn(LcOpAnimView *view);
    // Deletes every saved view (making the element when absent).
    void ClearSavedViews();

    // Fills in the elements a document lacks: headlight 1.0 with ambient
    // 0.3, a target frame time of 1/6 second, culling threshold 1.0, empty
    // saved views, a default current view and a black background; then
    // completes the current viewpoint from the navigation defaults, the
    // default viewer sized for the document's units.
    void AddDefaultSceneProps(LcOaUnit::Linear units);

    const LcUWideString &GetSavedFilename() const { return m_saved_filename; }
    LcUWideString &EditSavedFilename() { return m_saved_filename; }
    std::uint64_t GetNextCommentId() const { return m_next_comment_id; }
    std::uint64_t &EditNextCommentId() { return m_next_comment_id; }

    // Lays the other's elements over this list (each one present there
    // replaces or fills this one's); the saved name and the comment
    // identifier stay.
    void CopyFrom(const LcOpSceneProps &other);
    // Exchanges the element lists only.
    void SwapProps(LcOpSceneProps &other) { m_elements.Swap(other.m_elements); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpElementList m_elements;
    LcUWideString m_saved_filename;
    std::uint64_t m_next_comment_id = 1;
};
