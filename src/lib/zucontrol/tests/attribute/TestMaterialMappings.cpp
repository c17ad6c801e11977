// Material mappings for scripts over a stand-in materials element (a path
// dictionary element whose values name materials of a fixed list) in a
// real review of a plant: AddMapping grows the table only for a target not
// mapped before, maps all instances for any nonzero flag, refuses unknown
// materials and paths that lead nowhere; Remove and Clear change the
// element; the lock cases; and a mapping survives saving the document and
// opening it again.
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "attribute/tkOwMaterialMappings.h"
#include "dictelem/LcOpPathDictElement.h"
#include "element/LcOpElementT.h"
#include "find/tkOpFindSpec.h"
#include "scene/LcOaGroup.h"
#include "state/LcOpAutoLock.h"
#include "pathset/LcOaObjectProtocol.h"
#include "scene/tkOaPath.h"
#include "state/StateTestKit.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

namespace
{
constexpr DISPID kAddMapping = 1610809344, kFindExactMapping = 1610809345;

// The stand-in's materials, in list order; the second "Steel" is never found
// by name.
struct StandInMaterial
{
    const char *name;
};
// The position is what gets stored and saved, so the order matters to the numbers the tests
// expect: Steel is 0, Glass 1 and the Brass entry 3.
StandInMaterial g_materials[] = {{"Steel"}, {"Glass"}, {"Steel"}, {"Brass \xC3\xA9"}};
// Has to match the list above, as it bounds both the search by name and the values accepted on
// loading.
constexpr int kNumMaterials = 4;

// Values are the material's position in the list.
class MaterialIndexProtocol : public LcOaObjectProtocol
{
public:
    // The dictionary knows its values only as void pointers, so the cast back to int is needed for
    // a correct delete.
    void FreeObject(void *value) const override { delete static_cast<int *>(value); }
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        stream->WriteInt32(*static_cast<const int *>(value));
    }
    // Reads back the one Int32 that SaveObject writes; the two must change together.
    void *LoadObject(LcUReadStream *stream) const override
    {
        int v = stream->ReadInt32();
        // A failed read or a position outside the list gives null instead of a value. With four
        // materials, 0 to 3 are accepted and 4 or -1 are not.
        return stream->IsError() || v < 0 || v >= kNumMaterials ? nullptr : new int(v);
    }
    // A copy gets an int of its own, because FreeObject is called on values one by one and a
    // shared int would be deleted twice.
    void *CopyObject(const void *value) const override { return new int(*static_cast<const int *>(value)); }
};
// Elements are constructed with this object's address, so it has to outlive them; at namespace
// scope it does.
const MaterialIndexProtocol kIndexes;

// An LcOwMaterial here is just the address of a list entry in disguise. It may be compared or
// passed back, but not used as a real material.
LcOwMaterial *Handle(int index)
{
    return reinterpret_cast<LcOwMaterial *>(&g_materials[index]);
}

// The inverse of Handle, by pointer subtraction: the address of g_materials[3] gives 3. It holds
// only for pointers that Handle made.
int IndexOf(const LcOwMaterial *material)
{
    return static_cast<int>(reinterpret_cast<const StandInMaterial *>(material) - g_materials);
}

