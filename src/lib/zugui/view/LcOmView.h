#pragma once
// LcOmView: the desktop's review view, the widget in the frame's client
// area that shows the document's model.
//
// It owns one viewer (LcOmViewViewer), which draws with OpenGL into the
// view's render window, and one navigation command target (LcOmCmdTarget)
// that executes the navigation, display and animation commands for this
// view. The render window fills the client area (mode 0), or is a centred
// rectangle of a fixed size (mode 1) or the largest centred rectangle of a
// fixed aspect ratio (mode 2); around a rectangle the client area shows in
// the grey of disabled text with a black outline at the rectangle's edge.
// The view also carries the statistics and speed commands that switch the
// viewer's measurements, plots and culling, and answers the frame's timing
// panes.
//
// Host order: construct with the document as a child of the frame (or any
// widget), OnCreate (0, or -1 when there is no document or the viewer
// cannot be made), OnInitialUpdate, then route commands to OnCmdMsg and
// OnUpdateCmdUI; OnDestroy (or the destructor) ends it. The first view's
// viewer becomes the document kernel's viewer.

#include <QRect>
#include <QWidget>

#include "cmd/LcOmCmdRouter.h"
#include "view/LcOmCmdTarget.h"

class LcNvNavDriver;
class LcOcRenderTravCullData;
class LcOcTraversable;
class LcOmDIBViewer;
class LcOmDoc;
class LcOmPrintInfo;
class LcOmRenderWnd;
class LcOmViewFrame;
class LcOmViewViewer;
class LcOmUpdateRegion;
class LcUComponent;
class QPainter;
class QPrinter;

class LcOmView : public QWidget, public LcOmCmdHandler
{
public:
    enum RenderWndMode
    {
        eRENDER_FILL = 0,        // the whole client area
        eRENDER_FIXED_SIZE = 1,  // centred, exactly the render width and height
        eRENDER_FIXED_ASPECT = 2 // centred, the largest with their ratio
    };
    // The view's own commands; every other command goes on to the target.
    enum Command : unsigned
    {
        eID_STATS_MEM_ALLOC_GRAPH = 43474,
        eID_STATS_MEM_USAGE_GRAPH = 43476,
        eID_STATS_RATE_GRAPH = 43087,
        eID_STATS_TIME_GRAPH = 43086,
        eID_STATS_MEM_ALLOC_CALC = 43473,
        eID_STATS_MEM_USAGE_CALC = 43475,
        eID_STATS_TIME_AVG = 43088,
        eID_STATS_FRAME_AVG = 43094,
        eID_STATS_RATE_AVG = 43092,
        eID_SPEED_RATE_AUTO = 43097,
        eID_SPEED_RATE_OFF = 43095,
        eID_SPEED_RATE_ON = 43096,
        eID_SPEED_AREA_CULL = 43098,
        eID_OM_VIEW_FOCUS = 43113,
        eID_OM_FOCUS = 43116,
        eID_OM_VIEW_ALL = 43000,
        eID_RENDER_WND_OPTS = 43567,
        // Status panes the view answers.
        eID_PANE_FPS = 43089,
        eID_PANE_TIME = 43090,
        eID_PANE_RATE = 43091
    };
    // The viewer's calc-stats bits.
    enum CalcStats : unsigned
    {
        eCALC_FRAME_RATE = 1,
        eCALC_FRAME_TIME = 2,
        eCALC_TRI_RATE = 4,
        eCALC_MEM_ALLOC = 8,
        eCALC_MEM_USAGE = 16
    };
    // Redraw bits the statistics and speed commands ask for.
    static constexpr unsigned kStatsRedrawBits = 2;
    // The focus callback scales the priority of what lies in the middle of
    // the screen by this (smaller is drawn earlier).
    static constexpr double kFocusPriorityScale = 0.0001;
    // The render size a view starts with.
    static constexpr int kDefaultRenderSize = 500;

