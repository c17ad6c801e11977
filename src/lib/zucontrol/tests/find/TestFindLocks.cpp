// The kernel lock of every write of the selection, find specification and
// find objects: refused, each write answers 504 and changes nothing; reads
// pass; granted again, the same writes succeed.
#include "../values/ValueTestKit.h"
#include "find/tkOpFindSpec.h"
#include "find/tkOpSelection.h"

namespace
{
// One call of the table below: the member, its invoke flags and its arguments. Each row pairs it
// with the object it goes to, so the same rows can be run under a refused lock (504) and after a
// new scene (513).
struct Write
{
    const char *name;
    std::uint16_t flags;
    std::vector<LcAuVariant> args;
};
} // namespace

TEST(FindLocks, WritesWithoutTheirKernelLockAnswer504)
{
    ValueState s;
    LcOcomLockRef parts(&s.state, 0x1);
    // The two objects on the stack are wrapped with false as the last argument and the ones from
    // new with true, since a wrapper that deleted a stack object would break. They also let the
    // test read the kernel values directly.
    LcOpSelection held;
    LcOpFindSpec heldSpec;
    LcAuPtr<IDispatch> arg = s.Make<tkOpSelection>(new LcOpSelection, s.Permanent(), true);
    LcAuPtr<IDispatch> sel = s.Make<tkOpSelection>(&held, parts, false);
    LcAuPtr<IDispatch> spec = s.Make<tkOpFindSpec>(&heldSpec, parts, false);
    LcAuPtr<IDispatch> argSpec = s.Make<tkOpFindSpec>(new LcOpFindSpec, s.Permanent(), true);
    LcAuPtr<IDispatch> find = s.Make<tkOpFind>(new LcOpFind(&s.state), parts, true);

    // The rows hold plain interface pointers, so the smart pointers above must stay alive as long
    // as the table is used.
    const std::vector<std::pair<IDispatch *, Write>> writes = {
        {sel.Get(), {"SelectAll", DISPATCH_METHOD, {}}},
        {sel.Get(), {"SelectNone", DISPATCH_METHOD, {}}},
        {sel.Get(), {"Invert", DISPATCH_METHOD, {}}},
        {sel.Get(), {"UniteSelection", DISPATCH_METHOD, {Dispatch(arg.Get())}}},
        {sel.Get(), {"IntersectSelection", DISPATCH_METHOD, {Dispatch(arg.Get())}}},
        {sel.Get(), {"SubtractSelection", DISPATCH_METHOD, {Dispatch(arg.Get())}}},
        {sel.Get(), {"UniteContents", DISPATCH_METHOD, {Dispatch(arg.Get())}}},
        {sel.Get(), {"IntersectContents", DISPATCH_METHOD, {Dispatch(arg.Get())}}},
        {sel.Get(), {"SubtractContents", DISPATCH_METHOD, {Dispatch(arg.Get())}}},
        {spec.Get(), {"selection", DISPATCH_PROPERTYPUT, {Dispatch(arg.Get())}}},
        {spec.Get(), {"ResultDisjoint", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}}},
        {spec.Get(), {"SearchMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}}},
        {find.Get(), {"FindSpec", DISPATCH_PROPERTYPUT, {Dispatch(argSpec.Get())}}},
    };
    s.state.m_refuse_writes = true;
    for (const auto &[object, w] : writes)
        EXPECT_EQ(InvokeName(object, w.name, w.flags, w.args).code, 504) << w.name;
    // The table tried to put false and 1; the starting values 1 and 3 still stand, so the refusal
    // came before the kernel object was touched.
    EXPECT_EQ(heldSpec.IsResultDisjoint(), 1);
    EXPECT_EQ(heldSpec.GetSearchMode(), 3u);
    // Reads need no kernel lock.
    EXPECT_EQ(InvokeName(sel.Get(), "IsNoneSelected", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYGET).hr, S_OK);
    // The put of FindSpec was refused above, so this search runs without argSpec and must still
    // succeed.
    EXPECT_EQ(InvokeName(find.Get(), "FindAll", DISPATCH_METHOD).hr, S_OK);

    s.state.m_refuse_writes = false;
    // The same value 1 that was refused above now gets through, which pins the 504 on the lock and
    // not on the argument.
    EXPECT_EQ(InvokeName(spec.Get(), "SearchMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(heldSpec.GetSearchMode(), 1u);
    EXPECT_EQ(InvokeName(sel.Get(), "UniteSelection", DISPATCH_METHOD, {Dispatch(arg.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(find.Get(), "FindSpec", DISPATCH_PROPERTYPUT, {Dispatch(argSpec.Get())}).hr, S_OK);

    // After a new scene, every member of an object under a renewable lock
    // answers 513, the reads that raise no error code excepted.
    LcAuPtr<IDispatch> writableSpec = s.Make<tkOpFindSpec>(&heldSpec, s.Writable(), false);
    // writableSpec has to exist before this call, because the test is about wrappers that outlive
    // their scene. It is a second wrapper over heldSpec, under another lock than spec.
    s.state.NewDocument();
    for (const auto &[object, w] : writes)
        EXPECT_EQ(InvokeName(object, w.name, w.flags, w.args).code, 513) << w.name;
    EXPECT_EQ(InvokeName(writableSpec.Get(), "SearchMode", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(writableSpec.Get(), "Conditions", DISPATCH_METHOD).code, 513);
    // These two property gets fail with a bare E_FAIL, so hr is compared and not code. Conditions
    // hands out an object too, yet as a method it answers 513.
    EXPECT_EQ(InvokeName(writableSpec.Get(), "selection", DISPATCH_PROPERTYGET).hr, E_FAIL);
    EXPECT_EQ(InvokeName(find.Get(), "FindSpec", DISPATCH_PROPERTYGET).hr, E_FAIL);
}
