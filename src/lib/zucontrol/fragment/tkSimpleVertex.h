// tkSimpleVertex: one corner of a primitive that a fragment's
// GenerateSimplePrimitives hands to a callback, answering its position,
// texture coordinates, normal and colour as arrays of floats (lower bound
// the automation array base). Read-only, never copied.
//
// The vertex record belongs to the generation that made it and lives only
// while the callback runs: the wrapper never frees it, and once the callback
// returned the generation lets go of it (`Forget`), after which every
// getter answers 513 instead of reading the vanished record.
#pragma once

#include "ItkSimpleVertex.h"
#include "geometry/ZuglSimpleVertex.h"
#include "wrapper/tkWrapper.h"

class tkSimpleVertex : public tkWrapper<tkSimpleVertex, ItkSimpleVertex, ZuglSimpleVertex>
{
public:
    static constexpr const char16_t *kObjectName = u"tkSimpleVertex";
    static constexpr const char *kKernelType = "ZuglSimpleVertex";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(ZuglSimpleVertex *) {}
    static const LcAuMemberTable &Table() { return kItkSimpleVertexTable; }

    tkSimpleVertex() : tkWrapper(Table()) {}

    // A new wrapper of `vertex` in place under `lock`, not owned; null when
    // it cannot be made. The caller holds the one reference.
    static tkSimpleVertex *Make(const ZuglSimpleVertex *vertex, const LcOcomLockRef &lock);
    // The record went away: unbinds every wrapper of it, and this one
    // answers 513 from now on.
    void Forget();

    HRESULT get_coord(VARIANT *result) override;
    HRESULT get_tex_coord(VARIANT *result) override;
    HRESULT get_normal(VARIANT *result) override;
    HRESULT get_color(VARIANT *result) override;

private:
    HRESULT Floats(int first, int count, VARIANT *result);

    bool m_released = false;
};
