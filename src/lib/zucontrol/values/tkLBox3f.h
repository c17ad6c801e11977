// tkLBox3f and tkLPlane3f: an axis-aligned box and a plane for scripts and
// hosts. A box hands out its corners as live positions that read and write
// the box in place (one cached position per corner, reused while it still
// refers to that corner); a plane hands out its normal as a new standalone
// unit vector.
#pragma once

#include "ItkLBox3f.h"
#include "ItkLPlane3f.h"
#include "box/LcLBox3f.h"
#include "plane/LcLPlane3f.h"
#include "values/tkLVec3f.h"

class tkLBox3f : public tkWrapper<tkLBox3f, ItkLBox3f, LcLBox3f>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLBox3f";
    static constexpr const char *kKernelType = "LcLBox3f";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkLBox3fTable; }

    tkLBox3f() : tkWrapper(Table()) {}

    // Frees an owned box; the corner positions of it are detached first.
    static void DeleteOwned(LcLBox3f *box);

    HRESULT put_min_pos(IDispatch *value) override { return PutCorner(0, value); }
    HRESULT get_min_pos(IDispatch **result) override { return GetCorner(0, result); }
    HRESULT put_max_pos(IDispatch *value) override { return PutCorner(1, value); }
    HRESULT get_max_pos(IDispatch **result) override { return GetCorner(1, result); }
    HRESULT Equals(IDispatch *arg, VARIANT_BOOL *result) override;
    HRESULT get_IsEmpty(VARIANT_BOOL *result) override;
    HRESULT MakeEmpty() override;

private:
    ~tkLBox3f() override;
    static LcLPos3f &Corner(LcLBox3f *box, int which) { return which == 0 ? box->EditMin() : box->EditMax(); }
    HRESULT PutCorner(int which, IDispatch *value);
    HRESULT GetCorner(int which, IDispatch **result);

    tkLPos3f *m_corner[2] = {nullptr, nullptr};
};

class tkLPlane3f : public tkWrapper<tkLPlane3f, ItkLPlane3f, LcLPlane3f>
{
public:
    static constexpr const char16_t *kObjectName = u"tkLPlane3f";
    static constexpr const char *kKernelType = "LcLPlane3f";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkLPlane3fTable; }

    tkLPlane3f() : tkWrapper(Table()) {}

    // Stores the unit vector's components as they are (no renormalisation).
    HRESULT SetValue(IDispatch *unit_vec, double distance) override;
    // A new standalone unit vector holding the normal; guarded as a write.
    HRESULT GetNormal(IDispatch **result) override;
    // The distance truncated toward zero; one outside the 32-bit range
    // answers error 508.
    HRESULT distance(std::int32_t *result) override;
};
