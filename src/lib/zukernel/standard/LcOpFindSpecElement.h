// LcOpFindSpecElement: the current find. Neither undoable nor written into
// documents (its stream form serves copies and records); from format
// version 36 the specification's own form, below it the third-version
// layout behind a path map.
#pragma once

#include "element/LcOpElementT.h"
#include "find/LcOpFindSpec.h"

class LcOpFindSpecElement : public LcOpElementT<LcOpFindSpecElement>
{
public:
    static constexpr const char *kClassName = "LcOpFindSpecElement";
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = 0;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    using LcOpElementT<LcOpFindSpecElement>::Get;
    using LcOpElementT<LcOpFindSpecElement>::Edit;

    LcOpFindSpecElement() = default;
    LcOpFindSpecElement(const LcOpFindSpecElement &other) = default;
    LcOpFindSpecElement &operator=(const LcOpFindSpecElement &other) = default;

    const LcOpFindSpec &Get() const { return m_spec; }
    LcOpFindSpec *Edit() { return &m_spec; }

    void CopyFrom(const LcOpElement *other) override;
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    void UpdateModel(LcOpModelAction *action) override;

private:
    LcOpFindSpec m_spec;
};
