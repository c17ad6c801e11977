#pragma once
// What the scenery and background editor tests share: a kit session with
// a scenery of a chosen kind, typed reads and writes of its variables, and
// the drag a thumb wheel reports.
#include "WidgetLibTestSupport.h"

#include "PrintUtils/LfNotifyText.h"
#include "lisesman.h"
#include "sn_api.h"

#include <array>

// A parent that also records the widget-changed (0xC0004, the flag as p0)
// and entity-changed (0xC0009: entity, bits) messages its editor sends.
class SceneryDialogParent : public ReportingParent
{
public:
    unsigned LFM_UpdatePreview(unsigned flags) override
    {
        messages.push_back({0xC0004, flags, 0, {}});
        return 0;
    }
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        messages.push_back({0xC0009, reinterpret_cast<uintptr_t>(entity), flags, {}});
        return 0;
    }
};

class SceneryDialogTest : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("scenery editors", nullptr);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override
    {
        for (_LtEntity *e : made)
            LiEntityDestroy(e);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    // A scenery of kind (1 none, 2 box, 3 cyclorama, 4 spherical) with the
    // given size and vector.
    _LtEntity *MakeScenery(LtNat32 kind, std::array<double, 3> size = {1, 1, 1},
                           std::array<double, 3> vector = {0, 0, 0})
    {
        _LtEntity *s = LiEntityCreateScenery("test scenery", reinterpret_cast<void *>(uintptr_t{kind}));
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        made.push_back(s);
        SetVector(s, 0x90800C, size);
        SetVector(s, 0x90800D, {0, 0, 0});
        SetVector(s, 0x90800E, vector);
        return s;
    }
    static void SetVector(_LtEntity *e, LtNat32 code, std::array<double, 3> v)
    {
        LtData d{};
        d.type = 43;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = v[i];
        ASSERT_EQ(LiEntitySetVariable(e, code, &d), 0u) << std::hex << code;
    }
    static std::array<double, 3> GetVector(_LtEntity *e, LtNat32 code)
    {
        LtData d{};
        EXPECT_EQ(LiEntityGetVariable(e, code, &d), 0u) << std::hex << code;
        return {d.value.v[0], d.value.v[1], d.value.v[2]};
    }
    static void SetWord(_LtEntity *e, LtNat32 code, LtNat32 value, LtNat32 type)
    {
        const LtData d = RlDataNat32(value, type);
        ASSERT_EQ(LiEntitySetVariable(e, code, &d), 0u) << std::hex << code;
    }
    static LtNat32 GetWord(_LtEntity *e, LtNat32 code)
    {
        LtData d{};
        return LiEntityGetVariable(e, code, &d) == 0 ? d.value.n32 : 0xFFFFFFFFu;
    }
    // A drag of a thumb wheel from x 0 by dx pixels, then released, as the
    // wheel reports it to its parent.
    static void Drag(LcMsgMap *target, void *thumb, double step, std::initializer_list<int> xs)
    {
        LtThumbReport down{0, 0, RlDataReal(step)};
        target->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                               reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kButtonDown}), thumb, &down);
        int last = 0;
        for (int x : xs) {
            LtThumbReport move{x, 0, {}};
            target->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                                   reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kMouseMove}), thumb,
                                   &move);
            last = x;
        }
        LtThumbReport up{last, 0, {}};
        target->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                               reinterpret_cast<void *>(uintptr_t{LcThumbEdit::kButtonUp}), thumb, &up);
    }
    _LtEntity *session = nullptr;
    std::vector<_LtEntity *> made;
};
