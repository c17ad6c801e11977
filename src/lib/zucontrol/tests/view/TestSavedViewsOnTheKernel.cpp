// Saved views in a real review: a folder with a named view, an animation
// and a cut built by a script in the review's saved-view tree (every change
// under the saved-views element's lock) survive saving the document and
// opening it again; a named view of the tree captures the hide and material
// states as the kernel does.
#include "ViewTestKit.h"
#include "element/LcOpElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/StateTestKit.h"
#include "view/tkOpGroupView.h"
#include "view/tkOpView.h"
#include "view/tkSavedViewsColl.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpView.h"

using namespace viewtest;

namespace
{
// Copies a zero-terminated UTF-16 name out of the kernel, so that the tests compare content and
// not pointers; a null pointer gives an empty string.
std::u16string U16(const unsigned short *text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back(char16_t(*text));
    return s;
}

class KernelSavedViews : public statetest::StateFixture
{
protected:
    // Looked up from m_kernel at each call and not kept. New() attaches its wrappers to this lock
    // because their objects belong to no element yet.
    const LcOcomLockRef &Permanent() { return LcOcomLockSet::Of(m_kernel.get())->GetPermanent(); }

    // The root folder of the review's saved views (the element made when
    // absent) and the lock its tree wrappers take.
    LcOpFolderView *Root(LcOcomLockRef *lock)
    {
        // The index found by class name serves both for the class that the locks are made from and
        // for the element to edit, so both mean the same element.
        int index = LcOpElement::FindElement(LcOpSavedViewsElement::kClassName);
        EXPECT_GE(index, 0);
        const LcOpElementClass *elementClass = LcOpElement::GetClass(index);
        LcOpSavedViewsElement *element = nullptr;
        {
            // EditElement wants the write lock as an argument. The block ends that lock before the
            // function returns; the caller gets a separate lock reference for the wrappers.
            LcOpAutoLock write(elementClass, m_kernel.get(), 0);
            element = static_cast<LcOpSavedViewsElement *>(m_kernel->EditElement(index, write));
        }
        *lock = LcOcomLockRef(elementClass, m_kernel.get(), 0);
        return element ? element->Edit() : nullptr;
    }
    // Makes a standalone wrapper around a new kernel object. The true given to Attach makes the
    // wrapper the owner, until a collection adopts the object and tkOwn turns false. W has to
    // supply KernelType and InterfaceType; the cast picks the interface whose IDispatch is handed
    // out.
    template <class W>
    LcAuPtr<IDispatch> New(const char *name)
    {
        W *w = nullptr;
        EXPECT_EQ(W::CreateInstance(&w), S_OK);
        w->Attach(new typename W::KernelType(), Permanent(), true);
        LcAuPtr<IDispatch> d = LcAuPtr<IDispatch>::Adopt(static_cast<typename W::InterfaceType *>(w));
        EXPECT_EQ(InvokeName(d.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str(name)}).hr, S_OK);
        return d;
    }
};
} // namespace

