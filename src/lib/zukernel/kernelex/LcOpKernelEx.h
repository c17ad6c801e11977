// LcOpKernelEx: the most derived review kernel of the library; hosts derive
// their kernels from it. On top of the tool kernel it:
// - owns the state watchers that keep override, selection-set, property and
//   find-cache data consistent with the model, the selection-tree interface
//   watcher, and the view watcher that keeps the current saved view;
// - gives memory back when the base library asks: geometry of shapes not
//   drawn lately (level 2) or of every shape (level 4), and the paged
//   properties of each model (level 1, or level 3 for action 5); and pages
//   out while the application is idle, stopping when the user acts;
// - keeps the avatars that viewers show in third-person mode;
// - offers the host export plug-ins and plug-in options by name;
// - offers the review operations on the current selection and on whole
//   models (see LcOpKernelExReview.cpp): colour and transparency, hyperlink,
//   hide, required and transform overrides, select all, none and invert,
//   zooming onto items, and which overrides a saved view carries. Each takes
//   the locks its review data needs, so that it is one undoable step.
//
// Code that holds only the review state reaches the extended kernel through
// FromState, which checks the state's type. Everything runs on the
// user-interface thread; paging runs on the thread that asks for memory.
#pragma once

#include <memory>

#include "transform/LcLTransform3f.h"
#include "state/LcOpPluginEnum.h"
#include "tool/LcOpKernelTool.h"
#include "kernelex/LcOpViewWatcher.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "value/ZuglVec3f.h"

class LcLBox3f;
class LcOaAvatar;
class LcOaAvatarSet;
class LcOaBasePath;
class LcOaData;
class LcOaPropertyVector;
class LcOaURLDefVector;
class LcOpHyperlinkTool;
class LcOpMeasureTool;
class LcOpOverlayTool;
class LcOpRedlineTool;
class LcOpSelectTool;
class LcOpTooltipTool;
class LcOpAnonView;
class LcOpSavedView;
class LcOpView;
class LcUWideString;

class LcOpKernelEx : public LcOpKernelTool
{
public:
    // The base library's page-out levels and action the page-outs answer.
    static constexpr int kGeomRecentLevel = 2;
    static constexpr int kGeomAllLevel = 4;
    static constexpr int kPropsLevel = 1;
    static constexpr int kPropsUrgentLevel = 3;
    static constexpr int kPropsUrgentAction = 5;
    // Idle paging's context and action.
    static constexpr int kIdleContext = 2;
    static constexpr int kIdleAction = 0;

    // With loadAvatars nonzero the avatars found under the resource section
    // "Avatars" are loaded, after the avatar "none".
    explicit LcOpKernelEx(LcOpKernelViewer *viewer = nullptr, int loadAvatars = 1);
    ~LcOpKernelEx() override;

    // Component "LcOpKernelEx": the tool kernel, the selection-tree
    // interface watcher and the elements and plug-ins the review operations
    // use.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The extended kernel behind a review state; none when the state is
    // another kind of state (or none).
    static LcOpKernelEx *FromState(LcOpState *state);
    static const LcOpKernelEx *FromState(const LcOpState *state);

    // The tools, made by the factories below once the host's kernel is
    // complete. Each tool joins the kernel's handler lists as it is made,
    // so the order of CreateTools is the order in which tools see events.
    // DestroyTools deletes them (the destructor does, for a host that did
    // not), and the view watcher with them.
    void CreateTools();
    void DestroyTools();
    const LcOpSelectTool *GetSelectTool() const { return m_select_tool; }
    const LcOpMeasureTool *GetMeasureTool() const { return m_measure_tool; }
    const LcOpHyperlinkTool *GetHyperLinkTool() const { return m_hyperlink_tool; }
    const LcOpRedlineTool *GetRedlineTool() const { return m_redline_tool; }
    const LcOpTooltipTool *GetTooltipTool() const { return m_tooltip_tool; }
    const LcOpOverlayTool *GetOverlayTool() const { return m_overlay_tool; }
    LcOpSelectTool *EditSelectTool() { return m_select_tool; }
    LcOpMeasureTool *EditMeasureTool() { return m_measure_tool; }
    LcOpHyperlinkTool *EditHyperLinkTool() { return m_hyperlink_tool; }
    LcOpRedlineTool *EditRedlineTool() { return m_redline_tool; }
    LcOpTooltipTool *EditTooltipTool() { return m_tooltip_tool; }
    LcOpOverlayTool *EditOverlayTool() { return m_overlay_tool; }

