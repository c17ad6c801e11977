// LcOpCurrentViewElement: the view the review shows now. Undoable once per
// step but not marking the document modified: moving around is no edit.
#pragma once

#include "standard/LcOpViewElementT.h"

class LcOpCurrentViewElement : public LcOpViewElementT<LcOpCurrentViewElement>
{
public:
    static constexpr const char *kClassName = "LcOpCurrentViewElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x2333;
    static constexpr Part kClassPart = ePART_CURRENT_VIEW;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    const LcNvViewPoint &GetViewPoint() const { return m_view.GetViewPoint(); }
    // Copies the viewpoint; the clip planes of the old view do not belong to
    // the new one, so the set becomes empty.
    void SetViewPoint(const LcNvViewPoint *viewPoint);
};
