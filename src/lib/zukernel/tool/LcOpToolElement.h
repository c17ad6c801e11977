// LcOpToolElement: which interactive tool is current, kept as review state
// so that a change of tool goes through the lock-and-notify protocol (every
// viewer and tool hears of it), is undoable and is stored with the other
// elements. The kernel's tool layer is its only writer; a state without the
// element has tool 0.
#pragma once

#include "element/LcOpElementT.h"

class LcOpToolElement : public LcOpElementT<LcOpToolElement>
{
public:
    // A tool number of the kernel's tool layer.
    using Tool = unsigned;

    static constexpr const char *kClassName = "LcOpToolElement";
    // The localised text of key "LcOpToolElement", else the class name.
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags =
        eELEMENT_UNDO | eELEMENT_UNDO_OPTION | eELEMENT_TKD | eELEMENT_TKF;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    LcOpToolElement() = default;
    LcOpToolElement(const LcOpToolElement &other) : LcOpElementT(other), m_tool(other.m_tool) {}
    LcOpToolElement &operator=(const LcOpToolElement &other)
    {
        m_tool = other.m_tool;
        return *this;
    }

    Tool GetTool() const { return m_tool; }
    void SetTool(Tool tool) { m_tool = tool; }

    // Takes the other tool element's value.
    void CopyFrom(const LcOpElement *other) override;
    // The tool as one Enum, at every version.
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;

private:
    Tool m_tool = 0;
};