    // Tool factories: the select tool is the kernel's own; the host makes
    // the others, which draw through its window system.
    virtual LcOpSelectTool *CreateSelectTool();
    virtual LcOpMeasureTool *CreateMeasureTool() = 0;
    virtual LcOpHyperlinkTool *CreateHyperlinkTool() = 0;
    virtual LcOpRedlineTool *CreateRedlineTool() = 0;
    virtual LcOpTooltipTool *CreateTooltipTool() = 0;
    virtual LcOpOverlayTool *CreateOverlayTool() = 0;

    LcOaAvatarSet *GetAvatarSet() const { return m_avatars.get(); }
    // The view watcher, whose event follows the current saved view.
    LcOpViewWatcher *GetCurrentSavedViewEvent() const { return m_view_watcher.get(); }
    const LcOpSavedView *GetCurrentSavedView() const
    {
        return m_view_watcher ? m_view_watcher->GetCurrentSavedView() : nullptr;
    }
    // Chooses view (none clears): viewpoint, clip planes, captured display
    // state and comments, as one undoable step.
    void SetCurrentSavedView(const LcOpSavedView *view)
    {
        if (m_view_watcher)
            m_view_watcher->SetCurrentSavedView(view, -1, LcOpViewWatcher::eSET_ALL);
    }
    LcOpSelectionTreeInterfaceWatcher *GetSelectionTreeInterfaceWatcher() const
    {
        return m_tree_watcher.get();
    }

    // The geometry page-out (owned with the kernel's other page-outs).
    LcOpKernelPageOut *GetGeometryPageOut() const { return m_geom_page_out; }

    // The viewer drawing a frame right now, recorded by LcOpKernelViewerEx
    // around its drawing; none between frames.
    LcOaViewer *GetRenderingViewer() const { return m_rendering_viewer; }
    void SetRenderingViewer(LcOaViewer *viewer) { m_rendering_viewer = viewer; }

    // Idle: the kernel core's idle work and the file access's first; then,
    // while memory should be conserved, a page-out that stops as soon as the
    // main viewer has user input waiting. 1 when there is more to do later
    // (the host calls again), else 0. Without a viewer nothing asks about
    // user input, and idle paging is left to the base library's own
    // page-outs.
    int OnIdle(int) override;

    // Host hooks.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Nonzero when the host supplies the tooltip text of the fragment
    // itself; 0 here.
    virtual int GetSmartTagsOverride(const LcOaFragment *fragment, LcUWideStringBuffer *text);

    // Export plug-ins and plug-in options by the plug-in's internal name.
    // A missing plug-in (or one of another kind where an export plug-in is
    // needed) is reported by the answer alone: status eEXPORT_UNIMPLEMENTED, -1
    // or 0.
    LcOpPluginEnum::ExportStatus ExecuteExportPlugin(const char *pluginName, const LcUWideString &fileName,
                                                     const LcOaPropertyVector *options);
    int GetExportPluginOptions(const char *pluginName, LcOaPropertyVector *options);
    int SetPluginGlobalOptions(const char *pluginName, const LcOaPropertyVector *options);
    int GetPluginGlobalOptions(const char *pluginName, LcOaPropertyVector *options);
    int SetPluginGlobalOption(const char *pluginName, const char *option, const LcOaData *value);
    // Finds the parameter whose user name is option; value is emptied when
    // none has it.
    int GetPluginGlobalOption(const char *pluginName, const char *option, LcOaData *value);

    // Review operations. Those that change several items are one edit.
    // Colour (ambient and diffuse) or transparency of every selected
    // fragment: fragments that shared an appearance keep sharing one new
    // appearance, appearances that shared a material get copies sharing one
    // new material.
    void OverrideMaterial(const LcOpSelection *selection, const ZuglVec3f &colour, double transparency,
                          int setColour);
    void OverrideColour(const LcOpSelection *selection, const ZuglVec3f &colour)
    {
        OverrideMaterial(selection, colour, 0.0, 1);
    }
    void OverrideTransparency(const LcOpSelection *selection, double transparency)
    {
        OverrideMaterial(selection, ZuglVec3f(0, 0, 0), transparency, 0);
    }
    // The models' own materials back below the selection (everything for
    // none).
    void OverrideMaterialReset(const LcOpSelection *selection);
    void OverrideMaterialResetAll() { OverrideMaterialReset(nullptr); }