    typedef int (*PaintCB)(LcOmViewViewer *viewer, void *data);

    // Component "LcOmView": starts the viewer and the command target.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    explicit LcOmView(LcOmDoc *document, QWidget *parent = nullptr);
    ~LcOmView() override;

    LcOmDoc *GetDocument() const { return m_document; }
    // The frame the view lies in, when its top-level window is one; else
    // null.
    LcOmViewFrame *GetFrame() const;

    LcOmViewViewer *GetViewer() const { return m_viewer; }
    LcOmViewViewer *EditViewer() { return m_viewer; }
    const LcOmCmdTarget &GetNavTarget() const { return m_nav_target; }
    LcOmCmdTarget &EditNavTarget() { return m_nav_target; }
    LcOmRenderWnd *GetRenderWnd() const;

    int IsRenderMsg() const { return m_render_msg; }
    void SetRenderMsg(int on) { m_render_msg = on ? 1 : 0; }

    // Creation: the viewer and its render window, the target's navigation
    // window, state and owner, the viewer's window, the navigator's default
    // viewer record from the state's global properties, the navigation
    // window's size, and the viewer attached to the kernel. 0, or -1.
    int OnCreate();
    // Sizes the navigation window and starts the animation helper on the
    // document.
    void OnInitialUpdate();
    // Ends the viewer and deletes it; safe to call twice.
    void OnDestroy();
    // A new viewer for this view; a derived view may supply another.
    virtual LcOmViewViewer *CreateViewer();

    // The render window's placement. Setting any of them places the window
    // again.
    int GetRenderWndMode() const { return m_render_wnd_mode; }
    int GetRenderWndWidth() const { return m_render_wnd_width; }
    int GetRenderWndHeight() const { return m_render_wnd_height; }
    void SetRenderWndMode(int mode, int width, int height);
    // Where the render window lies, in client coordinates.
    const QRect &GetRenderRect() const { return m_render_rect; }
    void ResizeRenderWnd();

    void SetPaintCB(PaintCB callback, void *data)
    {
        m_paint_cb = callback;
        m_paint_cb_data = data;
    }
    void RequestRedraw(unsigned bits);
    void RequestDelayedRedraw(unsigned bits);

    // The idle cycle: the host calls it once per idle pass, so a view
    // knows whether it has painted in the current cycle.
    static void OnIdle() { ++s_idle_id; }
    static unsigned GetIdleId() { return s_idle_id; }

