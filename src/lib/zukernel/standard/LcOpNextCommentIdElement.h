// LcOpNextCommentIdElement: the identifier the next comment of the review
// will get. Written into documents and undoable, locked as an element.
// Refresh raises it above every identifier the comment plug-ins know, so a
// document opened beside plug-in comments never hands out an identifier
// twice.
#pragma once

#include <cstdint>

#include "element/LcOpElementT.h"

class LcOpNextCommentIdElement : public LcOpElementT<LcOpNextCommentIdElement>
{
public:
    static constexpr const char *kClassName = "LcOpNextCommentIdElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = eELEMENT_UNDO | eELEMENT_TKD | eELEMENT_TKF;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    LcOpNextCommentIdElement() = default;
    LcOpNextCommentIdElement(const LcOpNextCommentIdElement &other) = default;
    LcOpNextCommentIdElement &operator=(const LcOpNextCommentIdElement &other) = default;

    std::uint64_t GetId() const { return m_id; }
    std::uint64_t &EditId() { return m_id; }

    // Stores one above the largest comment identifier that the comment
    // plug-ins registered in the plug-in database know, unless the stored
    // identifier is already above it.
    static void Refresh(LcOpState *state);

    void CopyFrom(const LcOpElement *other) override;
    // Keeps the larger of the two identifiers.
    void AppendContents(LcOpElement *other, const unsigned short *name) override;
    // Nat64 the identifier.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    std::uint64_t m_id = 1;
};
