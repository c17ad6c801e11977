#pragma once
// LcOmWin32HyperlinkTool: the desktop form of the hyperlink tool. It shows a
// label over the view for every hyperlink stored on the model's items and
// for every tag that the comment plug-ins report; a label is the link's name
// in a box or an icon chosen by the link target's pattern. The pointer over
// a label shows the target in the status bar and a tooltip; a left click
// opens the target (LcOmLinkTarget decides what may be opened) or makes a
// tag's comment current; a right click offers a menu.
//
// The links are gathered once after each change of the review (lazily, at
// the next draw); every frame re-projects them, culls them by distance,
// sorts them nearest first and draws at most "max_icons" of them, the
// nearest on top. With anti-collision on, a label that would overlap a
// nearer one is left out. Everything runs on the user-interface thread.

#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "box/LcLBox3f.h"
#include "kernel/LcOmWin32Handler.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOm2dGLLabel.h"
#include "text/LcOmGLTextPair.h"
#include "tool/LcOpHyperlinkTool.h"
#include "vector/LcLPos3f.h"

class LcOaName;
class LcOaPathLink;
class LcOaTempPath;
class LcOm2dGLWndContext;
class LcOmImageList;
class LcOmTexture2d;
class LcOmWin32Kernel;
class LcOpCommentIt;
class LcOpCommentPlugin;
class LcOpHyperlinkProps;
class LcOpLock;
class LcOpPropertyNode;
class LcOpState;
class QMenu;
class ZuglText;

class LcOmWin32Hyperlink
{
public:
    enum Kind
    {
        eHYPERLINK = 0,
        eCOMMENT_TAG = 1
    };

    LcOmWin32Hyperlink() = default;
    ~LcOmWin32Hyperlink();
    LcOmWin32Hyperlink(const LcOmWin32Hyperlink &) = delete;
    LcOmWin32Hyperlink &operator=(const LcOmWin32Hyperlink &) = delete;

    // The label's rectangle in client pixels.
    QRect GetRect() const;

    int m_show_text = 0;
    int m_on_screen = 0;
    LcOm2dGLLabel m_label;
    const LcOmTexture2d *m_icon = nullptr;
    LcLPos3f m_anchor{0.0, 0.0, 0.0};
    LcUWideStringBuffer m_name;
    LcUWideStringBuffer m_target;
    int m_kind = eHYPERLINK;
    // A tag's iterator, standing on the tag (owned).
    LcOpCommentIt *m_comment_it = nullptr;
    // The item that carries a hyperlink (not owned).
    const LcOaPathLink *m_item = nullptr;
    LcLBox3f m_box;
    // Further attachment points of the same link.
    std::vector<LcLPos3f> m_extra_anchors;
};

class LcOmWin32HyperlinkTool : public LcOpHyperlinkTool, public LcOmWin32Handler
{
public:
    // The font and resource-table name of the tool.
    static constexpr const char *kTableName = "zugui_hyperlinktool";
    static constexpr const char *kURLAttribute = "LcOaExURLAttribute";
    // Resource numbers: the icon strip and its mask, the menus, the texts.
    static constexpr unsigned kIconStrip = 13116;
    static constexpr unsigned kIconMask = 13117;
    static constexpr int kIconSize = 16;
    static constexpr unsigned kLinkMenu = 13123;
    static constexpr unsigned kCommentMenu = 13124;
    static constexpr unsigned kDummyHyperlinkString = 43263;
    static constexpr unsigned kFailedShellString = 59404;
    enum Command
    {
        eCMD_COMMENT_MAKE_CURRENT = 43260,
        eCMD_HYPERLINK_EXECUTE = 43261,
        eCMD_HYPERLINK_EDIT = 43262,
        eCMD_HYPERLINK_EDIT2 = 43285
    };

    explicit LcOmWin32HyperlinkTool(LcOmWin32Kernel *kernel);
    ~LcOmWin32HyperlinkTool() override;
    LcOmWin32HyperlinkTool(const LcOmWin32HyperlinkTool &) = delete;
    LcOmWin32HyperlinkTool &operator=(const LcOmWin32HyperlinkTool &) = delete;

    // Component "LcOmWin32HyperlinkTool": starts LcOpHyperlinkTool,
    // LcOmCommentPlugin and LcOmWin32BasicString.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    void Activate(LcOpState *state);
    void Deactivate();

    // LcOpRenderHandler.
    void OpenGLDraw(LcOpKernelViewer *viewer) override;

    // LcOpInputHandler (viewer coordinates, origin bottom left).
    int MouseMove(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y, double time) override;
    int MouseDown(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                  double time) override;
    int MouseUp(LcOpKernelViewer *viewer, unsigned int modifiers, unsigned short button, int x, int y,
                double time) override;
    Cursor GetCursor(LcOpKernelViewer *viewer, unsigned int modifiers) override;