    // LcOmCmdHandler: the view's own commands, then the command target's.
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *ui) override;

    // Messages of the render window, offered before the window hands them
    // on; nothing here.
    enum RenderMessage
    {
        eRM_PAINT,
        eRM_SET_FOCUS,
        eRM_KEY_DOWN,
        eRM_KEY_UP,
        eRM_TIMER,
        eRM_MOUSE_MOVE,
        eRM_LBUTTON_DOWN,
        eRM_LBUTTON_UP,
        eRM_MBUTTON_DOWN,
        eRM_MBUTTON_UP,
        eRM_RBUTTON_DOWN,
        eRM_RBUTTON_UP,
        eRM_MOUSE_WHEEL
    };
    virtual void RenderMsg(RenderMessage message, unsigned flags, int x, int y);

    // The render window's paint: only validated while the paint callback
    // answers non-zero; else the paint check and the draw.
    void RenderPaint(const LcOmUpdateRegion &region);
    // The draw: the root partition updated when it needs it and given to
    // the viewer, then the viewer's paint.
    void OnDraw();
    // The render window's left button: the viewer's, then, with the select
    // box tool or the zoom-box drive, a rubber band tracked to its end and
    // the viewer's button-up there.
    void RenderLButtonDown(unsigned flags, int x, int y);
    // The render window's timers: the command target's, then the viewer's.
    void RenderTimer(unsigned id);

    // The focus callback of the dynamic priority.
    static int FocusCB(const LcOcTraversable *node, LcOcRenderTravCullData *data, void *user);

    // Printing, print preview and the render window options
    // (LcOmViewPrint.cpp). The page is a picture of the on-screen viewer's
    // view drawn by an off-screen viewer (the print viewer), which lives
    // from the start of a job or a preview to the end of the job.
    enum PrintCommand : unsigned
    {
        eID_FILE_PRINT = 57607,
        eID_FILE_PRINT_DIRECT = 57608,
        eID_FILE_PRINT_PREVIEW = 57609
    };
    // The message for a printer that cannot scale pictures.
    static constexpr unsigned kIdsCannotStretch = 13015;
    // The longest side of the printed picture: the page is scaled down to
    // it before the view is fitted in, which keeps the off-screen image
    // within what it can be.
    static constexpr int kMaxPrintSide = 2048;
    // The page scaled down so that its longer side is at most
    // kMaxPrintSide, the ratio kept.
    static QSize ScalePage(QSize page);
    // (w, h) fitted into page, centred on the spare axis; empty when
    // either size is not positive.
    static QRect FitInto(QSize size, QSize page);
    // A new off-screen viewer of 100 × 100 pixels on the document with the
    // navigation driver; a derived view may supply another.
    virtual LcOmDIBViewer *CreatePrintViewer(LcNvNavDriver *driver);
    LcOmDIBViewer *GetPrintViewer() const { return m_print_viewer; }
    int IsPrinted() const { return m_printed; }
    // One page, then the print dialog unless the job is a preview or
    // direct; 1 to go on printing.
    int OnPreparePrinting(LcOmPrintInfo *info);
    void OnBeginPrinting(QPainter *dc, LcOmPrintInfo *info);
    void OnPrint(QPainter *dc, LcOmPrintInfo *info);
    void OnEndPrinting(QPainter *dc, LcOmPrintInfo *info);
    // A whole job on printer: prepare (with the dialog unless direct),
    // begin, the page, end. 1 when a page was printed; a job stopped as it
    // begins never opens the printer (so no file is made), and a printer
    // that cannot be opened is named in a message.
    int RunPrintJob(QPrinter *printer, int direct);
    // The preview dialog over a fresh print viewer, the frame's preview
    // flag set while it runs.
    void OnFilePrintPreview();
    void OnEndPrintPreview();
    // The render window options dialog; OK places the render window anew.
    void OnRenderWndOpts();
    // The print dialog is replaced by script until reset with an empty
    // function: it gets the printer to set up and answers 1 to print.
    using PrintDialogScript = int (*)(QPrinter *printer, void *data);
    static void SetPrintDialogScript(PrintDialogScript script, void *data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void OnViewAll();
    // The print commands; 1 when id is one of them.
    int OnPrintCmdMsg(unsigned id);
    int OnUpdatePrintCmdUI(LcOmCmdUI *ui);
    // A print viewer on the document showing the on-screen viewer's view;
    // null without a viewer.
    LcOmDIBViewer *MakePrintViewer();
    void DeletePrintViewer();
    // Tells the user why the job stops, and stops it.
    void StopPrinting(LcOmPrintInfo *info, const QString &reason);
    // The size of the client area given to the viewer.
    void SizeNavWnd();

    int m_render_msg = 0;
    LcOmViewViewer *m_viewer = nullptr;
    LcOmCmdTarget m_nav_target;
    unsigned m_idle_id = 0;
    PaintCB m_paint_cb = nullptr;
    void *m_paint_cb_data = nullptr;
    QRect m_render_rect;
    int m_render_wnd_width = kDefaultRenderSize;
    int m_render_wnd_height = kDefaultRenderSize;
    int m_render_wnd_mode = eRENDER_FILL;
    LcOmDoc *m_document;
    int m_created = 0;
    LcOmDIBViewer *m_print_viewer = nullptr;
    int m_printed = 0;

    static unsigned s_idle_id;
};