    void OverrideHyperlinks(const LcOpSelection *selection, const LcOaURLDefVector &links);
    // 1 with the path's override links copied into links; 0 (links empty)
    // when the path has no override.
    int GetOverrideHyperlinks(const LcOaBasePath *path, LcOaURLDefVector &links);
    void OverrideHyperlinksReset(const LcOpSelection *selection);
    void OverrideHyperlinksResetAll() { OverrideHyperlinksReset(nullptr); }

    // Whether every selected tail node carries the flag; 0 for an empty
    // selection.
    int IsSelectionHidden(const LcOpSelection *selection);
    int IsSelectionRequired(const LcOpSelection *selection);
    void SetSelectionHidden(const LcOpSelection *selection, int on);
    void SetSelectionRequired(const LcOpSelection *selection, int on);
    void HiddenItemsResetAll();
    void RequiredItemsResetAll();
    // 1 when some item outside the selection exists and every such item is
    // hidden.
    int IsUnselectedHidden(const LcOpSelection *selection);

    // Moves the selected items by transform (replacing earlier moves).
    void OverrideTransform(const LcOpSelection &selection, const LcLTransform3f &transform);
    void OverrideTransformReset(const LcOpSelection &selection);
    void OverrideTransformResetAll();

    // On the current selection, as one undoable change of the selection
    // element (which forgets how a found selection was made).
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    // On a selection object: every model; the smallest set of unselected
    // subtrees.
    void SelectAll(LcOpSelection *selection);
    void InvertSelection(LcOpSelection *selection);
    int IsSelectAll(LcOpSelection *selection);

    void ZoomInCurViewOnCurSel();
    void ZoomInCurViewOnSel(const LcOpSelection *selection);
    // Fits the camera of view (not the live view) to the selection.
    void ZoomInViewOnSel(const LcOpSelection *selection, LcOpAnonView *view);
    // The main viewer's view fits a box of the same centre and the size
    // divided by scale; nothing for an empty box or a scale of 0 or less.
    void ZoomInCurViewOnBoundingBox(const LcLBox3f &box, double scale);

    // Whether the saved view carries the hide and required flags, and the
    // material overrides; setting a flag captures the current overrides
    // once, clearing it drops the record.
    void SetViewSavedAttributeStatus(LcOpView *view, int visibility, int materials);
    void GetViewSavedAttributeStatus(LcOpView *view, int &hasVisibility, int &hasMaterials);

protected:
    // The avatar "none", then one avatar per directory of the "Avatars"
    // resource section.
    void LoadAvatars();
    // One avatar from the ".tkd" files of a directory; none when the
    // directory cannot be read or the figure does not initialise.
    LcOaAvatar *LoadAvatar(const unsigned short *directory);

private:
    class GeomPageOut;
    class PropsPageOut;
    class IdleProgress;

    void SetSelectionFlag(const LcOpSelection *selection, int on, int hide);
    int IsSelectionFlag(const LcOpSelection *selection, int hide);
    void ResetAllFlags(int hide);
    // Takes the selection element for change, as one locked write, and
    // hands its selection to apply.
    template <class F>
    void EditCurrentSelection(F apply);

    LcOpSelectTool *m_select_tool = nullptr;
    LcOpMeasureTool *m_measure_tool = nullptr;
    LcOpHyperlinkTool *m_hyperlink_tool = nullptr;
    LcOpRedlineTool *m_redline_tool = nullptr;
    LcOpTooltipTool *m_tooltip_tool = nullptr;
    LcOpOverlayTool *m_overlay_tool = nullptr;
    std::unique_ptr<LcOpViewWatcher> m_view_watcher;
    std::unique_ptr<LcOpSelectionTreeInterfaceWatcher> m_tree_watcher;
    std::unique_ptr<LcOaAvatarSet> m_avatars;
    LcOaViewer *m_rendering_viewer = nullptr;
    LcOpKernelPageOut *m_geom_page_out = nullptr;
};
