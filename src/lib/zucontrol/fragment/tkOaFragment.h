// tkOaFragment: one placed instance of geometry in the loaded scene for
// scripts and hosts — its path, appearance, transform and boxes. A script
// may move it, and may have its geometry generated as simple primitives
// (triangles, lines, points and snap points) to a callback object.
//
// The scene owns its fragments: the wrapper never frees one, whatever its
// own flag says. Fragments are handed out under the lock of the node or
// path that listed them, so a fragment of a replaced scene answers 513.
// The boxes and transform it hands out are standalone values under the
// state's permanent lock; its path and user offset live under the state's
// read-only lock.
#pragma once

#include "ItkOaFragment3.h"
#include "ItkSimplePrimitivesCB.h"
#include "fragment/LcOaFragment.h"
#include "wrapper/tkWrapper.h"

// {5D7E0C41-8B26-4F93-A1C4-0E6B2F9D3A58}, {C2A94F17-6E03-4B8D-9F25-1D7C8E4B0A36}
constexpr IID IID_ItkOaFragment = {
    0x5D7E0C41, 0x8B26, 0x4F93, {0xA1, 0xC4, 0x0E, 0x6B, 0x2F, 0x9D, 0x3A, 0x58}};
constexpr IID IID_ItkOaFragment2 = {
    0xC2A94F17, 0x6E03, 0x4B8D, {0x9F, 0x25, 0x1D, 0x7C, 0x8E, 0x4B, 0x0A, 0x36}};

class tkOaFragment : public tkWrapper<tkOaFragment, ItkOaFragment3, LcOaFragment>
{
public:
    static constexpr const char16_t *kObjectName = u"tkOaFragment";
    static constexpr const char *kKernelType = "LcOaFragment";
    static constexpr bool kCopyable = false;
    static constexpr bool kNeverOwns = true;
    static void DeleteOwned(LcOaFragment *) {}
    static const LcAuMemberTable &Table() { return kItkOaFragment3Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkOaFragment || iid == IID_ItkOaFragment2; }

    // The vertex properties a script names (bits).
    enum VertexProperty : std::int32_t
    {
        eNONE = 0,
        eNORMAL = 1,
        eCOLOR = 2,
        eTEX_COORD = 4
    };

    tkOaFragment() : tkWrapper(Table()) {}

    // A new wrapper of `fragment` under `lock`, not owned; null when it
    // cannot be made. The caller holds the one reference.
    static tkOaFragment *Make(LcOaFragment *fragment, const LcOcomLockRef &lock);

    HRESULT get_path(IDispatch **result) override;
    HRESULT get_Geometry(IDispatch **result) override;
    HRESULT get_Appearance(VARIANT *result) override;
    HRESULT GetLocalToWorldMatrix(IDispatch **result) override;
    HRESULT GetWorldBox(IDispatch **result) override;
    HRESULT GetLocalBox(IDispatch **result) override;
    HRESULT get_IsTransformReverses(VARIANT_BOOL *result) override;
    HRESULT SetLocalToWorldMatrix(IDispatch *matrix, VARIANT_BOOL reverses, VARIANT_BOOL dynamic) override;
    HRESULT GenerateSimplePrimitives(std::int32_t bits, IDispatch *cb) override;
    HRESULT get_UserOffset(IDispatch **result) override;
    HRESULT get_VertexProps(std::int32_t *result) override;
};