class StandInMaterialsElement : public LcOpElementT<StandInMaterialsElement, LcOpPathDictElement>,
                                public LcOwMaterialMappingElement
{
public:
    static constexpr const char *kClassName = "TestStandInMaterialsElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x9111;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    StandInMaterialsElement() : LcOpElementT(&kIndexes) {}

    LcOpElement *GetMappingElement() override { return this; }
    int GetNumMappings() const override { return GetDict().Size(); }
    // Appends to `out` without clearing it. Path entries come first, then node entries, and a new
    // collection numbers its items in that order. An entry has either the link or the node set and
    // the other null, which is how one instance is told from all instances.
    void GetMappings(std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const override
    {
        for (auto it = GetDict().BeginPaths(); it.IsValid(); it.Next())
            out->push_back(std::make_unique<LcOwMaterialMapping>(
                LcOwMaterialMapping{Handle(*static_cast<int *>(it.GetValue())), it.GetKey(), nullptr}));
        for (auto it = GetDict().BeginNodes(); it.IsValid(); it.Next())
            out->push_back(std::make_unique<LcOwMaterialMapping>(
                LcOwMaterialMapping{Handle(*static_cast<int *>(it.GetValue())), nullptr, it.GetKey()}));
    }
    // Returns the first match in list order, so \"Steel\" gives entry 0 and not entry 2. Null
    // means there is no such material, and the add then stops before it changes anything.
    LcOwMaterial *FindMaterialHandle(const char *name) const override
    {
        for (int i = 0; i < kNumMaterials; ++i)
            if (strcoll(g_materials[i].name, name) == 0)
                return Handle(i);
        return nullptr;
    }
    void GetMaterialName(LcOwMaterial *material, LcUStringBuffer *out) const override
    {
        out->SetString(reinterpret_cast<StandInMaterial *>(material)->name);
    }
    // Set: every removal is refused, as by an element that cannot take the edit.
    static inline bool s_refuse_removal = false;

    void RemoveAllMappings() override { EditDict().RemoveAll(1); }
    // Returns 0 for an unknown material before it allocates or edits. Otherwise the entry is keyed
    // by the link if there is one, else by the node.
    int DeltaAddMappingImpl(LcOpState *state, const char *name, const LcOaPathLink *link,
                            const LcOaNode *node) override
    {
        LcOwMaterial *material = FindMaterialHandle(name);
        if (!material)
            return 0;
        // Allocated with new because the dictionary releases its values through FreeObject.
        int *value = new int(IndexOf(material));
        return link ? DeltaAddEntry(state, GetClassIndex(), link, value)
                    : DeltaAddEntry(state, GetClassIndex(), node, value);
    }
    // The material's name is not needed: the dictionary holds one entry per link or node, so the
    // key alone finds the mapping.
    int DeltaRemoveMapping(LcOpState *state, const char *, const LcOwMaterialMapping &mapping) override
    {
        // Stops before the dictionary is touched, so a refused removal leaves the mapping as it
        // was.
        if (s_refuse_removal)
            return 0;
        return mapping.m_link ? DeltaRemoveEntry(state, GetClassIndex(), mapping.m_link)
                              : DeltaRemoveEntry(state, GetClassIndex(), mapping.m_node);
    }
};

class MaterialMappings : public statetest::StateFixture
{
protected:
    void SetUp() override
    {
        LcOpPathDictElement::Initialise();
        StandInMaterialsElement::Initialise();
        StateFixture::SetUp();
        // Leaves of the plant that have an instance.
        std::vector<LcOaNode *> work{m_kernel->EditRootPartition()};
        // Walks the tree depth first with its own stack and stops at three leaves, the number the
        // tests use.
        while (!work.empty() && m_leaves.size() < 3) {
            LcOaNode *n = work.back();
            work.pop_back();
            if (n->IsGroup()) {
                auto *g = static_cast<LcOaGroup *>(n);
                // Pushed from last to first, so that children are taken off the stack in their own
                // order and the leaves come out in tree order.
                for (int i = g->GetNumChildren() - 1; i >= 0; --i)
                    work.push_back(g->GetChild(i));
            } else if (n->GetFirstInstance()) {
                // A leaf without an instance is passed over, because PathOf builds its path from
                // the first instance.
                m_leaves.push_back(n);
            }
        }
        ASSERT_EQ(m_leaves.size(), 3u);
    }
    // The reverse of SetUp: the kernel goes first, while the classes of its elements are still
    // registered.
    void TearDown() override
    {
        StateFixture::TearDown();
        StandInMaterialsElement::Terminate();
        LcOpPathDictElement::Terminate();
    }

    // The element, made by an edit of its class when missing (an edit the
    // automation objects did not make: made before any collection).
    StandInMaterialsElement *Element()
    {
        const LcOpElementClass *c = StandInMaterialsElement::GetClass();
        // An existing element is returned as it is, so repeated calls do not edit the document
        // again.
        if (const StandInMaterialsElement *e =
                StandInMaterialsElement::Get(static_cast<const LcOpState *>(m_kernel.get())))
            return const_cast<StandInMaterialsElement *>(e);
        // Creating the element is an edit of the document, and EditElement has to be handed a lock
        // on the class for it.
        LcOpAutoLock write(c, m_kernel.get(), 0);
        return static_cast<StandInMaterialsElement *>(m_kernel->EditElement(c->GetIndex(), write));
    }
    // A new collection over the element under an element lock of its class.
    LcAuPtr<IDispatch> Collection(bool readOnly = false)
    {
        StandInMaterialsElement *e = Element();
        EXPECT_NE(e, nullptr);
        LcOcomLockRef lock(StandInMaterialsElement::GetClass(), m_kernel.get(), 0);
        IDispatch *made = nullptr;
        // The read-only variant is derived from the same lock, so the two collections differ in
        // nothing but the right to write.
        EXPECT_EQ(tkOwMaterialMappingsColl::Make(e, readOnly ? lock.ReadOnlyLockRef() : lock, &made), S_OK);
        return LcAuPtr<IDispatch>::Adopt(made);
    }
    // The path leads to the leaf's first instance, which is why the tests look up one-instance
    // entries with GetFirstInstance().
    LcAuPtr<IDispatch> PathOf(const LcOaNode *leaf)
    {
        IDispatch *path = nullptr;
        EXPECT_TRUE(tkMakePathObject(leaf->GetFirstInstance(),
                                     LcOcomLockSet::Of(m_kernel.get())->GetWritable(), &path));
        return LcAuPtr<IDispatch>::Adopt(path);
    }
    // The flag is a short and not a bool, so that a test can pass a value such as 1, which is
    // neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). The call goes by id; calls by name are
    // written out in the tests.
    CallResult Add(IDispatch *coll, const char *material, IDispatch *path, short allInstances)
    {
        LcAuVariant flag;
        flag.vt = VT_BOOL;
        flag.boolVal = allInstances;
        return InvokeId(coll, kAddMapping, DISPATCH_METHOD,
                        {LcAuVariant::Str(material), Dispatch(path), flag});
    }
    int Count(IDispatch *coll) { return InvokeName(coll, "Count", DISPATCH_PROPERTYGET).value.lVal; }

    std::vector<LcOaNode *> m_leaves;
};
} // namespace