TEST_F(KernelSavedViews, ATreeBuiltByAScriptSurvivesSavingAndReopening)
{
    LcOcomLockRef lock;
    LcOpFolderView *root = Root(&lock);
    ASSERT_NE(root, nullptr);
    // The document may hold saved views already, so positions are counted from here. With before =
    // 3, the new folder is child 3 in the kernel, which counts from 0, and item 4 in the
    // collection, which counts from 1.
    const int before = root->GetNumChildren();
    LcAuPtr<IDispatch> views = tkSavedViewsColl::Make(root, lock);
    LcAuPtr<IDispatch> folder = New<tkOpFolderView>("Rundgang"), view = New<tkOpView>("Pumpe"),
                       anim = New<tkOpAnimView>("Flug"), cut = New<tkOpCutView>("Pause"),
                       frame = New<tkOpView>("Schlüssel");
    // The folder joins the tree first and is filled afterwards, so the inner additions go through
    // collections of objects already adopted. The last line adds the view a second time, which is
    // refused because it already has a place in the tree.
    RunLua({{"views", views.Get()},
            {"folder", folder.Get()},
            {"view", view.Get()},
            {"anim", anim.Get()},
            {"cut", cut.Get()},
            {"frame", frame.Get()}},
           R"(
        views:Add(folder)
        local inside = folder:SavedViews()
        inside:Add(view)
        anim.Looped = true
        anim.Smoothing = 7
        inside:Add(anim)
        local frames = anim:SavedViews()
        frames:Add(frame)
        frames:Add(cut)
        assert(folder.tkOwn == false and anim.tkOwn == false)
        assert(code_of(function() views:Add(view) end) == "<<Tarnwick Error - Object not 'New'>>")
    )");
    // Just one more child at the root: the other views went into the folder or the animation, and
    // the refused second addition left nothing behind.
    ASSERT_EQ(root->GetNumChildren(), before + 1);

    const std::string saved = m_folder.Path() + "/views.tkd";
    // Widens the path byte by byte, which gives the right name as long as the path is plain ASCII.
    std::u16string name(saved.begin(), saved.end());
    // SaveFile reports success with 1, while Open below reports it with 0.
    ASSERT_EQ(m_kernel->SaveFile(reinterpret_cast<const unsigned short *>(name.c_str()), nullptr), 1);
    // The tree wrappers belong to the document that goes.
    m_document = saved;
    ASSERT_EQ(Open(), 0);
    // The test still holds the folder's wrapper although its tree is gone; it has to answer with
    // error 513 instead of reaching for the old kernel object.
    EXPECT_EQ(InvokeName(folder.Get(), "name", DISPATCH_PROPERTYGET).code, 513);

    // The root pointer and the views collection belong to the closed document, so the tree is
    // fetched again from the kernel.
    const LcOpFolderView *reread = m_kernel->GetSavedViews();
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->GetNumChildren(), before + 1);
    // The cast proves that the object came back as a folder class; GetType below checks the type
    // it reports separately.
    const auto *f = dynamic_cast<const LcOpFolderView *>(reread->GetChild(before));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(U16(f->GetName()), u"Rundgang");
    EXPECT_EQ(f->GetType(), LcOpSavedView::eFOLDER);
    ASSERT_EQ(f->GetNumChildren(), 2);
    EXPECT_EQ(U16(f->GetChild(0)->GetName()), u"Pumpe");
    EXPECT_EQ(f->GetChild(0)->GetType(), LcOpSavedView::eVIEW);
    const auto *a = dynamic_cast<const LcOpAnimView *>(f->GetChild(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(U16(a->GetName()), u"Flug");
    EXPECT_EQ(a->GetLoop(), 1u);
    EXPECT_EQ(a->GetSmoothing(), 7u);
    ASSERT_EQ(a->GetNumChildren(), 2);
    EXPECT_EQ(U16(a->GetChild(0)->GetName()), u"Schlüssel");
    // The order inside the animation counts too: the script added the named view first and the cut
    // second.
    EXPECT_EQ(a->GetChild(1)->GetType(), LcOpSavedView::eCUT);
    EXPECT_EQ(U16(a->GetChild(1)->GetName()), u"Pause");

    // A new collection over the reopened tree lists them by their classes.
    LcOcomLockRef fresh;
    LcAuPtr<IDispatch> again = tkSavedViewsColl::Make(Root(&fresh), fresh);
    // Items count from 1, so views.Count names the folder added last, and Item(2) is the child
    // that the kernel calls 1.
    RunLua({{"views", again.Get()}}, "local f = views:Item(views.Count)\n"
                                     "assert(f.ObjectName == 'tkOpFolderView' and f.Type == 4)\n"
                                     "local a = f:SavedViews():Item(2)\n"
                                     "assert(a.ObjectName == 'tkOpAnimView' and a.Type == 1)\n"
                                     "assert(a.Looped == true and a.Smoothing == 7)\n"
                                     "assert(a:SavedViews():Item(2).ObjectName == 'tkOpCutView')\n");
}

// Watches one state in three ways: the kernel's own status, the flags a script reads, and the
// records the view holds. After each write the three have to agree.
TEST_F(KernelSavedViews, NamedViewsCaptureHideAndMaterialStatesAsTheKernelDoes)
{
    LcOcomLockRef lock;
    LcOpFolderView *root = Root(&lock);
    ASSERT_NE(root, nullptr);
    LcAuPtr<IDispatch> views = tkSavedViewsColl::Make(root, lock);
    LcAuPtr<IDispatch> view = New<tkOpView>("captured");
    ASSERT_EQ(InvokeName(views.Get(), "Add", DISPATCH_METHOD, {Dispatch(view.Get())}).hr, S_OK);
    // Borrowed from the wrapper; the tree has owned the view since Add.
    LcOpView *k = tkOpView::Unwrap(view.Get(), true);
    auto status = [&] {
        int hide = 0, material = 0;
        m_kernel->GetViewSavedAttributeStatus(k, hide, material);
        return std::make_pair(hide, material);
    };
    // Hands back the raw boolVal, so the checks can compare with VARIANT_TRUE itself and not just
    // with something nonzero.
    auto flag = [&](const char *name) {
        return InvokeName(view.Get(), name, DISPATCH_PROPERTYGET).value.boolVal;
    };
    EXPECT_EQ(status(), std::make_pair(0, 0));
    EXPECT_EQ(flag("ApplyHideAttribs"), VARIANT_FALSE);

    ASSERT_EQ(
        InvokeName(view.Get(), "ApplyMaterialAttribs", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
        S_OK);
    ASSERT_EQ(InvokeName(view.Get(), "ApplyHideAttribs", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
              S_OK);
    // Material was switched on before hide, so (1, 1) also shows that the second capture left the
    // first in place.
    EXPECT_EQ(status(), std::make_pair(1, 1));
    EXPECT_EQ(flag("ApplyHideAttribs"), VARIANT_TRUE);
    EXPECT_EQ(flag("ApplyMaterialAttribs"), VARIANT_TRUE);
    ASSERT_EQ(k->GetRecords().Size(), 2);
    // The addresses are kept because equal contents would not tell a kept record from one captured
    // anew.
    const LcOpElementRecord *first = k->GetRecords()[0], *second = k->GetRecords()[1];
    // True again keeps the records captured before.
    ASSERT_EQ(InvokeName(view.Get(), "ApplyHideAttribs", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
              S_OK);
    ASSERT_EQ(k->GetRecords().Size(), 2);
    EXPECT_EQ(k->GetRecords()[0], first);
    EXPECT_EQ(k->GetRecords()[1], second);
    // 1 is not VARIANT_TRUE: the hide state goes, the material state stays.
    LcAuVariant one;
    // Built by hand to get the odd value. VARIANT_TRUE is -1, so 1 counts as false here, and the
    // status goes from (1, 1) to (0, 1).
    one.vt = VT_BOOL;
    one.boolVal = 1;
    ASSERT_EQ(InvokeName(view.Get(), "ApplyHideAttribs", DISPATCH_PROPERTYPUT, {one}).hr, S_OK);
    EXPECT_EQ(status(), std::make_pair(0, 1));
    EXPECT_EQ(flag("ApplyHideAttribs"), VARIANT_FALSE);
    EXPECT_EQ(flag("ApplyMaterialAttribs"), VARIANT_TRUE);
    ASSERT_EQ(k->GetRecords().Size(), 1);
    ASSERT_EQ(
        InvokeName(view.Get(), "ApplyMaterialAttribs", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(false)}).hr,
        S_OK);
    EXPECT_EQ(status(), std::make_pair(0, 0));
    EXPECT_EQ(k->GetRecords().Size(), 0);
}
