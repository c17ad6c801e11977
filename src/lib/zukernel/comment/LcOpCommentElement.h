// LcOpCommentElement: the comments on show, shared by the comment views, the
// redline tool and the kernel: the comments of the item the user is looking
// at, a text, and which comment is current (-1 for none). It is scratch
// state: never undone, never written into documents, and without a part, so
// watchers follow it with an element watch; writers change it under a write
// lock on its class.
#pragma once

#include "comment/LcOpCommentList.h"
#include "element/LcOpElementT.h"
#include "string/LcUWideString.h"

class LcOpCommentElement : public LcOpElementT<LcOpCommentElement>
{
public:
    static constexpr const char *kClassName = "LcOpCommentElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    // No comment is current.
    static constexpr int kNoComment = -1;

    LcOpCommentElement() = default;
    // Every comment is duplicated; the text and both numbers are copied.
    LcOpCommentElement(const LcOpCommentElement &other);
    LcOpCommentElement &operator=(const LcOpCommentElement &other);
    ~LcOpCommentElement() override = default;

    const LcOpCommentList &GetComments() const { return m_comments; }
    LcOpCommentList &EditComments() { return m_comments; }
    const LcUWideString &GetText() const { return m_text; }
    void SetText(const unsigned short *text) { m_text = text; }
    // A value the writers of the comment list read and store back unchanged.
    int GetKept() const { return m_kept; }
    void SetKept(int value) { m_kept = value; }
    int GetCurrentComment() const { return m_current; }
    void SetCurrentComment(int position) { m_current = position; }

    // Nothing is written, so the base copy through a stream leaves this
    // element as it is.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;

    // Counted start of component "LcOpCommentElement": the first start
    // registers the class, the last stop unregisters it.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOpCommentList m_comments;
    LcUWideString m_text;
    int m_kept = 0;
    int m_current = kNoComment;
};
