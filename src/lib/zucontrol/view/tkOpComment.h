// tkOpComment: a reviewer's comment for scripts and hosts — its body, who
// wrote it and when. Dates cross as VT_DATE in UTC and are kept in the
// kernel's two-second steps from 1980 to 2107. A comment made by the state's
// factory (or a copy) owns its value under the state's permanent lock until
// a comments collection adopts it; one listed by a collection edits the
// owner's comment in place under the collection's lock.
#pragma once

#include "ItkOpComment.h"
#include "comment/LcOpComment.h"
#include "wrapper/tkWrapper.h"

class LcOpState;

class tkOpComment : public tkWrapper<tkOpComment, ItkOpComment, LcOpComment>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOpComment";
    static constexpr const char *kKernelType = "LcOpComment";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkOpCommentTable; }

    tkOpComment() : tkWrapper(Table()) {}

    // A new comment: empty body, the logged-on user, the current time, and
    // the review's next comment id, which this takes (0 when `state` is no
    // review kernel). Null when out of memory.
    static LcOpComment *NewComment(LcOpState *state);
    // NewComment owned by a new wrapper under `permanent`.
    static HRESULT CreateStandalone(LcOpState *state, const LcOcomLockRef &permanent, tkOpComment **out);

    // A collection took the comment out of its owner's list: this wrapper
    // owns it from now on, under `lock`.
    void TakeOver(const LcOcomLockRef &lock)
    {
        SetOwn(true);
        SetLockRef(lock);
    }

    HRESULT put_Body(BSTR value) override;
    HRESULT get_Body(BSTR *result) override;
    HRESULT put_User(BSTR value) override;
    HRESULT get_User(BSTR *result) override;
    // Only VT_DATE is taken (508 for any other type or a date outside the
    // kernel's range); an odd second is stored one second earlier.
    HRESULT put_Date(VARIANT value) override;
    // 500 when the stored time lies outside 1980 to 2107.
    HRESULT get_Date(VARIANT *result) override;
};
