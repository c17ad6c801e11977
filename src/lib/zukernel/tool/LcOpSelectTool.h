// LcOpSelectTool: turns clicks and rubber-band boxes in a viewer into
// changes of the current selection. Its static operations are the picking
// rules of the whole system: which item a picked fragment stands for (the
// selection behaviour), how Shift and Control change the selection, and how
// a box selects fully contained or merely touched items. The host's context
// menu and tooltip use them too (DoSelect with keep, GetSelPath).
//
// The operations work on the review kernel: its main viewer picks, its
// selection element is changed under a lock, and its files name the models.
#pragma once

#include "options/LcOpSelectProps.h"
#include "tool/LcOpInputHandler.h"

class LcLBox2f;
class LcOaFragment;
class LcOaFragPath;
class LcOaPathLink;
class LcOpKernelTool;
class LcOpState;

class LcOpSelectTool : public LcOpInputHandler
{
public:
    using BehaviourType = LcOpSelectProps::BehaviourType;

    // Joins the kernel's tool input handlers; the destructor leaves them.
    explicit LcOpSelectTool(LcOpKernelTool *kernel);
    ~LcOpSelectTool() override;
    LcOpSelectTool(const LcOpSelectTool &) = delete;
    LcOpSelectTool &operator=(const LcOpSelectTool &) = delete;

    LcOpKernelTool *GetKernel() const { return m_kernel; }

    // Button 1 only. With the select tool a press is taken and a release
    // selects at the point; with the box tool the press remembers the
    // corner and the release selects the box between them.
    int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                  double time) override;
    int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                double time) override;

    // The link the behaviour selects for a picked geometry path; null when
    // the path belongs to no file. eNO_SELECTION_CHANGE counts as
    // eLAST_COMPOSITE, values outside the behaviours give the whole path.
    static const LcOaPathLink *GetSelPath(LcOpState *state, const LcOaFragPath *path,
                                          BehaviourType behaviour);
    static const LcOaPathLink *GetSelPath(LcOpState *state, LcOaFragment *fragment, BehaviourType behaviour);

    // Picks at window pixel (x, y) within radius and changes the selection:
    // Shift (bit 0) drills down from the first selected path, Control (bit
    // 2) toggles, neither replaces. With keep, an item already selected
    // leaves the selection and a new one is selected without an undo step;
    // a miss then changes nothing. 1 when the selection was handled, 0 when
    // nothing was done.
    static int DoSelect(LcOpState *state, int x, int y, int radius, int keep, unsigned int modifiers,
                        BehaviourType behaviour);
    // Selects what the box (window fractions, origin bottom left) holds:
    // items wholly inside it, or with Shift every item it touches; Control
    // adds them to the selection, else they replace it.
    static int DoSelectBox(LcOpState *state, const LcLBox2f &box, unsigned int modifiers,
                           BehaviourType behaviour);

    // Counted component "LcOpSelectTool": the input handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOpKernelTool *m_kernel;
    int m_box_start_x = 0;
    int m_box_start_y = 0;
};
