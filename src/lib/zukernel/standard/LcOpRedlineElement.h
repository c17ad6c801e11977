// LcOpRedlineElement: the scratch area that the redline tool and the
// redline bar share: the redlines being drawn, a text, two integers and the
// camera the redlines were drawn from. Never written into documents, and a
// copy through a stream changes nothing, while copy construction and
// assignment copy every field. Undo records every field, so each redline
// edit can be undone and redone.
#pragma once

#include "camera/LcNvCamera.h"
#include "element/LcOpElementT.h"
#include "redline/LcOpRedlineList.h"
#include "string/LcUWideString.h"

class LcOpRedlineElement : public LcOpElementT<LcOpRedlineElement>
{
public:
    static constexpr const char *kClassName = "LcOpRedlineElement";
    static const unsigned short *ClassUserName();
    // Undoable, recorded once per step: a stroke that adds many segments
    // goes back to the redlines before its first one.
    static constexpr unsigned kClassFlags = eELEMENT_UNDO | eELEMENT_UNDO_ONCE;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    LcOpRedlineElement() = default;
    LcOpRedlineElement(const LcOpRedlineElement &other) = default;
    LcOpRedlineElement &operator=(const LcOpRedlineElement &other) = default;

    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

    LcOpRedlineList m_redlines;
    LcUWideString m_text;
    int m_value = 0;
    LcNvCamera m_camera;
    int m_value2 = 0;
};
