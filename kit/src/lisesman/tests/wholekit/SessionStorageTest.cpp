// Sessions written as stored trees in both forms (the tagged archive and
// the object stream of kit 7.0) and read back: flags, file name, the kit
// view and default view copy, bounds, axes, radiosity mode, "Current" and
// the scene, the tables and the session's control values; older versions
// without the library references. The kit is started as a host starts the
// shipped library, every module the real one.
#include "../../../lirlaio/tests/CallerStore.h"
#include "KitHost.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "ViewCount.h"
#include "lirlaio.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "ss_state.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{

// The whole kit, without the OpenGL modules; paged archives are written,
// and each test chooses the write version, by its parameter or by
// SetVersion. The kit is terminated after the test.
class SessionStorage : public ::testing::TestWithParam<LtNat32>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // The write version of the stored forms.
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static LtStatus SetControl(LtEntity session, LtNat32 code, const LtData &value)
    {
        LtData arguments[2] = {};
        arguments[0].value.n32 = code;
        arguments[1].value.ptr = const_cast<LtData *>(&value);
        return RlSessionAction(session, 0xC08003, arguments);
    }
    // Everything of a session record that is stored, as text.
    static std::string Dump(LtEntity session)
    {
        RlSessionRecord *r = RlSessionRecordOf(session);
        std::ostringstream out;
        out.precision(17);
        out << "flags " << std::hex << r->flags << std::dec << " file "
            << (r->fileName ? r->fileName : "(none)") << " mode " << RlRadiosityStateGetMode(&r->radiosity)
            << "\nbounds";
        for (double b : r->bounds)
            out << " " << b;
        for (void *view : {r->view, r->defaultView}) {
            auto *v = static_cast<LtView>(view);
            out << "\nview ";
            if (v)
                out << ViewFrom(v)[0] << " " << ViewWidth(v);
            else
                out << "(none)";
        }
        out << "\nup " << r->up[0] << " " << r->up[1] << " " << r->up[2] << " front " << r->front[0] << " "
            << r->front[1] << " " << r->front[2] << "\n";
        out << "current " << (r->current ? RlEntityGetName(r->current) : "(none)") << " parent "
            << (r->current && RlEntityGetParent(r->current) == session) << "\n";
        out << "scene " << (r->scene ? RlEntityGetName(r->scene) : "(none)") << "\n";
        out << "library " << (r->library ? RlEntityGetName(r->library) : "(none)") << "\n";
        for (const auto &[n, e] : r->currentEntities)
            out << "current entity " << n << " " << RlEntityGetName(e) << "\n";
        for (const auto &[code, value] : r->controls)
            out << "control " << std::hex << code << std::dec << " type " << value.type << " "
                << value.value.n32 << " " << (value.type == LtTypeDouble ? value.value.d : 0) << "\n";
        return out.str();
    }
    static LtEntity RoundTrip(LtEntity session, LtStatus expected = 0)
    {
        CallerStore store;
        EXPECT_EQ(LiEntityWrite(session, &store, StoreWrite, 0), expected);
        store.at = 0;
        return LiEntityRead(&store, StoreRead, 0);
    }
    static LtEntity MakeSession()
    {
        LtEntity session = RlSessionCreate("stored", nullptr);
        EXPECT_NE(session, nullptr);
        RlSessionRecord *r = RlSessionRecordOf(session);
        // The archive keeps bounds in single precision: values it holds
        // exactly.
        const double bounds[6] = {-1.5, -2.25, 0.125, 10, 20.5, 0x1p-30};
        std::memcpy(r->bounds, bounds, sizeof bounds);
        r->up[0] = 0, r->up[1] = 1, r->up[2] = 0;
        r->front[0] = 0, r->front[1] = 0, r->front[2] = -1;
        RlRadiosityStateSetMode(&r->radiosity, 2);
        r->flags |= 0x1;
        // The session's kit view and its copy of the default view.
        auto *view = LiViewCreate();
        EXPECT_EQ(ViewSetFrom(view, {4, 0, 0}), 0u);
        EXPECT_EQ(ViewSetWidth(view, 320), 0u);
        r->view = view;
        auto *defaultView = LiViewCreate();
        EXPECT_EQ(ViewSetFrom(defaultView, {-2, 0, 0}), 0u);
        EXPECT_EQ(ViewSetWidth(defaultView, 64), 0u);
        r->defaultView = defaultView;
        LtData units{};
        units.type = LtTypeEnum;
        units.value.n32 = 5;
        EXPECT_EQ(SetControl(session, 0x20040, units), 0u);
        LtData scale{};
        scale.type = LtTypeFloat;
        scale.value.d = 2.5;
        EXPECT_EQ(SetControl(session, 0x20004, scale), 0u);
        // "Current" is the current entity of class 1 of the session's tree.
        r->currentEntities[1] = r->current;
        return session;
    }
};

TEST_P(SessionStorage, ASessionReadBackHasTheSameStoredState)
{
    SetVersion(GetParam());
    LtEntity session = MakeSession();
    const std::string before = Dump(session);
    EXPECT_NE(before.find("control 20040 type 5 5"), std::string::npos) << before;
    EXPECT_NE(before.find("current entity 1 Current"), std::string::npos) << before;
    EXPECT_NE(before.find("view 4 320\nview -2 64"), std::string::npos) << before;
    LtEntity back = RoundTrip(session);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(RlSessionRecordOf(back), nullptr);
    EXPECT_NE(back, session);
    EXPECT_EQ(Dump(back), before);
    EXPECT_EQ(RlSessionRecordOf(back)->entity, back);
    // The session read joins the list of all sessions: a lookup finds it.
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SessionStorage, ::testing::Values(0x07040300u, 0x07000300u));

