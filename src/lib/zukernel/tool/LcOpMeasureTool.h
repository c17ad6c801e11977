// LcOpMeasureTool: the kernel part of the measure tool. While one of the
// measuring tools is current, the user clicks points on the model and the
// tool reads from them a distance, a chain length, paired lengths, an angle
// or an area. It snaps the pointer to the vertex or edge under it (moving
// the system pointer onto the snapped point and remembering how far it
// stands from where the user really is), draws the clicked anchors and the
// lines between them over the picture, publishes every change through its
// own state event "LcOpMeasureTool", and can move or turn the selected
// items by what was measured.
//
// The host supplies the two pointer operations (SetCursorPos and
// GetCursorPos); everything else is here. The look and the snapping come
// from the measure options of the global properties. The tool joins the
// kernel's tool input handlers and render handlers for its lifetime and
// watches the kernel: a change of the loaded model, or a switch to a tool
// other than the one the anchors were placed with, starts a new
// measurement. Everything runs on the user-interface thread.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "state/LcOpStateEvent.h"
#include "tool/LcOpInputHandler.h"
#include "tool/LcOpKernelTool.h"
#include "tool/LcOpRenderHandler.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLVec3f.h"
#include "watcher/LcOpStateWatcher.h"

class LcOpKernelEx;
class LcOpMeasureProps;
class LcUComponent;

class LcOpMeasureTool : public LcOpInputHandler, public LcOpRenderHandler, public LcOpStateWatcher
{
public:
    enum ValueType
    {
        eVALUE_NONE = 0,
        eVALUE_DISTANCE = 1,
        eVALUE_ANGLE = 2,
        eVALUE_AREA = 3
    };
    // Which results are valid.
    enum ValidBits : unsigned
    {
        eVALID_FIRST_POS = 0x1,
        eVALID_END_POS = 0x2,
        eVALID_VALUE = 0x4,
        eVALID_DIFF = 0x8
    };
    static constexpr const char *kEventName = "LcOpMeasureTool";
    // The kernel part a change of the loaded model posts.
    static constexpr unsigned kModelChangedPart = LcOpKernelTool::kModelChangedPart;
    // A snap tolerance (pixels) at or below this never moves the pointer.
    static constexpr double kNoSnapTolerance = 1.0;
    // Half the span of a drawn anchor cross, in pixels.
    static constexpr int kCrossHalfSize = 5;

    // Joins kernel's tool input and render handlers and watches it.
    explicit LcOpMeasureTool(LcOpKernelTool *kernel);
    ~LcOpMeasureTool() override;
    LcOpMeasureTool(const LcOpMeasureTool &) = delete;
    LcOpMeasureTool &operator=(const LcOpMeasureTool &) = delete;

    // Counted component "LcOpMeasureTool": the transform element class and
    // the input and render handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    static const LcOpElementClass *GetTransformElementClass();

    LcOpKernelTool *GetKernel() const { return m_kernel; }
    const LcOpStateEvent *GetEvent() const { return &m_event; }
    // The kernel's tool is one of the measuring tools.
    int IsActive() const;
    // Starts a new measurement: no anchors, no tracked pointer, nothing
    // applied to the selection; redraw asks every viewer to redraw the
    // overlay. Watchers of the event are told.
    void Reset(int redraw);

    const LcUOwnPtrVector<LcLPos3f> &GetAnchorList() const { return m_anchors; }
    // The tool the anchors were placed with; -1 after a reset.
    int GetAnchorTool() const { return m_anchor_tool; }
    // The kind of value the anchors' tool (or, without anchors, the
    // current tool) measures.
    ValueType GetToolValueType() const;

    // Each copies its result and answers its valid bit (0 when invalid).
    unsigned GetCalcFirstPos(LcLPos3f &pos) const;
    unsigned GetCalcEndPos(LcLPos3f &pos) const;
    unsigned GetCalcDiff(LcLVec3f &diff) const;
    unsigned GetCalcValue(ValueType &type, double &value) const;
    unsigned GetCalcValid() const { return m_valid; }