TEST_F(MaterialMappings, AddMappingGrowsTheTableOnlyForANewTarget)
{
    LcAuPtr<IDispatch> coll = Collection();
    ASSERT_EQ(Count(coll.Get()), 0);
    LcAuPtr<IDispatch> a = PathOf(m_leaves[0]), b = PathOf(m_leaves[1]);

    CallResult r = Add(coll.Get(), "Glass", a.Get(), VARIANT_FALSE);
    ASSERT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(Count(coll.Get()), 1);
    void *value = nullptr;
    // Looked up by the link, since the flag was false. The value 1 is the position of Glass.
    ASSERT_TRUE(Element()->Find(m_leaves[0]->GetFirstInstance(), &value));
    EXPECT_EQ(*static_cast<int *>(value), 1);

    // The same target again: the table keeps one entry, the item stays.
    r = InvokeName(coll.Get(), "AddMapping", DISPATCH_METHOD,
                   {LcAuVariant::Str("Steel"), Dispatch(a.Get()), LcAuVariant::Bool(false)});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    // False does not mean failure here: hr is S_OK, and the result says only that the target was
    // mapped already. The material still changes, from 1 to 0.
    EXPECT_EQ(r.value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Count(coll.Get()), 1);
    EXPECT_EQ(Element()->GetNumMappings(), 1);
    ASSERT_TRUE(Element()->Find(m_leaves[0]->GetFirstInstance(), &value));
    EXPECT_EQ(*static_cast<int *>(value), 0) << "the first material of that name";

    // Any nonzero flag maps every instance of the tail node.
    r = Add(coll.Get(), "Brass \xC3\xA9", b.Get(), 1);
    ASSERT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.boolVal, VARIANT_TRUE);
    // Looked up by the node this time: with the flag set, the entry belongs to the node and not to
    // one of its instances.
    EXPECT_TRUE(Element()->Find(m_leaves[1], &value));
    EXPECT_EQ(*static_cast<int *>(value), 3);
    LcAuPtr<IDispatch> item = statetest::AsDispatch(
        InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(2)}).value);
    EXPECT_EQ(InvokeName(item.Get(), "AllInstances", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(item.Get(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    LcAuPtr<IDispatch> shown =
        statetest::AsDispatch(InvokeName(item.Get(), "path", DISPATCH_PROPERTYGET).value);
    ASSERT_TRUE(shown);
    // The entry holds no link, only the node, so the item has to find a path by itself; it shows
    // the node's first instance.
    EXPECT_EQ(tkOaPath::Unwrap(shown.Get(), true)->FindLink(), m_leaves[1]->GetFirstInstance());

    // A second collection lists one-instance entries, then all-instances ones.
    LcAuPtr<IDispatch> listed = Collection();
    ASSERT_EQ(Count(listed.Get()), 2);
    LcAuPtr<IDispatch> first = statetest::AsDispatch(
        InvokeName(listed.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    // Item 1 is the one-instance mapping of the first leaf, as GetMappings lists path entries
    // before node entries.
    EXPECT_EQ(InvokeName(first.Get(), "AllInstances", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(first.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOwMaterialMapping");
}

TEST_F(MaterialMappings, RefusedAdditionsChangeNothing)
{
    LcAuPtr<IDispatch> coll = Collection();
    LcAuPtr<IDispatch> a = PathOf(m_leaves[0]);
    // An empty path leads nowhere in the scene.
    tkOaPath *empty = tkOaPath::MakeOwned(LcOcomLockSet::Of(m_kernel.get())->GetPermanent());
    ASSERT_NE(empty, nullptr);
    LcAuPtr<IDispatch> nowhere = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOaPath3 *>(empty));
    // Serves as a valid automation object that is not a path, for the 505 case.
    LcAuPtr<IDispatch> other = Collection(); // no path
    struct Case
    {
        const char *material;
        IDispatch *path;
        int code;
    };
    // The first three fail on the name: one not in the list, one that differs in case, and an
    // empty one. The next two fail on the path, being null or empty. These five answer 500, while
    // an object of the wrong kind answers 505.
    const Case cases[] = {
        {"Copper", a.Get(), 500}, {"steel", a.Get(), 500},       {"", a.Get(), 500},
        {"Glass", nullptr, 500},  {"Glass", nowhere.Get(), 500}, {"Glass", other.Get(), 505}};
    for (const Case &c : cases) {
        CallResult r = Add(coll.Get(), c.material, c.path, VARIANT_FALSE);
        // hr is the same for all six cases; only the code tells them apart.
        EXPECT_EQ(r.hr, static_cast<HRESULT>(0x80040000u)) << c.material;
        EXPECT_EQ(r.code, c.code) << c.material;
    }
    EXPECT_EQ(Count(coll.Get()), 0);
    // The element is asked as well as the collection, because an edit could have reached it
    // without an item being added.
    EXPECT_EQ(Element()->GetNumMappings(), 0);

    // Never offered: FindExactMapping, and putting items in.
    EXPECT_EQ(
        InvokeId(coll.Get(), kFindExactMapping, DISPATCH_METHOD, {Dispatch(a.Get()), LcAuVariant::Bool(true)})
            .code,
        506);
    EXPECT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(a.Get())}).code, 506);
    EXPECT_EQ(InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 506);
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("Glass")}).code, 506);
    // Last is offered, unlike the members above, but the collection is empty, so the answer is 507
    // and not 506.
    EXPECT_EQ(InvokeName(coll.Get(), "Last", DISPATCH_METHOD).code, 507);
}

TEST_F(MaterialMappings, RemoveAndClearChangeTheElement)
{
    LcAuPtr<IDispatch> coll = Collection();
    for (int i = 0; i < 3; ++i) {
        LcAuPtr<IDispatch> p = PathOf(m_leaves[static_cast<std::size_t>(i)]);
        // The third leaf is mapped for all instances, so the element holds two path entries and
        // one node entry, and Clear has both kinds to remove.
        ASSERT_EQ(Add(coll.Get(), "Glass", p.Get(), i == 2 ? VARIANT_TRUE : VARIANT_FALSE).value.boolVal,
                  VARIANT_TRUE);
    }
    // Held across the removal, to see what an item answers once its mapping is gone.
    LcAuPtr<IDispatch> removed = statetest::AsDispatch(
        InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    // A removal the element refuses keeps the item and the mapping.
    StandInMaterialsElement::s_refuse_removal = true;
    EXPECT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 500);
    StandInMaterialsElement::s_refuse_removal = false;
    // Both counts matter: dropping the item while the element kept its mapping would leave the two
    // out of step.
    EXPECT_EQ(Count(coll.Get()), 3);
    EXPECT_EQ(Element()->GetNumMappings(), 3);
    ASSERT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(Count(coll.Get()), 2);
    void *value = nullptr;
    EXPECT_FALSE(Element()->Find(m_leaves[0]->GetFirstInstance(), &value));
    EXPECT_EQ(Element()->GetNumMappings(), 2);
    // The item taken out still describes the mapping it was.
    LcAuPtr<IDispatch> shown =
        statetest::AsDispatch(InvokeName(removed.Get(), "path", DISPATCH_PROPERTYGET).value);
    EXPECT_EQ(tkOaPath::Unwrap(shown.Get(), true)->FindLink(), m_leaves[0]->GetFirstInstance());
    // Two items are left, so 3 is past the end and gives 507.
    EXPECT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(3)}).code, 507);
    // Items are not put in by scripts, once the index is one of the collection.
    LcAuPtr<IDispatch> p = PathOf(m_leaves[0]);
    // Index 1 is valid, so the answer is 506 for the member itself; an index out of range would
    // hide that.
    EXPECT_EQ(InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(p.Get())}).code,
              506);
    EXPECT_EQ(
        InvokeName(coll.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(p.Get())}).code,
        506);
    EXPECT_EQ(
        InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1), Dispatch(p.Get())}).code,
        506);
    EXPECT_EQ(Count(coll.Get()), 2);

    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Count(coll.Get()), 0);
    EXPECT_EQ(Element()->GetNumMappings(), 0);
    // Size counts path and node entries together; this checks the all-instances entry by itself.
    EXPECT_EQ(Element()->GetDict().GetNumNodes(), 0);
}