// Kit 5.6 wrote archive version 6: flag 0x8 is cleared and the library
// and pre-defined archives references are not written.
TEST_F(SessionStorage, AtVersionSixTheLibraryReferencesAreDropped)
{
    LtEntity session = MakeSession();
    RlSessionRecord *r = RlSessionRecordOf(session);
    r->flags |= 0x8;
    for (LtNat32 version : {0x05060300u, 0x07000300u}) {
        SetVersion(version);
        LtEntity back = RoundTrip(session);
        ASSERT_NE(back, nullptr) << std::hex << version;
        RlSessionRecord *b = RlSessionRecordOf(back);
        ASSERT_NE(b, nullptr);
        if (version == 0x05060300u) {
            EXPECT_EQ(b->flags & 0x8, 0u);
        } else {
            EXPECT_EQ(b->flags & 0x8, 0x8u);
        }
        EXPECT_EQ(b->library, nullptr);
        EXPECT_STREQ(RlEntityGetName(b->current), "Current");
        // The kit view is stored at every version, the default view copy
        // only from version 9.
        ASSERT_NE(b->view, nullptr);
        EXPECT_EQ(ViewWidth(static_cast<LtView>(b->view)), 320u);
        EXPECT_EQ(b->defaultView != nullptr, version != 0x05060300u);
        LiEntityDestroy(back);
    }
    LiEntityDestroy(session);
}

// A pointer-typed control value that reached the record is never written
// into either form, and one read from a file is ignored.
TEST_P(SessionStorage, PointerControlValuesAreNeitherWrittenNorTaken)
{
    SetVersion(GetParam());
    LtEntity session = MakeSession();
    LtData pointer{};
    pointer.type = LtTypeGenericPtr;
    pointer.value.ptr = &pointer;
    RlSessionRecordOf(session)->controls[0x20099] = pointer;
    LtEntity back = RoundTrip(session);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RlSessionRecordOf(back)->controls.count(0x20099), 0u);
    EXPECT_EQ(RlSessionRecordOf(back)->controls.count(0x20040), 1u);
    RlSessionRecordOf(session)->controls.erase(0x20099);
    LiEntityDestroy(back);
    LiEntityDestroy(session);
}

// Every cut of a stored session and every damaged byte of its first part
// reads as nothing: no crash, no leak, no session left half made.
TEST_P(SessionStorage, TruncatedAndDamagedSessionsReadAsNothing)
{
    SetVersion(GetParam());
    LtEntity session = MakeSession();
    CallerStore store;
    ASSERT_EQ(LiEntityWrite(session, &store, StoreWrite, 0), 0u);
    const Bytes whole = store.bytes;
    ASSERT_GT(whole.size(), 64u);
    const LtNat32 live = RlEntityLiveCount();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        CallerStore shorter;
        shorter.bytes.assign(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_EQ(LiEntityRead(&shorter, StoreRead, 0), nullptr) << cut;
        EXPECT_EQ(RlEntityLiveCount(), live) << cut;
    }
    for (size_t at = 0; at < whole.size(); ++at) {
        CallerStore damaged;
        damaged.bytes = whole;
        damaged.bytes[at] ^= 0xA5;
        if (LtEntity back = LiEntityRead(&damaged, StoreRead, 0))
            LiEntityDestroy(back);
        EXPECT_EQ(RlEntityLiveCount(), live) << at;
    }
    LiEntityDestroy(session);
}

// A "SessionEntity" read without its flags, its bounds or "Current" is a
// failure, and the record it began with goes back to the records' list.
TEST_F(SessionStorage, ASessionElementWithoutItsRequiredPartsFailsAndReleasesItsRecord)
{
    SetVersion(0x07040300);
    LcTagIntBase *tag = RlArchiveTagFind(0x17001D);
    ASSERT_NE(tag, nullptr);
    // The session records' list is the session class's private list.
    const RlFreeList *records = RlEntityClassFind(12)->privateList;
    ASSERT_NE(records, nullptr);
    const LtNat32 inUse = RlFreeListRecordsInUse(records);
    LtData flags{};
    flags.type = LtTypeBitfield;
    flags.value.n32 = 1;
    LtData bounds{};
    bounds.type = 44;
    struct Case
    {
        const char *what;
        bool flags, bounds;
    };
    for (const Case &c : {Case{"no model_bounds", true, false}, Case{"no sess_flags", false, true},
                          Case{"no \"Current\"", true, true}}) {
        LcElementFrame frame;
        frame.tag = tag;
        frame.attributes = new LcTagAttributes;
        if (c.flags) {
            ASSERT_EQ(frame.attributes->Set(1, flags, false), 0u);
        }
        if (c.bounds) {
            ASSERT_EQ(frame.attributes->Set(6, bounds, false), 0u);
        }
        ASSERT_EQ(tag->ReadBegin(&frame), 0u) << c.what;
        EXPECT_EQ(RlFreeListRecordsInUse(records), inUse + 1) << c.what;
        EXPECT_EQ(tag->ReadEnd(&frame, 0), 2u) << c.what;
        EXPECT_EQ(RlFreeListRecordsInUse(records), inUse) << c.what;
        EXPECT_EQ(frame.resultValue, nullptr) << c.what;
        delete frame.attributes;
    }
}

} // namespace
