/*
 * Joins the document and the review kernel in one object, answering the kernel's calls with
 * desktop behaviour: Qt wait cursors, tools tied to the main window and a modified flag kept by
 * the document side. The constructor creates the tools, and the destructor removes them before the
 * kernel's contents. Closing runs through DeleteContents, then cuts the file URL's status
 * callback, then hands over to LcOmDocument. Comment icon lists are owned here and lent out by
 * name.
 */
#include "doc/LcOmDoc.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include "app/LcOmApp.h"
#include "app/LcOmMessageBox.h"
#include "cmd/LcOmCmdRouter.h"
#include "doc/LcOmDocHyperlinkTool.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "selection/LcOpSelection.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmImageList.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "view/LcOmViewFrame.h"

namespace
{

// The document's redline tool: its windows are owned by the application's
// main window.
class LcOmDocRedlineTool : public LcOmWin32RedlineTool
{
public:
    explicit LcOmDocRedlineTool(LcOmWin32Kernel *kernel) : LcOmWin32RedlineTool(kernel) {}

    QWidget *GetWin32MainWnd() override { return LcOmApp::GetMainWnd(); }
    // The main window routes the command as its menus do: for a new tag's
    // comment, the comments board asks for the text and adds the comment.
    void SendMainWndCommand(int command) override
    {
        // The cast gives null when there is no main window or it is of another type; the command
        // is then dropped.
        auto *frame = dynamic_cast<LcOmViewFrame *>(LcOmApp::GetMainWnd());
        if (LcOmCmdRouter *router = frame ? frame->GetCmdRouter() : nullptr)
            router->Route(unsigned(command));
    }
};

} // namespace

// Virtual calls made from this body reach the overrides of LcOmDoc, which they would not do from a
// base class constructor.
LcOmDoc::LcOmDoc() : LcOmWin32KernelEx(nullptr)
{
    CreateTools();
}

// The tools were given a pointer to this document, so they go first, while the contents still
// exist.
LcOmDoc::~LcOmDoc()
{
    DestroyTools();
    DeleteKernelContents();
    m_comment_image_lists.clear();
}

// Without a QApplication, as in a program with no GUI, this does nothing. Qt stacks override
// cursors, so each call needs its own EndWaitCursor.
void LcOmDoc::BeginWaitCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

// With no override cursor set, a surplus call has no effect.
void LcOmDoc::EndWaitCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

LcOpHyperlinkTool *LcOmDoc::CreateHyperlinkTool()
{
    return new LcOmDocHyperlinkTool(this);
}

LcOpRedlineTool *LcOmDoc::CreateRedlineTool()
{
    return new LcOmDocRedlineTool(this);
}

void LcOmDoc::DeleteContents()
{
    BeginWaitCursor();
    DeleteKernelContents();
    EndWaitCursor();
}

int LcOmDoc::LoadFile(const unsigned short *name, LcOpProgress *progress)
{
    // A load started from inside another (a referenced file) keeps the
    // outer one's flag.
    struct Loading
    {
        int *m_flag;
        int m_was;
        ~Loading() { *m_flag = m_was; }
    } loading{&m_loading, m_loading};
    // The old value is already saved in loading, whose destructor puts it back on every way out,
    // exceptions included. A nested load saves 1 and restores 1; the outer one then restores 0.
    m_loading = 1;
    return LcOmWin32KernelEx::LoadFile(name, progress);
}

void LcOmDoc::OnCloseDocument()
{
    DeleteContents();
    if (LcUFileURL *url = GetFileURL())
        url->SetStatusCB(nullptr);
    LcOmDocument::OnCloseDocument();
}

int LcOmDoc::CanCloseFrame(QMainWindow *frame)
{
    if (LcOmApp::IsInPumpMessages())
        return 0;
    return LcOmDocument::CanCloseFrame(frame);
}

// A step that does not modify leaves the flag as it stands and does not clear it.
void LcOmDoc::OnUndoStep(int modifies)
{
    if (modifies)
        SetModifiedFlag(1);
}

void LcOmDoc::AddCommentImageList(const char *name, const LcOmImageList &list)
{
    // The copy's icons stand on a white background: what the source leaves
    // transparent shows white wherever the list is drawn.
    auto copy = std::make_unique<LcOmImageList>(kCommentIconWidth, kCommentIconHeight);
    for (int i = 0; i < list.GetImageCount(); ++i) {
        QImage icon = list.GetIcon(i).convertToFormat(QImage::Format_ARGB32);
        if (icon.size() != QSize(kCommentIconWidth, kCommentIconHeight))
            icon = icon.scaled(kCommentIconWidth, kCommentIconHeight, Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
        QImage onWhite(icon.size(), QImage::Format_ARGB32);
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, icon);
        // The painter is still in scope when the image is added, so painting is ended explicitly
        // first.
        painter.end();
        copy->Add(onWhite);
    }
    // A null name is filed under the empty string, as in GetCommentImageList. Replacing a list
    // destroys the earlier one.
    m_comment_image_lists[name ? name : ""] = std::move(copy);
}

// The document keeps ownership. The pointer is good until a list is added under the same name or
// the document is destroyed, so look it up again rather than storing it.
const LcOmImageList *LcOmDoc::GetCommentImageList(const char *name) const
{
    auto found = m_comment_image_lists.find(name ? name : "");
    return found == m_comment_image_lists.end() ? nullptr : found->second.get();
}

// A null selection also leads to the question, as does a null state in the overload below.
bool LcOmDoc::AllInstancesOk(const LcOpSelection *selection)
{
    if (selection && selection->IsPathTailsSelected())
        return true;
    LcUWideStringBuffer text;
    LcOmWin32BasicString::LoadResString(kAllInstancesString, &text);
    int answer =
        LcOmMessageBox::Show(LcOmBasicString::CStringFromWideString(text.GetString()),
                             LcUError::eMB_OKCANCEL | LcUError::eMB_ICONQUESTION, LcOmApp::GetMainWnd());
    return answer == LcUError::eID_OK;
}

bool LcOmDoc::AllInstancesOk(LcOpState *state)
{
    return AllInstancesOk(state ? state->GetSelection() : nullptr);
}
