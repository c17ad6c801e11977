#pragma once
// LcOmSectionBar: the main frame's toolbar that edits the section planes of
// the current view. It chooses the current plane from a list ("1" to "6",
// the last entry standing for a new plane), enables it, aligns it to the
// view or to one of six directions about the world up, moves it along its
// normal with a slider or by a typed length, links the planes so that they
// move together, deletes a plane and limits the planes' travel to the box of
// the selection.
//
// The bar keeps a copy of the review's current clip-plane set and follows
// the state through its watch; every change is written back to the state's
// current view as one named undo step, so an undo restores the planes
// through the same path and the kernel hands them to the viewer.
//
// Three controls take the places of buttons of the toolbar resource: the
// slider (range 0 to 100), the position edit and the plane list. Return in
// the edit moves the focus on as Tab would, so that the edit commits; Delete
// there edits the text, never the planes.
//
// GUI thread only.

#include <QString>

#include "clip/LcOaClipPlaneSet.h"
#include "cmd/LcOmCmdRouter.h"
#include "bars/LcOmBar.h"
#include "toolbar/LcOmSliderToolBar.h"
#include "watcher/LcOpStateWatcher.h"

class LcLPlane3f;
class LcOaViewer;
class LcOmFrame;
class LcOmView;
class LcOpState;
class QComboBox;
class QLineEdit;
class QSlider;

class LcOmSectionBar : public LcOmSliderToolBar,
                       public LcOmBar<LcOmSectionBar>,
                       public LcOpStateWatcher,
                       public LcOmCmdHandler
{
public:
    static constexpr const char *kComponentName = "LcOmSectionBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmSectionBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    // The toolbar resource and the controls that replace three of its buttons.
    static constexpr unsigned kToolBarResource = 13042;
    static constexpr unsigned kSliderId = 43129;
    static constexpr unsigned kEditId = 43136;
    static constexpr unsigned kPlaneListId = 43409;
    // Widths of the replaced buttons, and how far the list drops down.
    static constexpr int kSliderWidth = 150;
    static constexpr int kEditWidth = 50;
    static constexpr int kPlaneListWidth = 35;
    static constexpr int kPlaneListDrop = 250;
    // Commands.
    static constexpr unsigned kCmdAlignView = 43106;
    static constexpr unsigned kCmdAlignTop = 43130;
    static constexpr unsigned kCmdAlignBottom = 43131;
    static constexpr unsigned kCmdAlignFront = 43132;
    static constexpr unsigned kCmdAlignBack = 43133;
    static constexpr unsigned kCmdAlignLeft = 43134;
    static constexpr unsigned kCmdAlignRight = 43135;
    static constexpr unsigned kCmdEnable = 43138;
    static constexpr unsigned kCmdDelete = 43425;
    static constexpr unsigned kCmdLink = 43410;
    static constexpr unsigned kCmdFitSelection = 43464;
    // Undo names (strings of the host's module).
    static constexpr unsigned kUndoMove = 13266;
    static constexpr unsigned kUndoAlign = 13267;
    static constexpr unsigned kUndoEnable = 13268;
    static constexpr unsigned kUndoDisable = 13269;
    static constexpr unsigned kUndoLink = 13270;
    static constexpr unsigned kUndoSelect = 13271;
    static constexpr unsigned kUndoDelete = 13286;
    static constexpr unsigned kUndoFit = 13287;
    // The watch: the current view and the global properties.
    static constexpr unsigned kWatchMask = 0x4100;
    // The slider's range, the platform's default.
    static constexpr int kSliderMin = 0;
    static constexpr int kSliderMax = 100;
    // The limits' half-width is widened by this factor, so that a plane at
    // the box's face still cuts in front of it.
    static constexpr double kLimitsWiden = 1.001;

    explicit LcOmSectionBar(LcOmFrame *frame);
    ~LcOmSectionBar() override;

    // Loads the toolbar resource, puts the three controls in place of their
    // buttons, and starts watching the state. 0 when the resource cannot be
    // loaded or a control's button is missing, else 1.
    int Create(LcOmFrame *frame, LcOpState *state, unsigned controlId);

    // LcOpNotify
    void Notify(unsigned parts, Access access) override;
    // LcOmCmdHandler
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;

    // Aligns the current plane: normal n through the point the view looks at
    // (at the focal distance, or midway between near and far), clamped into
    // the limits; its displayed position measured from that point, or from
    // the origin of the plane's normal when zero_offset.
    void Align(const LcLUnitVec3f &normal, int use_focal_distance, int zero_offset,
               LcOaClipPlane::Alignment alignment);
    // Aligns to direction turned from (0, 1, 0) to the world up, making the
    // navigation's default up explicit first; one undo step.
    void AlignRelUp(const LcLUnitVec3f &direction, LcOaClipPlane::Alignment alignment);
    // The range of n·x over the range box (the navigation's box when that
    // is empty), widened a little; nothing without an active view.
    void GetLimits(const LcLUnitVec3f &normal, double *low, double *high) const;

    // The alignment a plane enabled without one takes, given the alignments
    // the other planes have (bit 1 << alignment each): the free side
    // opposite a taken one (top and bottom, then front and back, then left
    // and right), else the first free of top, bottom, front, back and left,
    // else the view.
    static LcOaClipPlane::Alignment ChooseAlignment(unsigned taken);

    // The commands, as the frame's router sends them.
    void OnEnable();
    void OnDelete();
    void OnLink();
    void OnFitSelection();
    void OnSelectPlane();
    // Slider moves: tracking the thumb (5), releasing it (4), other moves.
    void OnHScroll(int code);
    // Commits the typed position.
    void OnEditKillFocus() override;

    const LcOaClipPlaneSet &GetPlanes() const { return m_planes; }
    QComboBox *GetPlaneList() const { return m_list; }
    int IsInteractive() const { return m_interactive; }

    // Thumb tracking and release, the codes OnHScroll takes.
    static constexpr int kThumbTrack = 5;
    static constexpr int kEndTrack = 4;
    static constexpr int kThumbPosition = 8;

private:
    void ResetPlaneList();
    void RebuildPlaneList(const LcOaClipPlaneSet *set);
    void Update();
    void SetSliderValue(const LcOaClipPlane &plane);
    void SetEditValue(const LcOaClipPlane &plane);
    void SetTargetValue(const LcOaClipPlane &plane);
    void MoveLinkedPlanes(double delta, int index, const LcLPlane3f &plane, const LcOaViewer *viewer);
    // The state's set into the copy (the viewer's planes are the ones in force).
    void ReadState();
    // The copy into the state's current view, under the write lock.
    void WriteState();
    void BeginEdit(unsigned textId);
    void EndEdit();

    int m_interactive = 0;
    LcOaClipPlaneSet m_planes;
    // The text SetEditValue showed last: a focus change that leaves it as it
    // was commits nothing.
    QString m_shown_text;
};
