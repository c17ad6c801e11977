// Saved views by automation over standalone trees: names, types, adopting
// new views into groups (and refusing what is not new, not a saved view of
// an insertable kind, or the group itself), the classes the children are
// listed by, removal destroying a subtree whose wrappers and collections
// then answer 513, the cached anonymous view and what setting it takes,
// copies of whole subtrees, animation looping and smoothing, and the lock
// cases, from C++ and from Lua.
#include "ViewTestKit.h"
#include "view/tkOpGroupView.h"
#include "view/tkOpComment.h"
#include "view/tkOpView.h"
#include "view/tkSavedViewsColl.h"

using namespace viewtest;

namespace
{
// kSavedViews and kAnonView share one value without a clash, since a dispatch id has meaning only
// within the object it is called on: one is used on groups, the other on views.
constexpr DISPID kName = 0x60030000, kType = 0x60030002, kComments = 0x60030003, kSavedViews = 0x60040000,
                 kAnonView = 0x60040000, kLooped = 0x60050000, kSmoothing = 0x60050002;

// A plain group view, as documents of other writers may hold.
class PlainGroup : public LcOpGroupView
{
public:
    PlainGroup() : LcOpGroupView(eGROUP) {}
    // The null result is what the wrapper's Copy meets when NamesAndTypes expects 506 from it.
    LcOpSavedView *Copy() const override { return nullptr; }
    void SerialiseXML(LcUXMLStream *) override {}
};

// Takes null as the empty text, so a kernel name that was not set can be compared without a check
// first.
std::u16string U16(const unsigned short *text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(char16_t(*text));
    return s;
}

// A failed get gives its code in angle brackets, so a destroyed view reads "<513>" and cannot be
// mistaken for a view whose name is empty.
std::string Name(IDispatch *view)
{
    CallResult r = InvokeName(view, "name", DISPATCH_PROPERTYGET);
    return r.value.vt == VT_BSTR ? LcAuNarrowBstr(r.value.bstrVal) : "<" + std::to_string(r.code) + ">";
}

std::string ObjectName(IDispatch *o)
{
    return LcAuNarrowBstr(InvokeName(o, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal);
}

struct SavedViewTest : ::testing::Test
{
    ValueState s;

    // A new view of the class W as the state's factory makes it.
    template <class W>
    LcAuPtr<IDispatch> New(const char *name = nullptr)
    {
        // The last argument makes the wrapper the owner of the new kernel object, and the
        // permanent lock goes with a view that is in no tree yet. This is the state the
        // collections accept as new; adoption ends it.
        LcAuPtr<IDispatch> v = s.Make<W>(new typename W::KernelType(), s.Permanent(), true);
        if (name) {
            EXPECT_EQ(InvokeName(v.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        }
        return v;
    }
    LcAuPtr<IDispatch> Children(IDispatch *group)
    {
        // Each call hands out a collection with a count of its own, which the stale collection
        // test relies on when it holds two over one group.
        CallResult r = InvokeId(group, kSavedViews, DISPATCH_METHOD);
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return ObjectOf(r);
    }
    LcAuPtr<IDispatch> Item(IDispatch *coll, int i)
    {
        return ObjectOf(InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}));
    }
    // The names of the children, with the class each is listed by.
    std::string List(IDispatch *group)
    {
        // Asks for a new collection each time, so the result shows what the group holds now even
        // when a test holds a stale one. A group with one view "a" gives "a:tkOpView;". It goes
        // one level deep, so grandchildren need a List of their own.
        LcAuPtr<IDispatch> coll = Children(group);
        std::string out;
        int n = InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
        for (int i = 1; i <= n; ++i) {
            LcAuPtr<IDispatch> v = Item(coll.Get(), i);
            out += Name(v.Get()) + ":" + ObjectName(v.Get()) + ";";
        }
        return out;
    }
};
} // namespace

TEST_F(SavedViewTest, NamesAndTypes)
{
    struct Case
    {
        LcAuPtr<IDispatch> view;
        int type;
        const char *objectName;
    };
    // The plain group has no wrapper class to be made from, so it is reached as a child listed by
    // a folder. root comes before cases and so is destroyed after the wrappers that point into it.
    LcOpFolderView root;
    root.AddChild(new PlainGroup);
    LcAuPtr<IDispatch> rootColl = tkSavedViewsColl::Make(&root, s.Writable());
    // The row order is relied on below, where cases[3] is the plain group. It answers type 3 but
    // is listed by the base class tkOpSavedView.
    Case cases[] = {{New<tkOpView>(), 0, "tkOpView"},
                    {New<tkOpAnimView>(), 1, "tkOpAnimView"},
                    {New<tkOpCutView>(), 2, "tkOpCutView"},
                    {Item(rootColl.Get(), 1), 3, "tkOpSavedView"},
                    {New<tkOpFolderView>(), 4, "tkOpFolderView"}};
    for (bool byName : {false, true}) {
        for (Case &c : cases) {
            IDispatch *v = c.view.Get();
            CallResult type = byName ? InvokeName(v, "Type", DISPATCH_PROPERTYGET)
                                     : InvokeId(v, kType, DISPATCH_PROPERTYGET);
            EXPECT_EQ(type.value.lVal, c.type) << c.objectName;
            EXPECT_EQ(ObjectName(v), c.objectName);
            auto put = [&](LcAuVariant value) {
                return byName ? InvokeName(v, "name", DISPATCH_PROPERTYPUT, {value})
                              : InvokeId(v, kName, DISPATCH_PROPERTYPUT, {value});
            };
            ASSERT_EQ(put(LcAuVariant::Str("Nord-Ansicht Ü")).hr, S_OK);
            EXPECT_EQ(Name(v), "Nord-Ansicht Ü");
            ASSERT_EQ(put(LcAuVariant::Str("")).hr, S_OK);
            EXPECT_EQ(Name(v), "");
            LcAuVariant null;
            null.vt = VT_BSTR;
            null.bstrVal = nullptr;
            ASSERT_EQ(put(null).hr, S_OK);
            EXPECT_EQ(Name(v), "");
            // A name with an embedded NUL is cut there.
            LcAuVariant cut;
            cut.vt = VT_BSTR;
            const OLECHAR text[] = {'a', 'b', 0, 'c'};
            // SysAllocStringLen takes the length, so the BSTR keeps the NUL and the "c" behind it;
            // SysAllocString would stop at the NUL and leave nothing to cut.
            cut.bstrVal = SysAllocStringLen(text, 4);
            ASSERT_EQ(put(cut).hr, S_OK);
            EXPECT_EQ(Name(v), "ab");
        }
    }
    // The base interfaces each kind answers.
    struct Answers
    {
        IDispatch *view;
        bool group;
    };
    for (const Answers &a : {Answers{cases[0].view.Get(), false}, Answers{cases[1].view.Get(), true},
                             Answers{cases[2].view.Get(), false}, Answers{cases[4].view.Get(), true}}) {
        for (const IID *iid : {&IID_ItkOpSavedView, &IID_ItkOpGroupView}) {
            IUnknown *itf = nullptr;
            HRESULT hr = a.view->QueryInterface(*iid, reinterpret_cast<void **>(&itf));
            // The saved view interface is expected of all four, the group interface of the
            // animation and the folder alone. QueryInterface adds a reference on success, hence
            // the Release below.
            EXPECT_EQ(hr == S_OK, iid == &IID_ItkOpSavedView || a.group) << ObjectName(a.view);
            if (itf)
                itf->Release();
        }
    }
    // A plain group view has no copy.
    EXPECT_EQ(InvokeName(cases[3].view.Get(), "Copy", DISPATCH_METHOD).code, 506);
    // The plain group belongs to root; its wrapper was made by listing it and does not own it.
    EXPECT_EQ(InvokeName(cases[3].view.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
}

TEST_F(SavedViewTest, GroupsAdoptNewViewsOfTheInsertableKinds)
{
    LcAuPtr<IDispatch> folder = New<tkOpFolderView>("root");
    LcAuPtr<IDispatch> coll = Children(folder.Get());
    LcAuPtr<IDispatch> view = New<tkOpView>("view"), anim = New<tkOpAnimView>("anim"),
                       cut = New<tkOpCutView>("cut"), sub = New<tkOpFolderView>("sub");
    // Insert needs an element at the index; Add appends.
    EXPECT_EQ(
        InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(view.Get())}).code,
        507);
    ASSERT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(view.Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(anim.Get())}).hr, S_OK);
    // sub goes in front of the element at index 1, so the order becomes sub, view, anim although
    // sub came last.
    ASSERT_EQ(InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(sub.Get())}).hr,
              S_OK);
    // Key frames go into the animation the same way.
    ASSERT_EQ(InvokeName(Children(anim.Get()).Get(), "Add", DISPATCH_METHOD, {Dispatch(cut.Get())}).hr, S_OK);
    EXPECT_EQ(List(folder.Get()), "sub:tkOpFolderView;view:tkOpView;anim:tkOpAnimView;");
    // anim was filled after it had been adopted, so its wrapper still works on the same animation
    // within the tree.
    EXPECT_EQ(List(anim.Get()), "cut:tkOpCutView;");
    const LcOpFolderView *k = tkOpFolderView::Unwrap(folder.Get(), true);
    // GetChild counts from 0, so child 1 is Item 2. The pointers are equal because adoption moves
    // the view itself into the group and makes no copy.
    EXPECT_EQ(k->GetChild(1), tkOpView::Unwrap(view.Get(), true));
    EXPECT_EQ(k->GetChild(1)->GetParent(), k);
    // The adopted wrappers are part of the tree now.
    EXPECT_EQ(InvokeName(view.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // Listing gives back the wrapper that was adopted, so a script has one object for one view.
    EXPECT_EQ(Item(coll.Get(), 3).Get(), anim.Get());

    // Refused: the same view again, a view of the tree, an object that is no
    // saved view, the folder into itself or below itself; nothing changes.
    LcAuPtr<IDispatch> comment = s.Own<tkLPos3f>(LcLPos3f());
    LcAuPtr<IDispatch> subColl = Children(sub.Get());
    LcAuPtr<IDispatch> standalone = New<tkOpFolderView>("loop");
    LcAuPtr<IDispatch> inner = New<tkOpFolderView>("inner");
    ASSERT_EQ(
        InvokeName(Children(standalone.Get()).Get(), "Add", DISPATCH_METHOD, {Dispatch(inner.Get())}).hr,
        S_OK);
    struct Refused
    {
        IDispatch *coll, *object;
        int code;
    };
    // ownColl is the folder's own list and innerColl the one a level below. Adding the folder to
    // either would close a ring of parents, with no root left to own it.
    LcAuPtr<IDispatch> innerColl = Children(inner.Get()), ownColl = Children(standalone.Get());
    LcAuPtr<IDispatch> listed = Item(coll.Get(), 1);
    // The first two are in a tree already and answer 510, the third is of a foreign class and
    // answers 505. standalone is still new, so its 508 comes from the ring and not from its state.
    const Refused refused[] = {{coll.Get(), view.Get(), 510},
                               {coll.Get(), listed.Get(), 510},
                               {coll.Get(), comment.Get(), 505},
                               {ownColl.Get(), standalone.Get(), 508},
                               {innerColl.Get(), standalone.Get(), 508}};
    for (const Refused &r : refused) {
        EXPECT_EQ(InvokeName(r.coll, "Add", DISPATCH_METHOD, {Dispatch(r.object)}).code, r.code);
    }
    EXPECT_EQ(List(folder.Get()), "sub:tkOpFolderView;view:tkOpView;anim:tkOpAnimView;");
    EXPECT_EQ(InvokeName(standalone.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The name of a child is no lookup key either; Item wants an index.
    EXPECT_EQ(InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("view")}).code, 506);
}

TEST_F(SavedViewTest, RemovalDestroysTheSubtreeAndEverythingHandedOutLetsGo)
{
    LcAuPtr<IDispatch> folder = New<tkOpFolderView>("root");
    LcAuPtr<IDispatch> coll = Children(folder.Get());
    LcAuPtr<IDispatch> sub = New<tkOpFolderView>("sub"), view = New<tkOpView>("deep"),
                       keep = New<tkOpView>("keep"), last = New<tkOpCutView>("last");
    // The child goes into sub while sub is still standalone. When sub is adopted in turn, the
    // child's wrapper is retired, so the view has to be fetched again through the tree before it
    // is used.
    ASSERT_EQ(InvokeName(Children(sub.Get()).Get(), "Add", DISPATCH_METHOD, {Dispatch(view.Get())}).hr, S_OK);
    for (IDispatch *v : {sub.Get(), keep.Get(), last.Get()}) {
        ASSERT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(v)}).hr, S_OK);
    }
    // The folder's child, as the tree lists it now.
    view = Item(Children(sub.Get()).Get(), 1);
    ASSERT_EQ(Name(view.Get()), "deep");
    // Everything a script could hold of the subtree.
    LcAuPtr<IDispatch> subChildren = Children(sub.Get());
    // From here on the test collects what hangs below the view: its anonymous view, the viewpoint
    // of that, its clipping planes and its comments.
    LcAuPtr<IDispatch> anon = ObjectOf(InvokeId(view.Get(), kAnonView, DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> vp = ObjectOf(InvokeName(anon.Get(), "ViewPoint", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> planes = ObjectOf(InvokeName(anon.Get(), "ClippingPlanes", DISPATCH_METHOD));
    LcAuPtr<IDispatch> comments = ObjectOf(InvokeId(view.Get(), kComments, DISPATCH_METHOD));
    tkOpComment *rawComment = nullptr;
    ASSERT_EQ(tkOpComment::CreateStandalone(&s.state, s.Permanent(), &rawComment), S_OK);
    LcAuPtr<IDispatch> comment = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpComment *>(rawComment));
    // Once adopted, the comment belongs to the view and goes down with it. That differs from
    // removing it through the comments collection, which would hand it back to its wrapper.
    ASSERT_EQ(InvokeName(comments.Get(), "Add", DISPATCH_METHOD, {Dispatch(comment.Get())}).hr, S_OK);

    // Removing index 1 takes out sub, and with it the view and what the view holds. Views are
    // destroyed on removal, not given back to their wrappers as comments are.
    ASSERT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(List(folder.Get()), "keep:tkOpView;last:tkOpCutView;");
    for (IDispatch *gone : {sub.Get(), view.Get(), anon.Get(), vp.Get(), comment.Get()}) {
        EXPECT_EQ(InvokeName(gone, "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE)
            << ObjectName(gone);
        EXPECT_EQ(InvokeName(gone, "Copy", DISPATCH_METHOD).code, 513) << ObjectName(gone);
    }
    EXPECT_EQ(Name(view.Get()), "<513>");
    // Collections of something destroyed still answer Count, with 0, so a script's loop simply
    // ends. A change is refused with 513.
    for (IDispatch *gone : {subChildren.Get(), planes.Get(), comments.Get()}) {
        EXPECT_EQ(InvokeName(gone, "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(InvokeName(gone, "Clear", DISPATCH_METHOD).code, 513);
    }
    // The members that hand out further objects fail with a plain E_FAIL here, not with a code
    // such as 513, so the HRESULT is compared.
    EXPECT_EQ(InvokeName(sub.Get(), "SavedViews", DISPATCH_METHOD).hr, E_FAIL);
    EXPECT_EQ(InvokeName(view.Get(), "anonview", DISPATCH_PROPERTYGET).hr, E_FAIL);

    // Replace destroys what it replaces; RemoveLast and Clear too.
    ASSERT_EQ(InvokeName(coll.Get(), "Replace", DISPATCH_METHOD,
                         {LcAuVariant::I4(1), Dispatch(New<tkOpAnimView>("new").Get())})
                  .hr,
              S_OK);
    EXPECT_EQ(List(folder.Get()), "new:tkOpAnimView;last:tkOpCutView;");
    // keep had moved to index 1 when sub was removed, so it is the one Replace destroyed.
    EXPECT_EQ(Name(keep.Get()), "<513>");
    ASSERT_EQ(InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Name(last.Get()), "<513>");
    // Fetched so that a wrapper is held across Clear; the one Replace was given was a temporary.
    LcAuPtr<IDispatch> anim = Item(coll.Get(), 1);
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Name(anim.Get()), "<513>");
    // The folder itself is alive, so its empty collection answers with an index error and not with
    // 513.
    EXPECT_EQ(InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 507);
    EXPECT_EQ(InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 507);
    EXPECT_EQ(List(folder.Get()), "");

    // A standalone folder that goes takes its children's wrappers with it.
    LcAuPtr<IDispatch> child = New<tkOpView>("child");
    LcAuPtr<IDispatch> children;
    {
        // owner is the only pointer to the folder's wrapper. At the end of the block the wrapper
        // goes and destroys the folder it owns, while child and children are still held outside.
        LcAuPtr<IDispatch> owner = New<tkOpFolderView>("owner");
        children = Children(owner.Get());
        ASSERT_EQ(InvokeName(children.Get(), "Add", DISPATCH_METHOD, {Dispatch(child.Get())}).hr, S_OK);
    }
    EXPECT_EQ(Name(child.Get()), "<513>");
    // The collection does not keep its group alive. It was told of the end and refuses, although
    // the offered view is new and would fit.
    EXPECT_EQ(InvokeName(children.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpView>().Get())}).code,
              513);
}

TEST_F(SavedViewTest, AdoptionRetiresWhatTheStandaloneViewHandedOut)
{
    // A tree whose changes need a kernel lock the state refuses.
    LcOpFolderView root;
    LcOcomLockRef parts(&s.state, 0x1000);
    LcAuPtr<IDispatch> tree = tkSavedViewsColl::Make(&root, parts);
    LcAuPtr<IDispatch> view = New<tkOpView>("v"), folder = New<tkOpFolderView>("f"),
                       child = New<tkOpView>("c");
    // These objects are handed out before the adoption, while the view is still under the
    // permanent lock, and are used again after it.
    LcAuPtr<IDispatch> anon = ObjectOf(InvokeName(view.Get(), "anonview", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> vp = ObjectOf(InvokeName(anon.Get(), "ViewPoint", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> comments = ObjectOf(InvokeName(view.Get(), "Comments", DISPATCH_METHOD));
    LcAuPtr<IDispatch> children = Children(folder.Get());
    // child is adopted twice over: first into folder by itself, then into the tree as part of
    // folder. The second step is what retires its wrapper.
    ASSERT_EQ(InvokeName(children.Get(), "Add", DISPATCH_METHOD, {Dispatch(child.Get())}).hr, S_OK);
    for (IDispatch *v : {view.Get(), folder.Get()}) {
        // The lock of the tree still grants writes at this point; the refusal is switched on
        // further down.
        ASSERT_EQ(InvokeName(tree.Get(), "Add", DISPATCH_METHOD, {Dispatch(v)}).hr, S_OK);
    }
    // Handed out under the permanent lock, they would outlive the tree's
    // objects: they answer 513 now.
    EXPECT_EQ(InvokeName(anon.Get(), "ClippingPlanes", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(vp.Get(), "FocalDistance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    EXPECT_EQ(InvokeName(comments.Get(), "Clear", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(children.Get(), "Clear", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(Name(child.Get()), "<513>");
    // The adopted wrappers hand out new objects under the tree's lock.
    EXPECT_EQ(Name(view.Get()), "v");
    // Only the wrapper of "c" was retired, not the view, and a new listing finds it again.
    EXPECT_EQ(List(folder.Get()), "c:tkOpView;");
    // From here the state refuses the lock for writing. Objects still under the permanent lock
    // would take the puts below, so a 504 shows that the new ones carry the tree's lock. The reads
    // that lead to them keep working.
    s.state.m_refuse_writes = true;
    LcAuPtr<IDispatch> fresh = ObjectOf(InvokeName(view.Get(), "anonview", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> freshVp = ObjectOf(InvokeName(fresh.Get(), "ViewPoint", DISPATCH_PROPERTYGET));
    EXPECT_EQ(InvokeName(freshVp.Get(), "FocalDistance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code,
              504);
    EXPECT_EQ(InvokeName(Item(Children(folder.Get()).Get(), 1).Get(), "name", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str("x")})
                  .code,
              504);
    s.state.m_refuse_writes = false;
    // The refused put left the child's name at "c".
    EXPECT_EQ(List(folder.Get()), "c:tkOpView;");
}

TEST_F(SavedViewTest, AnonViewIsCachedAndSettingItTakesViewpointAndPlanesOnly)
{
    LcAuPtr<IDispatch> view = New<tkOpView>("named");
    LcOpView *k = tkOpView::Unwrap(view.Get(), true);
    // A comment and the name are set beforehand, as the parts of the view that setting the
    // anonymous view must not touch.
    k->AddComment(reinterpret_cast<const unsigned short *>(u"kept"), 5);
    LcAuPtr<IDispatch> a = ObjectOf(InvokeId(view.Get(), kAnonView, DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> b = ObjectOf(InvokeName(view.Get(), "anonview", DISPATCH_PROPERTYGET));
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), b.Get());
    // The anonymous view is no object of its own but the LcOpAnonView base part of the view. Its
    // wrapper points into the view and must let go when the view does.
    EXPECT_EQ(tkOpAnonView::Unwrap(a.Get(), true), static_cast<LcOpAnonView *>(k));

    LcOpAnonView from;
    from.EditViewPoint()->SetFocalDistance(7);
    from.EditClipPlanes()->Edit(1);
    // The wrapper gets a copy of its own, so from stays on the stack as the value to compare with.
    LcAuPtr<IDispatch> given = s.Make<tkOpAnonView>(new LcOpAnonView(from), s.Permanent(), true);
    ASSERT_EQ(InvokeName(view.Get(), "anonview", DISPATCH_PROPERTYPUT, {Dispatch(given.Get())}).hr, S_OK);
    EXPECT_EQ(k->GetViewPoint(), from.GetViewPoint());
    EXPECT_EQ(k->GetClipPlanes(), from.GetClipPlanes());
    EXPECT_EQ(U16(k->GetName()), u"named");
    ASSERT_EQ(k->GetComments().Size(), 1);
    // a was handed out before the put and still works: the values were written into the same
    // object, which was not exchanged for the given one.
    EXPECT_EQ(R8(ObjectOf(InvokeName(a.Get(), "ViewPoint", DISPATCH_PROPERTYGET)).Get(), "FocalDistance"), 7);
    // Refused: another class.
    EXPECT_EQ(InvokeName(view.Get(), "anonview", DISPATCH_PROPERTYPUT, {Dispatch(view.Get())}).code, 505);

    // The view goes: its anonymous view wrapper answers 513.
    view = LcAuPtr<IDispatch>();
    // a was still held when the last pointer to the view went, and holding it did not keep the
    // view alive.
    EXPECT_EQ(InvokeName(a.Get(), "ClippingPlanes", DISPATCH_METHOD).code, 513);
}

TEST_F(SavedViewTest, CopiesCopyTheSubtreeAndAnimationSettings)
{
    LcAuPtr<IDispatch> anim = New<tkOpAnimView>("anim");
    // Both settings differ from a new animation's looping state or are checked by value below, so
    // the copy has to carry them over.
    ASSERT_EQ(InvokeId(anim.Get(), kLooped, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    ASSERT_EQ(InvokeId(anim.Get(), kSmoothing, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(7)}).hr, S_OK);
    LcAuPtr<IDispatch> frames = Children(anim.Get());
    for (const char *n : {"k1", "k2"}) {
        ASSERT_EQ(InvokeName(frames.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpView>(n).Get())}).hr,
                  S_OK);
    }
    ASSERT_EQ(InvokeName(frames.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpCutView>("c").Get())}).hr,
              S_OK);
    LcAuPtr<IDispatch> folder = New<tkOpFolderView>("f");
    ASSERT_EQ(InvokeName(Children(folder.Get()).Get(), "Add", DISPATCH_METHOD, {Dispatch(anim.Get())}).hr,
              S_OK);

    // anim belongs to folder by now and is no longer new, but its copy is. The folder round shows
    // that a group with a group inside can be copied as well.
    for (IDispatch *source : {anim.Get(), folder.Get()}) {
        LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(source, "Copy", DISPATCH_METHOD));
        ASSERT_TRUE(copy);
        EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(ObjectName(copy.Get()), ObjectName(source));
        EXPECT_EQ(List(copy.Get()), List(source));
        // Inserted once, then no longer new.
        LcAuPtr<IDispatch> holder = New<tkOpFolderView>();
        LcAuPtr<IDispatch> target = Children(holder.Get());
        ASSERT_EQ(InvokeName(target.Get(), "Add", DISPATCH_METHOD, {Dispatch(copy.Get())}).hr, S_OK);
        EXPECT_EQ(InvokeName(target.Get(), "Add", DISPATCH_METHOD, {Dispatch(copy.Get())}).code, 510);
    }
    LcAuPtr<IDispatch> animCopy = ObjectOf(InvokeName(anim.Get(), "Copy", DISPATCH_METHOD));
    EXPECT_EQ(InvokeName(animCopy.Get(), "Looped", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(animCopy.Get(), "Smoothing", DISPATCH_PROPERTYGET).value.lVal, 7);
    // The first key frames are different objects, so changing or removing one in the copy leaves
    // the source alone.
    EXPECT_NE(tkOpAnimView::Unwrap(animCopy.Get(), true)->GetChild(0),
              tkOpAnimView::Unwrap(anim.Get(), true)->GetChild(0));

    // Looping is set only by VARIANT_TRUE and read as true only for 1.
    LcAuVariant one;
    // VARIANT_TRUE is -1, so 1 is neither of the two values of a VARIANT_BOOL. The put succeeds,
    // yet it switches off the looping set above instead of keeping it.
    one.vt = VT_BOOL;
    one.boolVal = 1;
    ASSERT_EQ(InvokeName(anim.Get(), "Looped", DISPATCH_PROPERTYPUT, {one}).hr, S_OK);
    EXPECT_EQ(tkOpAnimView::Unwrap(anim.Get(), true)->GetLoop(), 0u);
    EXPECT_EQ(InvokeName(anim.Get(), "Looped", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // A kernel value of 2, which the put cannot produce, still has to read as false.
    tkOpAnimView::Unwrap(anim.Get(), true)->SetLoop(2);
    EXPECT_EQ(InvokeName(anim.Get(), "Looped", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    ASSERT_EQ(InvokeName(anim.Get(), "Smoothing", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(-2)}).hr, S_OK);
    // The kernel's smoothing is compared as unsigned elsewhere in these tests, so a negative
    // number has to come back from the wrapper unchanged in sign.
    EXPECT_EQ(InvokeName(anim.Get(), "Smoothing", DISPATCH_PROPERTYGET).value.lVal, -2);
    // A cut copy is a cut.
    LcAuPtr<IDispatch> cutCopy = ObjectOf(InvokeName(New<tkOpCutView>("c").Get(), "Copy", DISPATCH_METHOD));
    EXPECT_EQ(Name(cutCopy.Get()), "c");
    // Unwrap as a cut view works on the copy, and its delay is the 1.0 of the cut it was made
    // from.
    EXPECT_EQ(tkOpCutView::Unwrap(cutCopy.Get(), true)->GetDelay(), 1.0);
}

TEST_F(SavedViewTest, WithoutAnExtendedKernelTheCapturedStatesAnswer500)
{
    LcAuPtr<IDispatch> view = New<tkOpView>();
    for (const char *name : {"ApplyHideAttribs", "ApplyMaterialAttribs"}) {
        EXPECT_EQ(InvokeName(view.Get(), name, DISPATCH_PROPERTYGET).code, 500) << name;
        // The argument is a proper boolean, so 500 is about the state not being there and not
        // about the value.
        EXPECT_EQ(InvokeName(view.Get(), name, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).code, 500)
            << name;
    }
}

TEST_F(SavedViewTest, LockCasesOfEveryMember)
{
    // The order of the children matters: the makers below cast GetChild(0), (1) and (2) to the
    // view, the animation and the cut without a check.
    LcOpFolderView root;
    root.AddChild(new LcOpView);
    root.AddChild(new LcOpAnimView);
    root.AddChild(new LcOpCutView);
    LcAuPtr<IDispatch> anon = s.Make<tkOpAnonView>(new LcOpAnonView, s.Permanent(), true);
    std::vector<LcAuPtr<IDispatch>> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(New<tkOpCutView>("fresh"));
    std::size_t next = 0;
    // Hands out another new view per call, without wrapping round as the table for comments does.
    // Three rows take one and eight are there; a further row that adopts must stay within that
    // number.
    auto one = [&] { return Dispatch(fresh[next++].Get()); };
    const std::vector<MemberCall> saved = {
        {"name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
        {"name", DISPATCH_PROPERTYGET, {}, false},
        {"Type", DISPATCH_PROPERTYGET, {}, false},
        {"Comments", DISPATCH_METHOD, {}, false},
    };
    // Puts the four shared members in front of those of one kind, so that name, Type and Comments
    // are tried on the view, the animation and the cut alike. more is taken by value, so saved
    // stays as it is.
    auto with = [&](std::vector<MemberCall> more) {
        more.insert(more.begin(), saved.begin(), saved.end());
        return more;
    };
    ExpectLockCases(
        s,
        [&](const LcOcomLockRef &lock) {
            // The view belongs to root, hence false: a wrapper that owned it would delete a child
            // that the tree deletes again.
            return s.Make<tkOpView>(static_cast<LcOpView *>(root.GetChild(0)), lock, false);
        },
        with({{"anonview", DISPATCH_PROPERTYPUT, {Dispatch(anon.Get())}, true},
              {"Copy", DISPATCH_METHOD, {}, false}}));
    ExpectLockCases(
        s,
        [&](const LcOcomLockRef &lock) {
            return s.Make<tkOpAnimView>(static_cast<LcOpAnimView *>(root.GetChild(1)), lock, false);
        },
        with({{"SavedViews", DISPATCH_METHOD, {}, false},
              {"Looped", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}, true},
              {"Looped", DISPATCH_PROPERTYGET, {}, false},
              {"Smoothing", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)}, true},
              {"Smoothing", DISPATCH_PROPERTYGET, {}, false}}));
    ExpectLockCases(
        s,
        [&](const LcOcomLockRef &lock) {
            return s.Make<tkOpCutView>(static_cast<LcOpCutView *>(root.GetChild(2)), lock, false);
        },
        with({{"Copy", DISPATCH_METHOD, {}, false}}));
    // The indexes and the offered views are valid, so a write that slipped past the lock would
    // show in the checks that follow.
    ExpectLockCases(s, [&](const LcOcomLockRef &lock) { return tkSavedViewsColl::Make(&root, lock); },
                    {
                        {"Count", DISPATCH_PROPERTYGET, {}, false},
                        {"Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}, false},
                        {"Add", DISPATCH_METHOD, {one()}, true},
                        {"Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), one()}, true},
                        {"Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), one()}, true},
                        {"Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}, true},
                        {"RemoveLast", DISPATCH_METHOD, {}, true},
                        {"Clear", DISPATCH_METHOD, {}, true},
                    });
    // Nothing changed.
    ASSERT_EQ(root.GetNumChildren(), 3);
    // The tables tried to set the name "x" and looping; an empty name and a loop of 0 show that
    // neither reached the kernel.
    EXPECT_EQ(U16(root.GetChild(0)->GetName()), u"");
    EXPECT_EQ(static_cast<LcOpAnimView *>(root.GetChild(1))->GetLoop(), 0u);
    for (auto &f : fresh) {
        EXPECT_EQ(InvokeName(f.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    }
    // Children listed under the read-only lock refuse writes.
    LcAuPtr<IDispatch> ro = tkSavedViewsColl::Make(&root, s.ReadOnly());
    // The lock passes from the collection to the views it lists. A read-only lock answers 503,
    // apart from the 504 of a lock that the state refuses.
    EXPECT_EQ(InvokeName(Item(ro.Get(), 1).Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code,
              503);
    EXPECT_EQ(InvokeName(ro.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST_F(SavedViewTest, AScriptBuildsATree)
{
    LcAuPtr<IDispatch> folder = New<tkOpFolderView>("root"), view = New<tkOpView>(),
                       anim = New<tkOpAnimView>(), cut = New<tkOpCutView>(),
                       vp = s.Own<tkNvViewPoint>(LcNvViewPoint());
    // view gets its viewpoint while it is new, and the script asks for anonview again after the
    // Add, since the earlier wrapper is retired by it. With the copy inserted at 1 the order is
    // tour, front, tour. Remove(1) then destroys the copy, whose name can no longer be read, and
    // leaves the two views the checks below look at.
    RunLua({{"root", folder.Get()},
            {"view", view.Get()},
            {"anim", anim.Get()},
            {"cut", cut.Get()},
            {"vp", vp.Get()}},
           R"(
        local views = root:SavedViews()
        assert(code_of(function() views:Insert(1, view) end) == "<<Tarnwick Error - Invalid index>>")
        view.name = "front"
        vp.FocalDistance = 3
        view.anonview.ViewPoint = vp
        views:Add(view)
        anim.name = "tour"
        anim.Looped = true
        anim.Smoothing = 7
        views:Add(anim)
        cut.name = "pause"
        anim:SavedViews():Add(cut)
        assert(code_of(function() views:Add(view) end) == "<<Tarnwick Error - Object not 'New'>>")
        assert(views.Count == 2 and views:Item(1).Type == 0 and views:Item(2).Type == 1)
        assert(views:Item(2):SavedViews():Item(1).Type == 2)
        assert(views:Item(1).anonview.ViewPoint.FocalDistance == 3)
        local copy = anim:Copy()
        assert(copy.Looped == true and copy.Smoothing == 7 and copy:SavedViews().Count == 1)
        views:Insert(1, copy)
        assert(views.Count == 3 and views:Item(1).name == "tour")
        views:Remove(1)
        assert(code_of(function() return copy.name end) == "<<Tarnwick Error - Object status invalidated>>")
    )");
    // The result is checked in the kernel, so that what the script read back was not merely held
    // in wrappers.
    const LcOpFolderView *k = tkOpFolderView::Unwrap(folder.Get(), true);
    ASSERT_EQ(k->GetNumChildren(), 2);
    EXPECT_EQ(U16(k->GetChild(0)->GetName()), u"front");
    EXPECT_EQ(static_cast<const LcOpView *>(k->GetChild(0))->GetViewPoint().GetFocalDistance(), 3);
    const auto *a = static_cast<const LcOpAnimView *>(k->GetChild(1));
    // A true from Lua arrives as VARIANT_TRUE, so the loop is stored as 1.
    EXPECT_EQ(a->GetLoop(), 1u);
    EXPECT_EQ(a->GetSmoothing(), 7u);
    ASSERT_EQ(a->GetNumChildren(), 1);
    EXPECT_EQ(a->GetChild(0)->GetType(), LcOpSavedView::eCUT);
}

TEST_F(SavedViewTest, AStaleCollectionChangesWhatTheGroupHoldsNowAndNothingBeyondIt)
{
    LcAuPtr<IDispatch> folder = New<tkOpFolderView>("f");
    LcAuPtr<IDispatch> first = Children(folder.Get());
    for (const char *n : {"a", "b", "c"}) {
        ASSERT_EQ(InvokeName(first.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpView>(n).Get())}).hr,
                  S_OK);
    }
    // Made after the three views are in, so it counts three, and the removal through first does
    // not reach that count.
    LcAuPtr<IDispatch> second = Children(folder.Get());
    ASSERT_EQ(InvokeName(first.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(List(folder.Get()), "b:tkOpView;c:tkOpView;");
    EXPECT_EQ(InvokeName(second.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 3);
    EXPECT_EQ(InvokeName(second.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(3)}).code, 507);
    EXPECT_EQ(InvokeName(second.Get(), "Replace", DISPATCH_METHOD,
                         {LcAuVariant::I4(3), Dispatch(New<tkOpView>("x").Get())})
                  .code,
              507);
    // Index 1 now means "b", although it meant "a" when this collection was made; what the group
    // holds decides.
    ASSERT_EQ(InvokeName(second.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(List(folder.Get()), "c:tkOpView;");
    ASSERT_EQ(InvokeName(second.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpCutView>("d").Get())}).hr,
              S_OK);
    // The last child is "d", which came in through second, so it is the one that goes and "c"
    // stays.
    ASSERT_EQ(InvokeName(first.Get(), "RemoveLast", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(List(folder.Get()), "c:tkOpView;");
}

TEST_F(SavedViewTest, ChildrenAboutToBeReplacedLetGoWhileTheGroupStays)
{
    // As the current animation takes another's key frames.
    LcAuPtr<IDispatch> anim = New<tkOpAnimView>("current");
    LcAuPtr<IDispatch> frames = Children(anim.Get());
    ASSERT_EQ(InvokeName(frames.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpView>("old").Get())}).hr,
              S_OK);
    // A wrapper of the key frame that the assignment is about to destroy.
    LcAuPtr<IDispatch> old = Item(frames.Get(), 1);
    LcOpAnimView *k = tkOpAnimView::Unwrap(anim.Get(), true);
    LcOpAnimView other;
    other.AddChild(new LcOpCutView);
    other.SetLoop(1);
    // This has to come before the assignment. Afterwards the old children are gone, and their
    // wrappers would point at destroyed views instead of answering 513.
    DetachChildren(k);
    *k = other;
    EXPECT_EQ(Name(old.Get()), "<513>");
    EXPECT_EQ(Name(anim.Get()), "");
    // The animation's own wrapper is left attached and reads the loop value that came with the
    // assignment.
    EXPECT_EQ(InvokeName(anim.Get(), "Looped", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The stale collection fills again before it changes anything.
    ASSERT_EQ(InvokeName(frames.Get(), "Add", DISPATCH_METHOD, {Dispatch(New<tkOpView>("new").Get())}).hr,
              S_OK);
    // The cut taken from other has no name and stands first, with the added view behind it. frames
    // was made before the exchange and was not retired by it, as its group is still there.
    EXPECT_EQ(List(anim.Get()), ":tkOpCutView;new:tkOpView;");
}
