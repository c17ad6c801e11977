// The state object's members over the review's saved views and current
// animation, over a real plant in a real review: the saved-view tree as a
// collection (made when the review has none), views addressed by index
// paths, applying a view of the tree, and the current animation read live
// and replaced by a copy. By id, by name and from Lua.
#include "ViewTestKit.h"
#include "element/LcOpElement.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpCurrentAnimationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/StateTestKit.h"
#include "view/tkOpGroupView.h"
#include "view/tkOpView.h"
#include "variant/LcAuSafeArray.h"
#include "views/LcOpView.h"

using namespace statetest;
using namespace viewtest;

namespace
{
constexpr DISPID kS1 = 0x60030000;
// Members are addressed by dispatch id as an offset from one base, so kCurrentAnimation is
// 0x60030000 + 40 = 0x60030028 and kApplyView is 0x6003003B. The tests mix these with calls by
// name, so a changed id and a changed name both show up as failures.
constexpr DISPID kSavedViews = kS1 + 7, kNdxArray2SavedView = kS1 + 8, kSavedView2NdxArray = kS1 + 9,
                 kCurrentAnimation = kS1 + 40, kApplyView = kS1 + 59;

// A one-dimensional VT_I4 array (lower bound 1) of the values.
LcAuVariant Indexes(std::initializer_list<std::int32_t> values)
{
    SAFEARRAYBOUND bound = {static_cast<std::uint32_t>(values.size()), 1};
    SAFEARRAY *array = SafeArrayCreate(VT_I4, 1, &bound);
    // SafeArrayPutElement takes an index counted from the array's lower bound, not from zero. With
    // the bound at 1, the values {2, 1, 1} go to positions 1, 2 and 3.
    std::int32_t at = 1;
    for (std::int32_t v : values) {
        SafeArrayPutElement(array, &at, &v);
        ++at;
    }
    LcAuVariant out;
    out.vt = VT_ARRAY | VT_I4;
    out.parray = array;
    return out;
}

// The helpers reach the same data by two routes: through the automation object, as a script does,
// and straight through m_kernel. The tests act by one route and check by the other.
class StateSavedViews : public StateFixture
{
protected:
    // The numbers used in these tests give an animation (6), a cut view (9), a folder (10), a
    // plain view (11) and a selection (18). Objects come back standalone, in no tree until they
    // are added to a collection.
    LcAuPtr<IDispatch> Factory(int type)
    {
        CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK) << type << r.description;
        return AsDispatch(r.value);
    }
    LcAuPtr<IDispatch> Named(int type, const char *name)
    {
        LcAuPtr<IDispatch> v = Factory(type);
        EXPECT_EQ(InvokeName(v.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        return v;
    }
    // Calling this has a side effect: it makes the saved-views element when the review has none. A
    // test that needs the element absent must do its checks before the first call.
    LcAuPtr<IDispatch> Views()
    {
        CallResult r = InvokeId(State(), kSavedViews, DISPATCH_METHOD);
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return AsDispatch(r.value);
    }
    // Reads the kernel directly and makes nothing, so null means the element is absent. The
    // pointer belongs to the element; fetch it anew after the element is dropped or another
    // document is opened.
    const LcOpFolderView *Root()
    {
        const auto *element = LcOpSavedViewsElement::Get(m_kernel.get());
        return element ? &element->Get() : nullptr;
    }
    // Takes the saved-views element away, as a document without saved
    // views has none.
    void DropSavedViews()
    {
        // Delete wants a lock on the element's class, so the lock is taken and checked first. The
        // helper returns void because the fatal ASSERT macros need that.
        LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSavedViewsElement::Delete(m_kernel.get(), lock);
        ASSERT_EQ(Root(), nullptr);
    }
    // A view of the tree named `name` at the current view with the camera
    // moved to `at`.
    LcAuPtr<IDispatch> AddViewAt(IDispatch *views, const char *name, const LcLPos3f &at)
    {
        LcAuPtr<IDispatch> view = Named(11, name);
        // The view is still standalone here, so its kernel object is edited directly, without a
        // lock on the tree. The whole viewpoint is copied in before the camera moves; the other
        // way round the copy would overwrite the new position.
        LcOpView *k = tkOpView::Unwrap(view.Get(), true);
        *k->EditViewPoint() = LcOpCurrentViewElement::Get(m_kernel.get())->GetViewPoint();
        k->EditViewPoint()->EditCamera()->SetPosition(at);
        // Adding keeps the same kernel object, so the wrapper returned below goes on addressing
        // the view now in the tree. Callers compare its unwrapped pointer with the kernel's
        // current saved view.
        EXPECT_EQ(InvokeName(views, "Add", DISPATCH_METHOD, {Dispatch(view.Get())}).hr, S_OK);
        return view;
    }
};

TEST_F(StateSavedViews, SavedViewsListsTheTreeAndMakesItWhenAbsent)
{
    // The review may come with the element already there, so it is removed first; otherwise the
    // later check that it exists would prove nothing.
    DropSavedViews();
    // Without the element, index paths find nothing to search.
    EXPECT_EQ(InvokeId(State(), kNdxArray2SavedView, DISPATCH_METHOD, {Indexes({1})}).code, 511);
    LcAuPtr<IDispatch> views = Views();
    ASSERT_TRUE(views);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(InvokeName(views.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(views.Get(), "ReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    LcAuPtr<IDispatch> folder = Named(10, "Ordner");
    ASSERT_EQ(InvokeName(views.Get(), "Add", DISPATCH_METHOD, {Dispatch(folder.Get())}).hr, S_OK);
    ASSERT_EQ(Root()->GetNumChildren(), 1);
    // Equal pointers show that the collection took over the folder itself and not a copy.
    EXPECT_EQ(Root()->GetChild(0), tkOpFolderView::Unwrap(folder.Get(), true));
    // By name and from Lua alike: a new collection on every call over the
    // same tree.
    CallResult byName = InvokeName(State(), "SavedViews", DISPATCH_METHOD);
    ASSERT_EQ(byName.hr, S_OK);
    LcAuPtr<IDispatch> other = AsDispatch(byName.value);
    // Both collections are still held here, so differing pointers really mean two objects and not
    // one address used again.
    EXPECT_NE(other.Get(), views.Get());
    EXPECT_EQ(InvokeName(other.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 1);
    // Item counts from 1, while the kernel's GetChild counts from 0, so views:Item(1) is the
    // folder checked above as GetChild(0). The script then puts a view into that folder.
    RunLua({{"state", State()}}, R"(
        local views = state:SavedViews()
        assert(views.Count == 1)
        local f = views:Item(1)
        assert(f.ObjectName == 'tkOpFolderView' and f.name == 'Ordner' and f.tkOwn == false)
        local v = state:ObjectFactory(11)
        v.name = 'innen'
        f:SavedViews():Add(v)
    )");
    // The folder's wrapper dates from before the script ran, yet it sees the child the script
    // added, since both lead to one kernel folder.
    ASSERT_EQ(tkOpFolderView::Unwrap(folder.Get(), true)->GetNumChildren(), 1);
    // A new document takes the collections with it.
    ASSERT_EQ(Open(), 0);
    // The collection object itself is still held by the test; what has gone is the tree behind it,
    // and the call answers with an error code.
    EXPECT_EQ(InvokeName(views.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(StateSavedViews, IndexPathsAddressViewsOfTheTree)
{
    // This call also makes sure the element exists, so Root() can be dereferenced below.
    LcAuPtr<IDispatch> views = Views();
    // The plant keeps no saved views: the first one added is {1}.
    ASSERT_EQ(Root()->GetNumChildren(), 0);
    const int before = 0;
    LcAuPtr<IDispatch> first = Named(11, "erste"), folder = Named(10, "Ordner"), anim = Named(6, "Flug"),
                       inner = Named(9, "Schnitt");
    ASSERT_EQ(InvokeName(views.Get(), "Add", DISPATCH_METHOD, {Dispatch(first.Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(views.Get(), "Add", DISPATCH_METHOD, {Dispatch(folder.Get())}).hr, S_OK);
    // The folder is already in the tree when its own collection is fetched, so what is added here
    // lands in the review. The same goes for the animation's frames next, giving a tree three
    // levels deep.
    LcAuPtr<IDispatch> inside = AsDispatch(InvokeName(folder.Get(), "SavedViews", DISPATCH_METHOD).value);
    ASSERT_EQ(InvokeName(inside.Get(), "Add", DISPATCH_METHOD, {Dispatch(anim.Get())}).hr, S_OK);
    LcAuPtr<IDispatch> frames = AsDispatch(InvokeName(anim.Get(), "SavedViews", DISPATCH_METHOD).value);
    ASSERT_EQ(InvokeName(frames.Get(), "Add", DISPATCH_METHOD, {Dispatch(inner.Get())}).hr, S_OK);

    struct Case
    {
        // Each number picks a child at one level, counted from 1 and starting at the root.
        std::vector<std::int32_t> path;
        const char *objectName;
        // A void pointer lets one field hold four kinds of kernel object; only the address is
        // compared.
        const void *expect;
    };
    const std::int32_t folderAt = before + 2;
    // With before at 0, folderAt is 2. The path {2, 1, 1} therefore goes to the root's second
    // child \"Ordner\", its first child \"Flug\" and that animation's first frame \"Schnitt\".
    const Case cases[] = {
        {{1}, "tkOpView", tkOpView::Unwrap(first.Get(), true)},
        {{folderAt}, "tkOpFolderView", tkOpFolderView::Unwrap(folder.Get(), true)},
        {{folderAt, 1}, "tkOpAnimView", tkOpAnimView::Unwrap(anim.Get(), true)},
        {{folderAt, 1, 1}, "tkOpCutView", tkOpCutView::Unwrap(inner.Get(), true)},
    };
    for (const Case &c : cases) {
        // Indexes takes an initializer list, which can't be built from a vector at run time, so
        // each length has its own branch. The last branch passes exactly three indexes; a case
        // with a longer path needs another one.
        LcAuVariant array;
        if (c.path.size() == 1)
            array = Indexes({c.path[0]});
        else if (c.path.size() == 2)
            array = Indexes({c.path[0], c.path[1]});
        else
            array = Indexes({c.path[0], c.path[1], c.path[2]});
        CallResult r = InvokeId(State(), kNdxArray2SavedView, DISPATCH_METHOD, {array});
        ASSERT_EQ(r.hr, S_OK) << c.objectName << " " << r.description;
        // No reference is taken here: the pointer is borrowed from r and is used only while r is
        // in scope.
        IDispatch *got = r.value.pdispVal;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(got, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  c.objectName);
        EXPECT_EQ(tkWrapperCore::Of(got)->GetKernelObject(), c.expect) << c.objectName;
        EXPECT_EQ(InvokeName(got, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    }
    // A change through an addressed view takes the tree's lock and shows.
    CallResult named = InvokeName(State(), "NdxArray2SavedView", DISPATCH_METHOD, {Indexes({1})});
    ASSERT_EQ(InvokeName(named.value.pdispVal, "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("neu")}).hr,
              S_OK);
    // The name began as \"erste\", so a first letter of 'n' is enough to show that the older
    // wrapper sees the rename made through the newly addressed one.
    EXPECT_EQ(InvokeName(first.Get(), "name", DISPATCH_PROPERTYGET).value.bstrVal[0], u'n');

    // Unusable arrays: 508; a path that leads nowhere: 500.
    SAFEARRAYBOUND two[2] = {{1, 1}, {1, 1}};
    LcAuVariant square;
    // The type tag is the same as for a good array and both dimensions hold one element, so the
    // number of dimensions is what sets this value apart.
    square.vt = VT_ARRAY | VT_I4;
    square.parray = SafeArrayCreate(VT_I4, 2, two);
    struct Bad
    {
        const char *why;
        LcAuVariant value;
        int code;
    };
    // The two codes separate form from content. 0 and -1 can't be positions at all and give 508,
    // while {9999} is well formed but finds no child. {1, 1} first reaches the plain view \"neu\",
    // which has nothing beneath it, and so gives 500 too.
    for (const Bad &b :
         {Bad{"a zero", Indexes({0}), 508}, Bad{"a negative", Indexes({-1}), 508},
          Bad{"two dimensions", square, 508}, Bad{"a number", LcAuVariant::I4(1), 508},
          Bad{"a string", LcAuVariant::Str("1"), 508}, Bad{"past the end", Indexes({9999}), 500},
          Bad{"below a plain view", Indexes({1, 1}), 500}}) {
        EXPECT_EQ(InvokeId(State(), kNdxArray2SavedView, DISPATCH_METHOD, {b.value}).code, b.code) << b.why;
    }
    // The reverse is not offered.
    EXPECT_EQ(InvokeId(State(), kSavedView2NdxArray, DISPATCH_METHOD, {Dispatch(first.Get())}).code, 506);

    // A plain Lua table serves as the index array. The expected name depends on the rename made
    // earlier in this test.
    RunLua({{"state", State()}}, "local v = state:NdxArray2SavedView({1})\n"
                                 "assert(v.name == 'neu' and v.Type == 0)\n");
}

TEST_F(StateSavedViews, ApplyingAViewOfTheTreeMakesItTheKernelsCurrentView)
{
    LcAuPtr<IDispatch> views = Views();
    // The two positions differ from each other, and the check below makes sure the review doesn't
    // start at the first one. Without that, an ApplyView that did nothing could pass.
    const LcLPos3f at(10, 20, 30), elsewhere(-4, 5, -6);
    LcAuPtr<IDispatch> one = AddViewAt(views.Get(), "eins", at);
    LcAuPtr<IDispatch> two = AddViewAt(views.Get(), "zwei", elsewhere);
    // Looks the current-view element up again on every call, so each comparison sees the state
    // after the latest ApplyView.
    auto current = [&] {
        return V3(LcOpCurrentViewElement::Get(m_kernel.get())->GetViewPoint().GetPosition());
    };
    ASSERT_NE(current(), V3(at));

    ASSERT_EQ(InvokeId(State(), kApplyView, DISPATCH_METHOD, {Dispatch(one.Get())}).hr, S_OK);
    // Two effects are checked: which saved view the kernel regards as current, and that the camera
    // has really moved to it.
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), tkOpView::Unwrap(one.Get(), true));
    EXPECT_EQ(current(), V3(at));
    RunLua({{"state", State()}, {"two", two.Get()}}, "state:ApplyView(two)");
    EXPECT_EQ(m_kernel->GetCurrentSavedView(), tkOpView::Unwrap(two.Get(), true));
    EXPECT_EQ(current(), V3(elsewhere));

    // Refused with 505, the current view staying: none, a standalone view,
    // another kind of object, and a view of no review's tree.
    LcOpView loose;
    tkOpView *looseWrapper = nullptr;
    ASSERT_EQ(tkOpView::CreateInstance(&looseWrapper), S_OK);
    // The loose view is given this review's own lock set, so what distinguishes it from an
    // accepted view is that it isn't in the tree. It is declared before its wrapper's holder and
    // so outlives it.
    looseWrapper->Attach(&loose, LcOcomLockSet::Of(m_kernel.get())->GetPermanent(), false);
    LcAuPtr<IDispatch> outside = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpView *>(looseWrapper));
    struct Bad
    {
        const char *why;
        IDispatch *view;
    };
    // The table below stores bare pointers, so these holders keep the objects alive while it is
    // used.
    LcAuPtr<IDispatch> standalone = Factory(11), selection = Factory(18);
    for (const Bad &b : {Bad{"none", nullptr}, Bad{"standalone", standalone.Get()},
                         Bad{"a selection", selection.Get()}, Bad{"outside the tree", outside.Get()}}) {
        EXPECT_EQ(InvokeName(State(), "ApplyView", DISPATCH_METHOD, {Dispatch(b.view)}).code, 505) << b.why;
        // The script applied \"zwei\" last, so that view must still be current after each refusal.
        EXPECT_EQ(m_kernel->GetCurrentSavedView(), tkOpView::Unwrap(two.Get(), true)) << b.why;
    }
}

TEST_F(StateSavedViews, TheCurrentAnimationIsLiveAndTakesACopy)
{
    // Reading the property doesn't make a missing element, unlike SavedViews. When the review has
    // none, the test creates it through the kernel; the lock's scope ends with this block, before
    // the property is used again.
    if (!LcOpCurrentAnimationElement::Get(m_kernel.get())) {
        EXPECT_EQ(InvokeId(State(), kCurrentAnimation, DISPATCH_PROPERTYGET).code, 511);
        LcOpAutoLock lock(LcOpCurrentAnimationElement::GetClass(), m_kernel.get(), 0);
        ASSERT_NE(LcOpCurrentAnimationElement::Edit(m_kernel.get(), lock), nullptr);
    }
    CallResult live = InvokeId(State(), kCurrentAnimation, DISPATCH_PROPERTYGET);
    ASSERT_EQ(live.hr, S_OK) << live.description;
    // Borrowed from live, which stays in scope to the end of the test. This wrapper is kept on
    // purpose across the replacement below.
    IDispatch *current = live.value.pdispVal;
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(current, "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOpAnimView");
    // The wrapper addresses the animation inside the element, not a copy, so edits through it
    // change the review.
    EXPECT_EQ(tkOpAnimView::Unwrap(current, true), &LcOpCurrentAnimationElement::Get(m_kernel.get())->Get());
    // Give it a key frame whose wrapper a script holds.
    LcAuPtr<IDispatch> frames = AsDispatch(InvokeName(current, "SavedViews", DISPATCH_METHOD).value);
    ASSERT_EQ(InvokeName(frames.Get(), "Add", DISPATCH_METHOD, {Dispatch(Named(11, "alt").Get())}).hr, S_OK);
    LcAuPtr<IDispatch> oldFrame =
        AsDispatch(InvokeName(frames.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);

    // A new animation: looped, smoothing 7, two key frames.
    LcAuPtr<IDispatch> anim = Named(6, "Rundflug");
    ASSERT_EQ(InvokeName(anim.Get(), "Looped", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    ASSERT_EQ(InvokeName(anim.Get(), "Smoothing", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(7)}).hr, S_OK);
    LcAuPtr<IDispatch> its = AsDispatch(InvokeName(anim.Get(), "SavedViews", DISPATCH_METHOD).value);
    ASSERT_EQ(InvokeName(its.Get(), "Add", DISPATCH_METHOD, {Dispatch(Named(11, "a").Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(its.Get(), "Add", DISPATCH_METHOD, {Dispatch(Named(9, "b").Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(State(), "CurrentAnimation", DISPATCH_PROPERTYPUT, {Dispatch(anim.Get())}).hr, S_OK);

    // Fetched after the put, so the values read are those now in the element. The differing
    // address shows that the given animation was copied, where a collection's Add takes the object
    // itself.
    const LcOpAnimView &stored = LcOpCurrentAnimationElement::Get(m_kernel.get())->Get();
    EXPECT_NE(&stored, tkOpAnimView::Unwrap(anim.Get(), true));
    EXPECT_EQ(stored.GetLoop(), 1u);
    EXPECT_EQ(stored.GetSmoothing(), 7u);
    ASSERT_EQ(stored.GetNumChildren(), 2);
    // GetChild counts from 0, so this is the second frame, \"b\", made as type 9. Its type shows
    // that the copy keeps the kind of each frame and doesn't turn them into plain views.
    EXPECT_EQ(stored.GetChild(1)->GetType(), LcOpSavedView::eCUT);
    // The key frame replaced went: its wrapper answers 513.
    EXPECT_EQ(InvokeName(oldFrame.Get(), "name", DISPATCH_PROPERTYGET).code, 513);
    // The live animation shows the new values; the given one stays its own.
    EXPECT_EQ(InvokeName(current, "Smoothing", DISPATCH_PROPERTYGET).value.lVal, 7);
    EXPECT_EQ(InvokeName(anim.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Putting the live animation into its own element keeps it.
    ASSERT_EQ(InvokeId(State(), kCurrentAnimation, DISPATCH_PROPERTYPUT, {Dispatch(current)}).hr, S_OK);
    EXPECT_EQ(LcOpCurrentAnimationElement::Get(m_kernel.get())->Get().GetNumChildren(), 2);

    // The variable a is fetched before the replacement and read after it, so it must follow the
    // new contents: smoothing 0 and no frames. Looped is never set on n, so the false comes from a
    // new animation's default.
    RunLua({{"state", State()}}, R"(
        local a = state.CurrentAnimation
        assert(a.Looped == true and a.Smoothing == 7 and a:SavedViews().Count == 2)
        local n = state:ObjectFactory(6)
        n.Smoothing = 0
        state.CurrentAnimation = n
        assert(state.CurrentAnimation.Smoothing == 0 and state.CurrentAnimation.Looped == false)
        assert(a.Smoothing == 0 and a:SavedViews().Count == 0)
    )");
    // Null and a plain view are both refused, since the property takes an animation.
    EXPECT_EQ(InvokeName(State(), "CurrentAnimation", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 505);
    EXPECT_EQ(
        InvokeName(State(), "CurrentAnimation", DISPATCH_PROPERTYPUT, {Dispatch(Factory(11).Get())}).code,
        505);
}
} // namespace

namespace
{
// A review that keeps no elements and may refuse every write lock: the
// members that make a missing element answer 504 when its lock is refused
// and 511 when the edit gives no element; the members that only read one
// answer 511.
TEST_F(StateSavedViews, MissingElementsAnswer504WhenTheirLockIsRefusedAnd511OtherWise)
{
    // Declared before the wrapper attached to it, so the state is destroyed after the wrapper's
    // holder has let go.
    ValueState s;
    tkOpState *bare = nullptr;
    ASSERT_EQ(tkOpState::CreateInstance(&bare), S_OK);
    bare->Attach(&s.state, s.Permanent(), false);
    LcAuPtr<IDispatch> state = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(bare));
    // Made by the fixture's own state, not the bare one. The put needs a real animation, because
    // an unsuitable argument has its own answer, 505.
    LcAuPtr<IDispatch> anim = Factory(6);
    struct Case
    {
        const char *name;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
        // The codes expected while write locks are refused and while they are granted. Equal
        // values in a row mean the lock makes no difference to that member.
        int refused, granted;
    };
    const Case cases[] = {
        {"SavedViews", DISPATCH_METHOD, {}, 504, 511},
        {"SelectionSets", DISPATCH_METHOD, {}, 504, 511},
        {"CurrentAnimation", DISPATCH_PROPERTYPUT, {Dispatch(anim.Get())}, 504, 511},
        {"CurrentAnimation", DISPATCH_PROPERTYGET, {}, 511, 511},
        {"NdxArray2SavedView", DISPATCH_METHOD, {Indexes({1})}, 511, 511},
    };
    for (const Case &c : cases) {
        // The switch is set before each call, so every row runs under both settings and no row
        // depends on what the one before left behind.
        s.state.m_refuse_writes = true;
        EXPECT_EQ(InvokeName(state.Get(), c.name, c.flags, c.args).code, c.refused) << c.name;
        s.state.m_refuse_writes = false;
        EXPECT_EQ(InvokeName(state.Get(), c.name, c.flags, c.args).code, c.granted) << c.name;
    }
}
} // namespace
