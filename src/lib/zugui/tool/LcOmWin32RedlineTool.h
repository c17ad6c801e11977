#pragma once
// LcOmWin32RedlineTool: the desktop form of the redline tool. While the
// kernel's current tool is a redline mode (200 pen, 201 line, 202 ellipse,
// 203 cloud, 204 line string, 205 tag, 206 text, 207 erase) it turns mouse
// input in a viewer into redlines in the camera space of the view, stores
// them in the review state's redline element and draws them over the view
// while the viewer's camera is the element's.
//
// Switched off (SetEnabled(0), as while the redline bar is hidden) the tool
// neither draws the redlines nor takes new ones; a pen stroke in progress
// still ends with its release.
//
// Redlines that no saved view records are never dropped silently: when the
// camera leaves their view they are kept in a new saved view of the view
// they were drawn in, named like a tag's view.

#include <cstdint>
#include <vector>

#include "box/LcLBox3f.h"
#include "kernel/LcOmWin32Handler.h"
#include "viewpoint/LcNvViewPoint.h"
#include "text/LcOmGLTextPair.h"
#include "tool/LcOpRedlineTool.h"
#include "vector/LcLPos3f.h"
#include "watcher/LcOpStateWatcher.h"

class LcOmWin32Kernel;
class LcOpRedlineTag;
class LcOpCommentList;
class LcOaClipPlaneSet;
class LcOpSavedView;
class LcOmWindow;
class QMenu;
class QWidget;

class LcOmWin32RedlineTool : public LcOpRedlineTool, public LcOmWin32Handler, public LcOpStateWatcher
{
public:
    explicit LcOmWin32RedlineTool(LcOmWin32Kernel *kernel);
    ~LcOmWin32RedlineTool() override;

    // Component "LcOmWin32RedlineTool": starts LcOpRedlineTool.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // The menu commands of the tool and the command a new tag sends the
    // host's main window so that it adds the tag's comment.
    static constexpr int kCommandAddComment = 43245;
    static constexpr int kCommandEditText = 43269;
    static constexpr int kCommandDelete = 43270;
    // The shipped name of a tag's saved view; the id is its one argument.
    static const unsigned short *TagViewFormat();

    void InitialiseState();
    int GetEnabled() const { return m_enabled; }
    void SetEnabled(int enabled);
    // The host's main window, the owner of the windows the tool opens; none
    // in this class.
    virtual QWidget *GetWin32MainWnd() { return nullptr; }
    // Hands a command to the host's main window and returns once the host
    // handled it (kCommandAddComment: the host adds the new tag's comment).
    // Nothing without a main window; a host form overrides it.
    virtual void SendMainWndCommand(int command);

    int MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                  double time) override;
    int MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                double time) override;
    int KeyDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short key, double time) override;
    Cursor GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers) override;
    LcLBox2f DrawTextA(const unsigned short *text, LcOpRedline::Type type, LcLPos3f colour,
                       LcLPos2f position) override;

    void OpenGLDraw(LcOpKernelViewer *viewer) override;

    int OnRButtonDown(LcOpKernelViewer *viewer, unsigned flags, int x, int y) override;
    int OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y) override;
    int PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event) override;

    // The context menu of a hovered redline: delete for a tag; edit, a
    // separator and delete for a text; none for any other kind. The entries
    // are grayed in ActiveX mode. The caller owns the menu.
    QMenu *MakeContextMenu(const LcOpRedline *redline) const;
    // Runs a menu command on the hovered redline; 1 when it was the tool's.
    int OnCommand(LcOpKernelViewer *viewer, int command);

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

    // Removes the redlines from the element, with the comments of the tags
    // among them, as one kernel edit.
    void DeleteRedlines(LcOpKernelViewer *viewer, const std::vector<LcOpRedline *> &list, int redraw);
    // Takes the tool's colour and thickness, draws it and appends it to the
    // redline element (the element takes it).
    void AddRedline(LcOpKernelViewer *viewer, LcOpRedline *redline);
    void DrawRedline(LcOpKernelViewer *viewer, const LcOpRedline *redline);
    // Closes the cloud in progress over the clicked points and stores it.
    void AddPartialRedline(LcOpKernelViewer *viewer);
    void OpenGLDrawText(const LcOpRedline *redline, LcOpKernelViewer *viewer);

    int GetCommentIndex(const LcOpRedlineTag *tag) const;
    static int GetCommentIndex(const LcOpCommentList &comments, const LcOpRedlineTag *tag);
    void MakeCurrentComment(int index);
    void FindCommentMakeCurrent(const LcOpRedlineTag *tag) { MakeCurrentComment(GetCommentIndex(tag)); }

    // The first redline whose label lies under the client point (origin top
    // left); none without a current saved view or redlines.
    LcOpRedline *FindRedlineAt(LcOpKernelViewer *viewer, int x, int y);
    // Deletes the redlines inside the camera-space rectangle; 1 when any.
    int EraseRedlinesInRect(LcOpKernelViewer *viewer, const LcLPos2f &a, const LcLPos2f &b);

    LcOpKernelViewer *GetCurrentViewer() const { return m_current_viewer; }
    double GetCurrentDepthNear() const { return m_current_depth; }
    const LcOpRedline *GetHovered() const { return m_hovered; }
    const LcOpRedline *GetCloudInProgress() const { return m_cloud; }
    const std::vector<LcLPos2f> &GetPoints() const { return m_points; }

private:
    int CheckMode(LcOpKernelViewer *viewer);
    void DropCloud();
    int AddRedlinePoint(LcOpKernelViewer *viewer, int x, int y);
    // A saved view of the view (with the clip planes) named from the
    // tag-view text and the id, added as the root folder's last child;
    // null when it could not be added.
    const LcOpSavedView *AddTagView(const LcNvViewPoint &view, const LcOaClipPlaneSet *clip,
                                    std::uint64_t id);
    void EndOwnEdit();
    void ReselectRedlinesView();
    void ApplyStyle(LcOpRedline *redline) const;
    void Redraw(int skip);
    const class LcOpRedlineElement *GetElement() const;
    double PixelTolerance(LcOpKernelViewer *viewer, int x, int y);
    int TagClick(LcOpKernelViewer *viewer, int x, int y);
    void TextClick(LcOpKernelViewer *viewer);
    int TrackRect(LcOpKernelViewer *viewer, int x, int y);

    LcOmWin32Kernel *m_win32_kernel;
    LcOpRedline *m_cloud = nullptr;
    std::vector<LcLPos2f> m_points;
    int m_dragging = 0;
    int m_edit_open = 0;
    int m_mode = -1;
    LcOmGLTextPair m_font;
    LcOpKernelViewer *m_current_viewer = nullptr;
    double m_current_depth = -1.0;
    LcOpRedline *m_hovered = nullptr;
    int m_tag_pick = 0;
    LcLPos3f m_tag_point = LcLPos3f(0.0, 0.0, 0.0);
    LcLBox3f m_tag_box;
    int m_enabled = 1;
    // The view the redlines the tool started were drawn in, kept for the
    // saved view that keeps them when no saved view records them.
    LcNvViewPoint m_drawn_view;
    int m_has_drawn_view = 0;
    // An undo or redo changed what the tool watches; looked at once the
    // replay's edit ends.
    int m_reselect = 0;
};