    // LcOmWin32Handler.
    int OnRButtonDown(LcOpKernelViewer *viewer, unsigned flags, int x, int y) override;
    int OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y) override;
    int PreTranslateMessage(LcOpKernelViewer *viewer, QEvent *event) override;

    // The link whose label holds the client point; from_back searches the
    // hit list from its end.
    LcOmWin32Hyperlink *HitTest(LcOpKernelViewer *viewer, const QPoint &point, int from_back);

    // Opens a link's text (see LcOmLinkTarget); 1 when xdg-open was
    // started. A refused or failed target beeps and shows the error box.
    static int Shell_Execute(const unsigned short *text, LcOpState *state, const LcOaPathLink *item);
    // The folder (UTF-8) of the model file that holds item; empty when none.
    static std::string ModelFolder(LcOpState *state, const LcOaPathLink *item);

    // Whether a category's links show; show_text 1 draws them as text.
    int IsLinkVisible(const LcOaName *category, int &show_text) const;
    virtual void EditInState(LcOpState *state, const LcOaPathLink *item);

    // Rebuilds the links when they are invalid (and hyperlinks enabled).
    void RecalculateData();
    // Projects, culls and sorts the links for one frame.
    void ReorderData(const LcOm2dGLWndContext &context, ZuglText *font);
    // Chooses the links to draw from the sorted list.
    void ChooseDrawn(const LcOpHyperlinkProps &props);
    void DoOpenGLDraw1(LcOpKernelViewer *viewer, ZuglText *font);
    // One frame's links in the context: rebuild when invalid, reorder,
    // choose and draw (the nearest on top).
    void DrawFrame(LcOm2dGLWndContext &context, ZuglText *font);
    void DoOpenGLDraw2(LcOpKernelViewer *viewer);

    // The icon of a target by the patterns of the resource table.
    const LcOmTexture2d *FindHyperlinkImage(const unsigned short *target) const;
    // Case-sensitive match of target against a pattern with "*" wildcards.
    static int MatchPattern(const std::u16string &pattern, const std::u16string &target);

    // Runs a menu command on the context link; 1 when it was one of ours.
    int OnCommand(int id);
    // The menu of a link (null for a kind without one); the caller deletes it.
    QMenu *MakeContextMenu(const LcOmWin32Hyperlink *link) const;

    const std::vector<std::unique_ptr<LcOmWin32Hyperlink>> &GetLinks() const { return m_links; }
    // Takes a link into the list (for hosts that add links of their own).
    void AddLink(std::unique_ptr<LcOmWin32Hyperlink> link) { m_links.push_back(std::move(link)); }
    const std::vector<LcOmWin32Hyperlink *> &GetDrawn() const { return m_drawn; }
    const std::vector<std::unique_ptr<LcOmTexture2d>> &GetImages() const { return m_images; }
    const std::vector<std::unique_ptr<LcOmTexture2d>> &GetCommentImages() const { return m_comment_images; }
    LcOmWin32Hyperlink *GetContextLink() const { return m_context_link; }
    int IsOverLink() const { return m_over_link; }
    // Waiting for a rebuild or inside an edit.
    int IsBusy() const { return IsDataInvalid() || GetEditDepth() > 0; }

    // The hyperlink properties in force.
    const LcOpHyperlinkProps &GetLinkProps() const;

private:
    void LoadHyperlinkImages();
    void DoCommentNotifyLock();
    void DoCommentNotifyUnlock();
    void FindAllHyperlinks();
    void FindHyperlinks(LcOpPropertyNode *node, const LcOaPathLink *link, LcOaTempPath *path);
    void FindAllComments();
    void DeleteLinks();
    // Client point of a viewer point.
    static QPoint ToClient(LcOpKernelViewer *viewer, int x, int y);
    void SetStatus(LcOpKernelViewer *viewer, const unsigned short *text);

    std::vector<std::unique_ptr<LcOmTexture2d>> m_images;
    std::vector<std::unique_ptr<LcOmWin32Hyperlink>> m_links;
    std::vector<LcOmWin32Hyperlink *> m_drawn;
    std::vector<std::unique_ptr<LcOmTexture2d>> m_comment_images;
    LcOmWin32Hyperlink *m_context_link = nullptr;
    std::vector<LcOpLock *> m_comment_locks;
    std::vector<LcOpCommentPlugin *> m_locked_plugins;
    LcOmGLTextPair m_font;
    int m_over_link = 0;
    LcOmWin32Kernel *m_win32_kernel;
};