    // Recomputes the results from the anchors.
    void DoCalculate();
    // Moves the selected items by the next measured segment not yet applied
    // (the count of applied segments rises with it), or turns them by the
    // measured angle about the angle's vertex; one edit, one undo step.
    // Items below the top of their model are moved by transform overrides,
    // whole models by their placement. Nothing without a selection, or for
    // an angle whose arms lie on one line (no axis to turn about).
    void DoSelectionTransform(LcOpKernelEx *kernel);

    // The pointer as the tool tracks it, for the host and the tests.
    int IsPointerTracked() const { return m_pointer_tracked; }
    int GetPointerX() const { return m_pointer_x; }
    int GetPointerY() const { return m_pointer_y; }
    int GetOffsetX() const { return m_offset_x; }
    int GetOffsetY() const { return m_offset_y; }
    int IsOnEdge() const { return m_on_edge; }
    int IsOnVertex() const { return m_on_vertex; }

    // LcOpInputHandler.
    int MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                  double time) override;
    int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                double time) override;
    Cursor GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers) override;
    // The host moves the system pointer to window pixel (x, y), origin
    // bottom left; nonzero on success.
    virtual int SetCursorPos(LcOpKernelViewer *viewer, int x, int y) = 0;
    // The host reads the system pointer in window pixels, origin bottom
    // left; nonzero on success.
    virtual int GetCursorPos(LcOpKernelViewer *viewer, int *x, int *y) = 0;

    // LcOpRenderHandler: the anchors and the lines between them.
    int HasOverlayDraw(LcOpKernelViewer *viewer) override;
    void OpenGLOverlayDraw(LcOpKernelViewer *viewer) override;

    // LcOpStateWatcher.
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;

private:
    class Event : public LcOpStateEvent
    {
    public:
        Event() : LcOpStateEvent(kEventName) {}
    };

    // The measure options in force (the defaults without global properties).
    const LcOpMeasureProps &GetProps() const;
    // Picks under window pixel (x, y) with the snap options; 1 with a point.
    int PickPoint(LcOpKernelViewer *viewer, int x, int y, LcLPos3f *point) const;
    // Picks at the tracked pointer (the click when none is tracked) and
    // appends the point found.
    void AddAnchorPoint(LcOpKernelViewer *viewer, int x, int y);
    // Takes the write lock on the event, recomputes, and releases it so
    // that the event's watchers are told.
    void NotifyChange();
    void RedrawViewer(LcOpKernelViewer *viewer, unsigned bits);
    // Moves the system pointer back to the true position and forgets the
    // offset.
    void RestorePointer(LcOpKernelViewer *viewer);
    void DeleteAnchors();
    // The transform element's count (0 without the element), and setting it
    // under a lock on its class; a count already at the value is left.
    int GetAppliedCount() const;
    void SetAppliedCount(int count);
    // Under a lock on the element's class, made when absent.
    void AdvanceAppliedCount();
    void DrawAnchor(const LcLPos3f &anchor, const double (&matrix)[4][4], const double (&inverse)[4][4],
                    const LcLVec3f &translation, int width, int height, int style) const;

    Event m_event;
    LcOpKernelTool *m_kernel;
    LcUOwnPtrVector<LcLPos3f> m_anchors;
    int m_anchor_tool = -1;
    int m_pointer_tracked = 0;
    int m_pointer_x = 0;
    int m_pointer_y = 0;
    int m_offset_x = 0;
    int m_offset_y = 0;
    int m_on_edge = 0;
    int m_on_vertex = 0;
    LcLPos3f m_first_pos = LcLPos3f(0, 0, 0);
    LcLPos3f m_end_pos = LcLPos3f(0, 0, 0);
    LcLVec3f m_diff = LcLVec3f(0, 0, 0);
    ValueType m_value_type = eVALUE_NONE;
    double m_value = 0.0;
    unsigned m_valid = 0;
};