TEST_F(MaterialMappings, LockCases)
{
    LcAuPtr<IDispatch> a = PathOf(m_leaves[0]);
    LcAuPtr<IDispatch> writable = Collection();
    ASSERT_EQ(Add(writable.Get(), "Glass", a.Get(), VARIANT_FALSE).hr, S_OK);
    LcAuPtr<IDispatch> ro = Collection(true);
    EXPECT_EQ(InvokeName(ro.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The second leaf is not mapped yet, so an Add that got through would raise the element's
    // count, which is checked below.
    EXPECT_EQ(Add(ro.Get(), "Glass", PathOf(m_leaves[1]).Get(), VARIANT_FALSE).code, 503);
    EXPECT_EQ(InvokeName(ro.Get(), "Clear", DISPATCH_METHOD).code, 503);
    EXPECT_EQ(InvokeName(ro.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 503);
    EXPECT_EQ(Element()->GetNumMappings(), 1);
    // A new document: every member answers 513.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Add(writable.Get(), "Glass", a.Get(), VARIANT_FALSE).code, 513);
    EXPECT_EQ(InvokeName(writable.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(writable.Get(), "Clear", DISPATCH_METHOD).code, 513);
}

TEST_F(MaterialMappings, AMappingSurvivesSavingAndReopening)
{
    LcAuPtr<IDispatch> coll = Collection();
    LcAuPtr<IDispatch> a = PathOf(m_leaves[0]), b = PathOf(m_leaves[1]);
    // One mapping of each kind, made from a script. The unknown material and FindExactMapping have
    // to raise errors that the script can catch, leaving the two mappings as they are.
    RunLua({{"maps", coll.Get()}, {"a", a.Get()}, {"b", b.Get()}},
           "assert(maps:AddMapping('Glass', a, false) == true)\n"
           "assert(maps:AddMapping('Steel', b, true) == true)\n"
           "assert(maps.Count == 2)\n"
           "assert(maps:Item(2).AllInstances == true)\n"
           "assert(code_of(function() maps:AddMapping('Copper', a, false) end) ~= '')\n"
           "assert(code_of(function() maps:FindExactMapping(a, false) end) ~= '')\n");
    const std::string saved = m_folder.Path() + "/mapped.tkd";
    std::u16string name(saved.begin(), saved.end());
    ASSERT_EQ(m_kernel->SaveFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr), 1);
    // Open() has to find the saved file here, so the name is set before the call.
    m_document = saved;
    ASSERT_EQ(Open(), 0);
    // The old collection belongs to the document that was closed, so it is of no use for checking
    // what was loaded.
    EXPECT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);

    // Read with Get and not with Element(), which would make an empty element if none had been
    // loaded and so hide the loss.
    const auto *element = StandInMaterialsElement::Get(static_cast<const LcOpState *>(m_kernel.get()));
    ASSERT_NE(element, nullptr);
    // One of each, so the kind of key survived too: Glass was mapped for one instance, Steel for
    // all of them.
    ASSERT_EQ(element->GetDict().GetNumPaths(), 1);
    ASSERT_EQ(element->GetDict().GetNumNodes(), 1);
    LcAuPtr<IDispatch> again = Collection();
    ASSERT_EQ(Count(again.Get()), 2);
    LcAuPtr<IDispatch> first = statetest::AsDispatch(
        InvokeName(again.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    LcAuPtr<IDispatch> path =
        statetest::AsDispatch(InvokeName(first.Get(), "path", DISPATCH_PROPERTYGET).value);
    // The reopened item is the same item of the model, by its caption path.
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(path.Get(), "Serialise", DISPATCH_PROPERTYGET).value.bstrVal),
              LcAuNarrowBstr(InvokeName(a.Get(), "Serialise", DISPATCH_PROPERTYGET).value.bstrVal));
    void *value = nullptr;
    ASSERT_TRUE(element->Find(element->GetDict().BeginPaths().GetKey(), &value));
    // The one path entry is Glass, position 1, which has gone through SaveObject and LoadObject.
    EXPECT_EQ(*static_cast<int *>(value), 1);
}
