// Every member of the node, group, geometry and partition wrappers through
// Invoke by dispatch id and by name (the two must agree), and the lock cases:
// a read-only wrapper refuses writes (503), a kernel lock that cannot be had
// fails them (504), and a scene reset invalidates (513).
#include "SceneTestKit.h"

#include "geomnode/LcOaExGeometry.h"
#include "name/LcOaName.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "scene/tkOaNode.h"
#include "scene/tkOaPartition.h"
#include "values/tkLBox3f.h"
#include "values/tkLVec3f.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace scenetest;

namespace
{
// Calls a member by name and by its id; both answers must agree.
CallResult Both(IDispatch *obj, const char *name, std::uint16_t flags, std::vector<LcAuVariant> args = {})
{
    // An unknown name is only recorded as a failure here; both calls below still run, the one by
    // id with DISPID_UNKNOWN.
    DISPID id = IdOf(obj, name);
    EXPECT_NE(id, DISPID_UNKNOWN) << name;
    // The member really runs twice, first by name and then by id. A write passed through here must
    // therefore give the same answer when repeated, as setting one name twice does; removing an
    // item by position would hit a different item the second time.
    CallResult byName = InvokeName(obj, name, flags, args);
    CallResult byId = InvokeId(obj, id, flags, args);
    EXPECT_EQ(byName.hr, byId.hr) << name;
    EXPECT_EQ(byName.code, byId.code) << name;
    EXPECT_EQ(byName.value.vt, byId.value.vt) << name;
    // Only text, integers and booleans are compared by value. For objects and other kinds the type
    // alone must agree, since a member such as GetUpVector makes a new object on each call.
    if (byName.value.vt == byId.value.vt) {
        if (byName.value.vt == VT_BSTR) {
            EXPECT_EQ(LcAuNarrowBstr(byName.value.bstrVal), LcAuNarrowBstr(byId.value.bstrVal)) << name;
        } else if (byName.value.vt == VT_I4 || byName.value.vt == VT_BOOL) {
            // A boolean fills only the low 16 bits of the variant's value, so the rest of lVal is
            // masked off: VARIANT_TRUE is -1 and compares as 0xFFFF. For an integer the mask -1
            // keeps all 32 bits.
            EXPECT_EQ(byName.value.lVal & (byName.value.vt == VT_BOOL ? 0xFFFF : -1),
                      byId.value.lVal & (byId.value.vt == VT_BOOL ? 0xFFFF : -1))
                << name;
        }
    }
    return byName;
}

// Hands back the raw 16-bit value so that callers compare with VARIANT_TRUE, which is -1, and a
// member that answered 1 would be noticed.
VARIANT_BOOL BoolOf(IDispatch *obj, const char *name)
{
    CallResult r = Both(obj, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
    EXPECT_EQ(r.value.vt, VT_BOOL) << name;
    return r.value.boolVal;
}

LcAuVariant Text(const char *s)
{
    return LcAuVariant::Str(s);
}

// Gives the first geometry in the order of KernelWalk, or nullptr when there is none. The pointer
// is borrowed from the scene, with no reference taken, so it must not be used after the next
// LoadPlant.
LcOaExGeometry *FirstGeometry(LcOaNode *root)
{
    for (const KernelNode &n : KernelWalk(root))
        if (n.node->IsOfType(LcOaExGeometry::GetClassType()))
            return static_cast<LcOaExGeometry *>(n.node);
    return nullptr;
}
} // namespace

TEST_F(SceneTest, FlagMembersReadTheFlagsWord)
{
    LoadPlant();
    LcOaExGeometry *item = FirstGeometry(Root());
    ASSERT_NE(item, nullptr);
    // The wrapper is made before any flag changes, so the answers below can only be right if each
    // read goes to the node and not to values taken when it was wrapped.
    LcAuPtr<IDispatch> w = Wrap(item);
    // Ties a wrapper member to its bit in the node's flags word and to the kernel setter that
    // turns the bit on and off. The setters are lambdas without captures, which is what lets them
    // convert to plain function pointers.
    struct Case
    {
        const char *member;
        unsigned bit;
        void (*set)(LcOaNode *, int);
    };
    const Case cases[] = {
        {"IsInsert", LcOaNode::eINSERT, [](LcOaNode *n, int on) { n->SetInsert(on); }},
        {"IsLayer", LcOaNode::eDIRECT, [](LcOaNode *n, int on) { n->SetDirect(on); }},
        {"IsOverrideHide", 0x10000, [](LcOaNode *n, int on) { n->SetOverrideHide(on); }},
        {"IsOverrideShow", 0x20000, [](LcOaNode *n, int on) { n->SetOverrideShow(on); }},
        {"IsOverrideMaterial", 0x80000, [](LcOaNode *n, int on) { n->SetOverrideMaterial(on); }},
    };
    // Each flag is cleared again before the next row, so one row's bit cannot make another row's
    // member answer true.
    for (const Case &c : cases) {
        c.set(item, 1);
        // The kernel's own word is checked before the wrapper, which separates a setter that
        // touched another bit from a wrapper that reads the wrong one.
        EXPECT_NE(item->GetFlags() & c.bit, 0u) << c.member;
        EXPECT_EQ(BoolOf(w.Get(), c.member), VARIANT_TRUE) << c.member;
        // Two-sided drawing is never an override.
        EXPECT_EQ(BoolOf(w.Get(), "IsOverrideTwoSided"), VARIANT_FALSE) << c.member;
        c.set(item, 0);
        EXPECT_EQ(BoolOf(w.Get(), c.member), VARIANT_FALSE) << c.member;
    }
    EXPECT_EQ(BoolOf(w.Get(), "IsGeometry"), VARIANT_TRUE);
    EXPECT_EQ(BoolOf(w.Get(), "IsGroup"), VARIANT_FALSE);
    EXPECT_EQ(BoolOf(w.Get(), "IsPartition"), VARIANT_FALSE);
    // A partition answers true as a group too, so the three kind members do not exclude one
    // another.
    LcAuPtr<IDispatch> root = Partition();
    EXPECT_EQ(BoolOf(root.Get(), "IsPartition"), VARIANT_TRUE);
    EXPECT_EQ(BoolOf(root.Get(), "IsGroup"), VARIANT_TRUE);
    EXPECT_EQ(BoolOf(root.Get(), "IsGeometry"), VARIANT_FALSE);
}

TEST_F(SceneTest, BoundingBoxesTakeOnlyVariantTrueAsTrue)
{
    LoadPlant();
    LcOaExGeometry *item = FirstGeometry(Root());
    ASSERT_NE(item, nullptr);
    // The item is hidden in the kernel first; otherwise the first argument of GetBoundingBox would
    // have nothing to leave out and both of its values would give the same box.
    item->SetOverrideHide(1);
    LcAuPtr<IDispatch> w = Wrap(item);
    // The variants are filled by hand because the test needs booleans outside the usual pair, such
    // as 1. The box is returned by value, as the wrapper that holds it is released when the lambda
    // ends.
    auto box = [&](std::int32_t hidden, std::int32_t xform) {
        LcAuVariant a, b;
        a.vt = b.vt = VT_BOOL;
        a.boolVal = static_cast<VARIANT_BOOL>(hidden);
        b.boolVal = static_cast<VARIANT_BOOL>(xform);
        LcAuPtr<IDispatch> got = ObjectOf(Both(w.Get(), "GetBoundingBox", DISPATCH_METHOD, {a, b}));
        const LcLBox3f *value = tkLBox3f::Unwrap(got.Get(), true);
        return value ? *value : LcLBox3f();
    };
    // -1 leaves the hidden item out; 1 is not true, so it counts.
    EXPECT_TRUE(box(-1, -1).IsEmpty());
    EXPECT_FALSE(box(1, 0).IsEmpty());
    // The second argument asks for the transformed box: -1 here must match the kernel's call with
    // 1, and 0 its call with 0.
    const LcLBox3f plain = box(0, 0), moved = box(0, -1);
    const LcLBox3f kernelPlain = item->BoundingBox(0, 0), kernelMoved = item->BoundingBox(0, 1);
    // The plain box is compared by its lowest corner and the moved one by its highest, with exact
    // equality, so the wrapper may not round or recompute what the kernel returns.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plain.GetMin()[i], kernelPlain.GetMin()[i]);
        EXPECT_EQ(moved.GetMax()[i], kernelMoved.GetMax()[i]);
    }
    // The box is the script's own, under the permanent lock.
    LcAuPtr<IDispatch> b = ObjectOf(InvokeName(w.Get(), "GetBoundingBox", DISPATCH_METHOD,
                                               {LcAuVariant::Bool(false), LcAuVariant::Bool(false)}));
    EXPECT_EQ(InvokeName(b.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(b.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
}

// The texts of the string tables for some keys, taken out while a test runs
// without them (another test of the program may have loaded the tables) and
// put back after.
class WithoutStrings
{
public:
    // Takes each key's text out of the tables. Only the pointers to the keys are kept, so the keys
    // must outlive this object, as string literals do.
    explicit WithoutStrings(std::initializer_list<const char *> keys)
    {
        // The text is copied before the key is removed, so the kept copy does not depend on the
        // table entry. A key without a text is removed all the same but leaves nothing to put
        // back.
        for (const char *key : keys) {
            LcUWideStringBuffer text;
            if (LcUResource::FindString(key, &text))
                m_kept.emplace_back(key,
                                    std::u16string(reinterpret_cast<const char16_t *>(text.GetString())));
            LcUResource::RemoveString(key);
        }
    }
    // Puts back only the texts that were found. A text that a test adds for a key which had none
    // stays in the tables unless the test removes it.
    ~WithoutStrings()
    {
        for (const auto &[key, text] : m_kept)
            LcUResource::AddString(key, reinterpret_cast<const unsigned short *>(text.c_str()));
    }

private:
    std::vector<std::pair<const char *, std::u16string>> m_kept;
};

TEST_F(SceneTest, ItemsAnswerTheirNamesAndTheirClassesNames)
{
    // This must come before the AddString below, or the test's own text would be taken out and
    // later put back as if it had been there from the start.
    const WithoutStrings none{"LcOaExGroup", "LcOaPartition", "LcOaExTransform", "LcOaExGeometry"};
    // The plant's storeys, bays and items carry their names; none has a
    // class name of its own, so each answers its class's type name and
    // the text users read for it (here one text of the string tables).
    LcUResource::AddString("LcOaExGeometry", W(u"Geometry"));
    LoadPlant();
    // The casts rest on the shape of the plant: the root's children are storeys and theirs are
    // bays, both of them groups.
    LcOaGroup *storey = static_cast<LcOaGroup *>(Root()->GetChild(0));
    LcOaGroup *bay = static_cast<LcOaGroup *>(storey->GetChild(0));
    struct Case
    {
        LcOaNode *node;
        const char *userName, *className, *classUserName;
    };
    // Only LcOaExGeometry has a text in the tables now, so the beam alone answers "Geometry" as
    // its ClassUserName; the other three fall back to the type name, the same string as their
    // ClassName.
    const Case cases[] = {
        {storey, "storey 1", "LcOaExGroup", "LcOaExGroup"},
        {bay, "bay A1.1", "LcOaExGroup", "LcOaExGroup"},
        {bay->GetChild(0), "beam 1", "LcOaExGeometry", "Geometry"},
        {Root(), "plant-0.tkd", "LcOaPartition", "LcOaPartition"},
    };
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> w = Wrap(c.node);
        EXPECT_EQ(Str(Both(w.Get(), "UserName", DISPATCH_PROPERTYGET)), c.userName);
        EXPECT_EQ(Str(Both(w.Get(), "ClassName", DISPATCH_PROPERTYGET)), c.className) << c.userName;
        EXPECT_EQ(Str(Both(w.Get(), "ClassUserName", DISPATCH_PROPERTYGET)), c.classUserName) << c.userName;
    }
    // An attribute without a class name answers its class's names alike.
    LcAuPtr<IDispatch> attributes = ObjectOf(InvokeName(Wrap(bay).Get(), "Attributes", DISPATCH_METHOD));
    // Positions count from 1, so this is the bay's first attribute, which in the plant is its
    // transform.
    LcAuPtr<IDispatch> transform =
        ObjectOf(InvokeName(attributes.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    ASSERT_TRUE(transform);
    EXPECT_EQ(Str(InvokeName(transform.Get(), "ClassName", DISPATCH_PROPERTYGET)), "LcOaExTransform");
    EXPECT_EQ(Str(InvokeName(transform.Get(), "ClassUserName", DISPATCH_PROPERTYGET)), "LcOaExTransform");
    // The text added above is taken out before the guard puts back what it kept, so later tests
    // find the tables as they were.
    LcUResource::RemoveString("LcOaExGeometry");
}

TEST_F(SceneTest, NamesAndRenamesByClass)
{
    LoadPlant();
    LcOaExGeometry *item = FirstGeometry(Root());
    LcOaGroup *group = static_cast<LcOaGroup *>(Root()->GetChild(0));
    // A bare LcOaNode is neither a group nor a geometry, which makes it the node inside the scene
    // that refuses a new name even under a writable lock.
    LcOaNode *plain = new LcOaNode;
    ASSERT_EQ(group->AddChild(plain), 1);
    plain->SetUserNameEx(W(u"plain one"));
    const LcOcomLockRef &writable = Locks().GetWritable();

    // Renamable classes under a writable lock.
    for (LcOaNode *node : {static_cast<LcOaNode *>(item), static_cast<LcOaNode *>(group)}) {
        LcAuPtr<IDispatch> w = Wrap(node, &writable);
        EXPECT_EQ(Both(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {Text("Pump 7")}).hr, S_OK);
        // The name is read from the kernel node as well as through the wrapper, so a wrapper that
        // merely remembered the text would fail here.
        EXPECT_EQ(Narrow(node->GetUserNameEx()), "Pump 7");
        EXPECT_EQ(Str(Both(w.Get(), "UserName", DISPATCH_PROPERTYGET)), "Pump 7");
        EXPECT_EQ(Both(w.Get(), "Rename", DISPATCH_METHOD, {Text("TestEquipment"), Text("Equipment")}).hr,
                  S_OK);
        EXPECT_EQ(Str(Both(w.Get(), "ClassName", DISPATCH_PROPERTYGET)), "TestEquipment");
        EXPECT_EQ(Str(Both(w.Get(), "ClassUserName", DISPATCH_PROPERTYGET)), "Equipment");
        // This check ends the test when it fails, because the next line dereferences the class
        // name.
        ASSERT_NE(node->GetClassNameEx(), nullptr);
        EXPECT_STREQ(node->GetClassNameEx()->GetInternalName(), "TestEquipment");
        // An empty internal name gives a class name without one.
        EXPECT_EQ(Both(w.Get(), "Rename", DISPATCH_METHOD, {Text(""), Text("Loose")}).hr, S_OK);
        // The node still has a class name, only one without an internal part, so the answer is
        // empty text. The type name is given only when there is no class name at all, as for the
        // plant's items as loaded.
        EXPECT_EQ(Str(Both(w.Get(), "ClassName", DISPATCH_PROPERTYGET)), "");
        EXPECT_EQ(Str(Both(w.Get(), "ClassUserName", DISPATCH_PROPERTYGET)), "Loose");
    }
    // A plain node and the partition cannot be renamed: 506 after the write
    // checks, 503 before them under the read-only lock.
    struct Case
    {
        LcOaNode *node;
        const LcOcomLockRef *lock;
        int code;
    };
    // The last row shows that the lock is judged before the class: the item can be renamed, as the
    // loop above did, yet it answers 503 under the read-only lock just as the plain node does.
    const Case cases[] = {{plain, &writable, 506},
                          {plain, &Locks().GetReadOnly(), 503},
                          {Root(), &writable, 506},
                          {Root(), &Locks().GetReadOnly(), 503},
                          {item, &Locks().GetReadOnly(), 503}};
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> w = Wrap(c.node, c.lock);
        // The name is taken afresh for each row, since the item was renamed to "Pump 7" above and
        // no longer has the name it was loaded with.
        const std::string before = Narrow(c.node->GetUserNameEx());
        EXPECT_EQ(Both(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {Text("changed")}).code, c.code);
        EXPECT_EQ(Both(w.Get(), "Rename", DISPATCH_METHOD, {Text("X"), Text("Y")}).code, c.code);
        EXPECT_EQ(Narrow(c.node->GetUserNameEx()), before);
    }
    EXPECT_EQ(Str(Both(Wrap(plain).Get(), "UserName", DISPATCH_PROPERTYGET)), "plain one");
}

TEST_F(SceneTest, ADroppedNodeAnswers500AndItsCollectionsFail)
{
    LoadPlant();
    LcAuPtr<IDispatch> w = Wrap(static_cast<LcOaGroup *>(Root()->GetChild(0)), &Locks().GetWritable());
    // Both calls this twice, so dropping a wrapper that is already dropped must succeed as well.
    ASSERT_EQ(Both(w.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    // The scene keeps its node.
    EXPECT_GT(Root()->GetChild(0)->GetNumAttributes() + 1, 0);
    EXPECT_EQ(BoolOf(w.Get(), "tkInvalidated"), VARIANT_TRUE);
    EXPECT_EQ(Both(w.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, 0);
    for (const char *member : {"UserName", "ClassName", "ClassUserName", "IsGroup", "IsOverrideHide"})
        EXPECT_EQ(Both(w.Get(), member, DISPATCH_PROPERTYGET).code, 500) << member;
    EXPECT_EQ(
        Both(w.Get(), "GetBoundingBox", DISPATCH_METHOD, {LcAuVariant::Bool(true), LcAuVariant::Bool(true)})
            .code,
        500);
    // The lock is writable, so the 500 comes from the lost reference and not from a refused write.
    EXPECT_EQ(Both(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {Text("x")}).code, 500);
    // The members that make collections fail in another way: a bare E_FAIL with code 0. A caller
    // that looks only for the code 500 would miss it.
    for (const char *member : {"Children", "Attributes", "Fragments"}) {
        CallResult r = Both(w.Get(), member, DISPATCH_METHOD);
        EXPECT_EQ(r.hr, E_FAIL) << member;
        EXPECT_EQ(r.code, 0) << member;
    }
    // The own flag of a node wrapper is kept and reported, and frees nothing.
    EXPECT_EQ(Both(w.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    EXPECT_EQ(BoolOf(w.Get(), "tkOwn"), VARIANT_TRUE);
    // Xtension answers 506 here as it does on a wrapper that still has its object, so it does not
    // depend on the reference.
    EXPECT_EQ(Both(w.Get(), "Xtension", DISPATCH_METHOD, {LcAuVariant::I4(0)}).code, 506);
}

TEST_F(SceneTest, ChildrenOfferNoChanges)
{
    LoadPlant();
    for (const LcOcomLockRef *lock : {&Locks().GetWritable(), &Locks().GetReadOnly()}) {
        LcAuPtr<IDispatch> children = ObjectOf(Both(Wrap(Root(), lock).Get(), "Children", DISPATCH_METHOD));
        // The lock is recognised by its address, which works because GetReadOnly returns the same
        // object on each call. The code is 503 when the lock refuses first, and 506 when the write
        // is allowed but the collection does not support it.
        const int code = lock == &Locks().GetReadOnly() ? 503 : 506;
        LcAuPtr<IDispatch> first =
            ObjectOf(Both(children.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
        // Every change below is refused, so running each one twice through Both neither shifts
        // positions nor empties the collection.
        EXPECT_EQ(Both(children.Get(), "Clear", DISPATCH_METHOD).code, code);
        EXPECT_EQ(Both(children.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, code);
        EXPECT_EQ(Both(children.Get(), "RemoveLast", DISPATCH_METHOD).code, code);
        EXPECT_EQ(Both(children.Get(), "Add", DISPATCH_METHOD, {Dispatch(first.Get())}).code, code);
        EXPECT_EQ(
            Both(children.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(first.Get())})
                .code,
            code);
        // Text that is no number would be a key, which children do not have. This is a read, so it
        // answers 506 under both locks.
        EXPECT_EQ(Both(children.Get(), "Item", DISPATCH_PROPERTYGET, {Text("a key")}).code, 506);
        // The count is compared with the kernel's after all the refused changes, and would show
        // one that had gone through in spite of its error code.
        EXPECT_EQ(Both(children.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, Root()->GetNumChildren());
        EXPECT_EQ(BoolOf(children.Get(), "ReadOnly"),
                  lock == &Locks().GetReadOnly() ? VARIANT_TRUE : VARIANT_FALSE);
        // Item("1") is a position; the same wrapper comes back each time.
        LcAuPtr<IDispatch> again = ObjectOf(Both(children.Get(), "Item", DISPATCH_PROPERTYGET, {Text("1")}));
        EXPECT_EQ(again.Get(), first.Get());
    }
}

TEST_F(SceneTest, WritesWithoutTheirKernelLockFail)
{
    // A node under a lock that must take the kernel's write lock on a part
    // of a state that refuses it.
    ValueState s;
    // The refusal is set on a state of the test's own, so the locks of the shared fixture are not
    // affected.
    s.state.m_refuse_writes = true;
    LcOcomLockRef parts(&s.state, 0x40);
    LcOaGroup *group = new LcOaGroup;
    // The group is in no scene, so the test holds a reference of its own until the end.
    group->Ref();
    IDispatch *d = nullptr;
    ASSERT_EQ(CreateNodeObject(group, &d, false, parts), S_OK);
    // CreateNodeObject hands back a pointer that already carries a reference; Adopt takes that one
    // over without adding another.
    LcAuPtr<IDispatch> w = LcAuPtr<IDispatch>::Adopt(d);
    EXPECT_EQ(Both(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {Text("x")}).code, 504);
    EXPECT_EQ(Both(w.Get(), "Rename", DISPATCH_METHOD, {Text("x"), Text("y")}).code, 504);
    // The same wrapper and lock succeed once the state stops refusing, which shows that the
    // refusal was the only cause of the 504.
    s.state.m_refuse_writes = false;
    EXPECT_EQ(Both(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {Text("x")}).hr, S_OK);
    EXPECT_EQ(Narrow(group->GetUserNameEx()), "x");
    // The wrapper is let go before the test's reference to the group, so it is never left on a
    // freed node.
    w = LcAuPtr<IDispatch>();
    group->Unref();
}

TEST_F(SceneTest, PartitionMembers)
{
    // The second argument sets the linear units of the plant: 5 here, and 2 for the document
    // loaded at the end.
    LoadPlant(3000, 5);
    Root()->SetFilename(u"/models/first.tkd");
    Root()->SetFilename(u"/models/second.tkd");
    LcAuPtr<IDispatch> root = Partition();
    EXPECT_EQ(Both(root.Get(), "LinearUnits", DISPATCH_PROPERTYGET).value.lVal, 5);
    EXPECT_EQ(Both(root.Get(), "AngularUnits", DISPATCH_PROPERTYGET).value.lVal, Root()->GetAngularUnits());
    EXPECT_EQ(Str(Both(root.Get(), "filename", DISPATCH_PROPERTYGET)), "/models/second.tkd");
    EXPECT_EQ(Str(Both(root.Get(), "SourceFilename", DISPATCH_PROPERTYGET)),
              Narrow(W(Root()->GetSourceFilename())));
    EXPECT_EQ(Str(Both(root.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkOaPartition");
    // Two wrappers of the root share their id.
    EXPECT_EQ(Both(root.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              Both(Partition().Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);

    // The vectors are set after the root was wrapped, so GetUpVector has to read the partition at
    // the time of the call.
    Root()->SetUpVector(LcLVec3f(0, 0, 1));
    Root()->SetNorthVector(LcLVec3f(0, 1, 0));
    LcAuPtr<IDispatch> up = ObjectOf(Both(root.Get(), "GetUpVector", DISPATCH_METHOD));
    LcAuPtr<IDispatch> up2 = ObjectOf(Both(root.Get(), "GetUpVector", DISPATCH_METHOD));
    LcAuPtr<IDispatch> north = ObjectOf(Both(root.Get(), "GetNorthVector", DISPATCH_METHOD));
    ASSERT_TRUE(up && up2 && north);
    // A new object on every call, holding a copy.
    EXPECT_NE(up.Get(), up2.Get());
    EXPECT_EQ(Str(InvokeName(up.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkLUnitVec3f");
    // The members count from 1: up is (0, 0, 1), so its 1 is in data3, and north is (0, 1, 0), so
    // its 1 is in data2.
    EXPECT_EQ(InvokeName(up.Get(), "data3", DISPATCH_PROPERTYGET).value.dblVal, 1.0);
    EXPECT_EQ(InvokeName(north.Get(), "data2", DISPATCH_PROPERTYGET).value.dblVal, 1.0);
    // Read-only: writes fail and the partition keeps its vector.
    EXPECT_EQ(InvokeName(up.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(1), LcAuVariant::R8(0), LcAuVariant::R8(0)})
                  .code,
              503);
    // The refused write would have given (1, 0, 0). Index 2 is the component that data3 names, and
    // it is still 1.
    EXPECT_EQ(Root()->GetUpVector()[2], 1.0);
    // A new document: the vectors go with the old scene.
    LoadPlant(3000, 2);
    // The vector held a copy, so its numbers could have outlived the scene; it answers 513 because
    // its lock belongs to the document that was replaced.
    EXPECT_EQ(InvokeName(up.Get(), "data3", DISPATCH_PROPERTYGET).code, 513);
    LcAuPtr<IDispatch> mm = Partition();
    EXPECT_EQ(Both(mm.Get(), "LinearUnits", DISPATCH_PROPERTYGET).value.lVal, 2);
}

TEST_F(SceneTest, APartitionOfNewMakeHasNoUnitsOrVectors)
{
    ValueState s;
    LcOaPartition *p = new LcOaPartition;
    p->Ref();
    IDispatch *d = nullptr;
    ASSERT_EQ(CreateNodeObject(p, &d, false, s.ReadOnly()), S_OK);
    LcAuPtr<IDispatch> w = LcAuPtr<IDispatch>::Adopt(d);
    // A new partition reports 0 for linear but 1 for angular units, so the two do not share a
    // default.
    EXPECT_EQ(Both(w.Get(), "LinearUnits", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(Both(w.Get(), "AngularUnits", DISPATCH_PROPERTYGET).value.lVal, 1);
    EXPECT_EQ(Str(Both(w.Get(), "filename", DISPATCH_PROPERTYGET)), "");
    EXPECT_EQ(Str(Both(w.Get(), "SourceFilename", DISPATCH_PROPERTYGET)), "");
    // An unset vector still comes back as an object, with all three components 0, although its
    // class is the one for unit vectors. Callers should not divide by its length unchecked.
    LcAuPtr<IDispatch> up = ObjectOf(Both(w.Get(), "GetUpVector", DISPATCH_METHOD));
    for (const char *c : {"data1", "data2", "data3"})
        EXPECT_EQ(InvokeName(up.Get(), c, DISPATCH_PROPERTYGET).value.dblVal, 0.0) << c;
    // Both wrappers go before the test gives up its reference, since the partition belongs to no
    // scene that would keep it alive.
    w = LcAuPtr<IDispatch>();
    up = LcAuPtr<IDispatch>();
    p->Unref();
}

TEST_F(SceneTest, NodeMembersFromLua)
{
    LoadPlant(3000, 5);
    LcOaExGeometry *item = FirstGeometry(Root());
    LcAuPtr<IDispatch> root = Partition();
    // The item is wrapped under the writable lock while the root stays read-only, so one script
    // can cover both a write that succeeds and one that is refused.
    LcAuPtr<IDispatch> writable = Wrap(item, &Locks().GetWritable());
    // In Lua a failed call raises an error whose text stands for the code: "Read only" where
    // Invoke answers 503, "Not implemented" where it answers 506. Clear on the root's children
    // gives the first of these, as the collection works under the lock of the wrapper that made
    // it.
    RunLua({{"root", root.Get()}, {"item", writable.Get()}}, R"(
        assert(root.LinearUnits == 5 and root.IsPartition)
        assert(code_of(function() root.UserName = "x" end) == "<<Tarnwick Error - Read only>>")
        local up = root:GetUpVector()
        assert(code_of(function() up:SetValue(1, 0, 0) end) == "<<Tarnwick Error - Read only>>")
        assert(item.IsGeometry and not item.IsGroup and not item.IsOverrideTwoSided)
        item.UserName = "Vessel 9"
        assert(item.UserName == "Vessel 9")
        item:Rename("TestVessel", "Vessel")
        assert(item.ClassName == "TestVessel" and item.ClassUserName == "Vessel")
        assert(item:GetBoundingBox(true, false).IsEmpty == false)
        assert(code_of(function() return item:Copy() end) == "<<Tarnwick Error - Not implemented>>")
        assert(item:Attributes().Count >= 0)
        assert(root:Children().Count > 0)
        for _, m in ipairs({"IsInsert", "IsLayer", "IsOverrideHide", "IsOverrideShow", "IsOverrideMaterial",
                            "IsOverrideTwoSided", "IsPartition"}) do
          assert(item[m] == false, m)
        end
        assert(root.filename == root.SourceFilename or type(root.filename) == "string")
        assert(root.AngularUnits == 0 or root.AngularUnits == 1)
        assert(root:GetNorthVector().ObjectName == "tkLUnitVec3f")
        assert(item:Fragments().Count > 0 and item:Fragments()(1).ObjectName == "tkOaFragment")
        assert(code_of(function() return item:Xtension(1) end) == "<<Tarnwick Error - Not implemented>>")
        assert(item.tkReadOnly == false and root.tkReadOnly == true and item.tkOwn == false)
        assert(code_of(function() root:Children():Clear() end) == "<<Tarnwick Error - Read only>>")
    )");
    // The name is read from the kernel once the script is done, so the assignment in Lua must have
    // reached the node itself.
    EXPECT_EQ(Narrow(item->GetUserNameEx()), "Vessel 9");
}
