#pragma once
// LcOmDoc: the desktop application's document, which is also the review
// kernel and so the review state every bar watches. It reads and writes no
// file itself; a host's document derived from it opens and saves reviews
// through the kernel.
//
// Its hyperlink tool edits through the hyperlink editor, its redline tool
// owns its windows by the application's main window. It keeps the
// animation status the play, record and step commands drive, and the
// comment icon lists the bars share by name.
//
// While LcOmApp::PumpMessages runs, the frame may not close.

#include <map>
#include <memory>
#include <string>

#include "anim/LcOpAnimationStatus.h"
#include "doc/LcOmDocument.h"
#include "kernel/LcOmWin32KernelEx.h"

class LcOmImageList;
class LcOpSelection;

class LcOmDoc : public LcOmDocument, public LcOmWin32KernelEx
{
public:
    // Size of a comment icon in the shared lists.
    static constexpr int kCommentIconWidth = 16;
    static constexpr int kCommentIconHeight = 15;
    // String asking whether to change every instance of a shared item.
    static constexpr unsigned kAllInstancesString = 13100;

    LcOmDoc();
    ~LcOmDoc() override;

    // The modified flag is the document's own (the platform's): every
    // kernel step that marks the review modified sets it (an edit, its undo
    // or redo; not a look around or a selection, which the review does not
    // count as a change); a host clears it when it saved or loaded a review.
    using LcOmDocument::IsModified;

    LcOpState *GetState() const { return const_cast<LcOmDoc *>(this); }
    LcOpAnimationStatus *GetAnimationStatus() { return &m_animation_status; }

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    LcOpHyperlinkTool *CreateHyperlinkTool() override;
    LcOpRedlineTool *CreateRedlineTool() override;

    void DeleteContents() override;

    // The kernel's load, with IsLoading set while it runs. While a load
    // waits for the network the program runs its events, and the views let
    // the mouse turn the review shown before the load and do nothing else.
    int LoadFile(const unsigned short *name, LcOpProgress *progress) override;
    int IsLoading() const { return m_loading; }
    void OnCloseDocument() override;
    int CanCloseFrame(QMainWindow *frame) override;

    // Enters a copy of list as 16 × 15 icons under name (replacing an
    // earlier list of that name).
    void AddCommentImageList(const char *name, const LcOmImageList &list);
    // The list entered under name, or null.
    const LcOmImageList *GetCommentImageList(const char *name) const;

    // True when the selection selects whole instances; otherwise asks the
    // user (string 13100, OK and Cancel) and answers true for OK.
    static bool AllInstancesOk(const LcOpSelection *selection);
    static bool AllInstancesOk(LcOpState *state);

protected:
    void OnUndoStep(int modifies) override;

private:
    LcOpAnimationStatus m_animation_status;
    int m_loading = 0;
    std::map<std::string, std::unique_ptr<LcOmImageList>> m_comment_image_lists;
};
