// A selection-tree plug-in supplies a tab of the kernel's selection tree:
// the kernel's tree watcher makes its tree, whose items, names, icons and
// colours come from the plug-in's tree object; the path object handed over
// lives for one call only.
#include <gtest/gtest.h>

#include "AdaptorKernelFixture.h"
#include "adaptor/LcOieSelectionTreeInterface.h"
#include "selection/LcOpSelection.h"
#include "tree/LcOpSelectionTreeInterfaceWatcher.h"
#include "tree/LcOpSelectionTreeOwner.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "variant/LcAuSafeArray.h"

using namespace adaptortest;

namespace
{

// The plug-in's items: two roots, "Pumps" (3 children) and "Valves" (none).
// Handles are 100 + index path digits; the text of an item's path object is
// read during the call.
FakePlugin *MakeTree()
{
    // The new object starts with a reference that belongs to the caller, who has to release it. In
    // the handlers the arguments come in order, with the out argument last.
    auto *tree = new FakePlugin({&kItkOpSelectionTreeInterfaceTable});
    tree->On("iGetNumRootChildren", [](Args &a, VARIANT *) {
        SetI4(a[0], 2);
        return S_OK;
    });
    // The digits are appended one by one: the kernel's path {0} arrives as [1] and gives 100 * 10
    // + 1 = 1001, {1} gives 1002, and a deeper {0, 2} would give 10013. The other handlers tell
    // the items apart by these numbers.
    tree->On("iCreateHandle", [](Args &a, VARIANT *) {
        CallResult r = InvokeName(a[0]->pdispVal, "ArrayData", DISPATCH_PROPERTYGET);
        std::int32_t handle = 100;
        // If the path cannot be read as an array of integers the handle stays 100, which belongs
        // to neither root, so the test's check of the handle fails.
        if (r.hr == S_OK && r.value.vt == (VT_ARRAY | VT_I4)) {
            std::int32_t *data = nullptr;
            // Access locks the array until the matching unaccess, so the data pointer is used only
            // between the two.
            SafeArrayAccessData(r.value.parray, reinterpret_cast<void **>(&data));
            for (unsigned i = 0; i < r.value.parray->rgsabound[0].cElements; ++i)
                handle = handle * 10 + data[i];
            SafeArrayUnaccessData(r.value.parray);
        }
        SetI4(a[1], handle);
        return S_OK;
    });
    tree->On("iGetNumChildren", [](Args &a, VARIANT *) {
        SetI4(a[2], a[1]->lVal == 1001 ? 3 : 0);
        return S_OK;
    });
    // Handles other than those of the two roots get the name of a child.
    tree->On("iGetName", [](Args &a, VARIANT *) {
        SetText(a[2], a[1]->lVal == 1001 ? u"Pumps" : a[1]->lVal == 1002 ? u"Valves" : u"Pump");
        return S_OK;
    });
    tree->On("iGetIcon", [](Args &a, VARIANT *) {
        SetI4(a[2], a[1]->lVal == 1001 ? 8 : 9);
        return S_OK;
    });
    tree->On("iGetSelectedIcon", [](Args &a, VARIANT *) {
        SetI4(a[2], 29);
        return S_OK;
    });
    tree->On("iGetTextFormat", [](Args &a, VARIANT *) {
        SetI4(a[2], a[1]->lVal == 1001 ? 1 : 0);
        return S_OK;
    });
    tree->On("iGetTextColor", [](Args &a, VARIANT *) {
        // For other items the colour object is left alone, and the kernel must then see 0, 0, 0,
        // as the test expects for "Valves".
        if (a[1]->lVal == 1001) {
            EXPECT_EQ(InvokeName(a[2]->pdispVal, "SetValue", DISPATCH_METHOD,
                                 {LcAuVariant::R8(1), LcAuVariant::R8(0.5), LcAuVariant::R8(0)})
                          .hr,
                      S_OK);
        }
        return S_OK;
    });
    return tree;
}

// A selection-tree plug-in whose iCreateInterface hands out `tree`.
FakePlugin *MakePlugin(FakePlugin *tree)
{
    auto *plugin = new FakePlugin({&kItkPluginTable, &kItkSelectionTreePluginTable});
    plugin->On("iGetUserString", [](Args &a, VARIANT *) {
        SetText(a[0], u"Systems");
        return S_OK;
    });
    // The plug-in holds its tree object for as long as it lives.
    LcAuPtr<IDispatch> held(tree ? tree->Main() : nullptr);
    // The lambda captures held by value, so the reference lives inside the handler and goes with
    // the plug-in. With a null tree the call still succeeds but sets nothing, which is the case of
    // a plug-in without a tree object.
    plugin->On("iCreateInterface", [held](Args &a, VARIANT *) {
        EXPECT_NE(a[0]->pdispVal, nullptr);
        if (held) {
            *a[1]->ppdispVal = held.Get();
            // By the rules of COM the receiver of an out pointer owns a reference, so one is added
            // for it. Without this its release would take the reference that the plug-in itself
            // holds.
            held->AddRef();
        }
        return S_OK;
    });
    return plugin;
}

// Stands in for the owner of a tree and keeps the bits of each update in order of arrival.
struct UpdateRecorder : LcOpSelectionTreeOwner
{
    void Update(unsigned bits, LcOpSelectionTreeInterface *) override { updates.push_back(bits); }
    std::vector<unsigned> updates;
};

// The indices are zero-based, as the kernel uses them; the plug-in sees each one greater by 1.
LcUInt32Vector PathOf(std::initializer_list<unsigned> indices)
{
    LcUInt32Vector v;
    for (unsigned i : indices)
        v.PushBack(i);
    return v;
}

class SelectionTreeAdaptor : public AdaptorKernelFixture
{};

} // namespace

TEST_F(SelectionTreeAdaptor, TheKernelsTreeWatcherShowsThePluginsItems)
{
    FakePlugin *tree = MakeTree();
    FakePlugin *plugin = MakePlugin(tree);
    LcOieAdaptor *adaptor = Register(plugin);
    ASSERT_NE(adaptor, nullptr);
    // Both references of the test can go once the plug-in is registered: the adaptor holds the
    // plug-in, and the plug-in's handler holds the tree. That is also why tree may still be used
    // at the end of the test.
    plugin->Release();
    tree->Release();

    LcUWideStringBuffer title;
    static_cast<LcOpSelectionTreePlugin *>(adaptor->GetKernelPlugin())->GetUserString(&title);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(title.GetString())), u"Systems");

    {
        LcOpSelectionTreeInterfaceWatcher watcher(m_kernel.get());
        // A new document makes the watcher's trees afresh.
        ASSERT_EQ(Open(), 0);
        LcOpSelectionTreeInterface *shown = nullptr;
        // Found by its creator, as the watcher may hold trees of other plug-ins.
        for (int i = 0; i < watcher.GetNumInterfaces(); ++i)
            if (watcher.GetInterface(i)->GetCreator() == adaptor->GetKernelPlugin())
                shown = watcher.GetInterface(i);
        ASSERT_NE(shown, nullptr);

        ASSERT_EQ(shown->GetNumRootChildren(), 2);
        struct Item
        {
            unsigned index;
            const char16_t *name;
            int children;
            int icon;
            int format;
            LcLVec3f color;
        };
        // The expected answers repeat what MakeTree gives for handles 1001 and 1002. The colour of
        // "Valves" is the one the plug-in never sets.
        const Item items[] = {{0, u"Pumps", 3, 8, 1, LcLVec3f(1, 0.5, 0)},
                              {1, u"Valves", 0, 9, 0, LcLVec3f(0, 0, 0)}};
        for (const Item &it : items) {
            LcUInt32Vector path = PathOf({it.index});
            void *handle = shown->CreateHandle(path);
            // The plug-in saw the one-based path [index + 1].
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handle), 1000u + 1 + it.index);
            LcUWideStringBuffer name;
            shown->GetName(path, handle, &name);
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name.GetString())), it.name);
            EXPECT_EQ(shown->GetNumChildren(path, handle), it.children);
            EXPECT_EQ(shown->GetIcon(path, handle), it.icon);
            EXPECT_EQ(shown->GetSelectedIcon(path, handle), 29);
            EXPECT_EQ(shown->GetTextFormat(path, handle), it.format);
            LcLVec3f color = shown->GetTextColor(path, handle);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(color[k], it.color[k]) << it.index << " " << k;
            // The kernel gives back each handle it asked for. MakeTree has no handler for
            // iDestroyHandle, yet the fake counts the call, so two items make two calls.
            shown->DestroyHandle(path, handle);
        }
        EXPECT_EQ(tree->CallsOf("iDestroyHandle"), 2);
    }
}

TEST_F(SelectionTreeAdaptor, APathObjectKeptPastItsCallAnswers513)
{
    FakePlugin *tree = MakeTree();
    // Holds the path objects past the call they were made for, which is what the test is about.
    std::vector<LcAuPtr<IDispatch>> kept;
    // Takes the place of the handler that MakeTree set for this member, so the count is 1 for
    // whatever handle comes.
    tree->On("iGetNumChildren", [&](Args &a, VARIANT *) {
        // Read during the call: the kernel's path, one-based.
        CallResult r = InvokeName(a[0]->pdispVal, "ArrayData", DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK);
        kept.emplace_back(a[0]->pdispVal);
        SetI4(a[2], 1);
        return S_OK;
    });
    FakePlugin *plugin = MakePlugin(tree);
    auto *kernel = static_cast<LcOpSelectionTreePlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    tree->Release();
    std::unique_ptr<LcOpSelectionTreeInterface> shown(kernel->CreateInterface(m_kernel.get(), 0));
    ASSERT_TRUE(shown);

    LcUInt32Vector first = PathOf({0, 2});
    LcUInt32Vector second = PathOf({1});
    // Two calls with the same vector and one with another, so that both reuse and replacement of
    // the path object can be seen.
    EXPECT_EQ(shown->GetNumChildren(first, nullptr), 1);
    EXPECT_EQ(shown->GetNumChildren(first, nullptr), 1);
    EXPECT_EQ(shown->GetNumChildren(second, nullptr), 1);
    ASSERT_EQ(kept.size(), 3u);
    // The same vector gives the same object; another vector a new one.
    EXPECT_EQ(kept[0].Get(), kept[1].Get());
    // The first object is still held in kept, so its address cannot have been used again: a
    // different pointer means a different object.
    EXPECT_NE(kept[1].Get(), kept[2].Get());
    // The reference keeps the object alive but not its right to answer. The same member that read
    // S_OK during the call now gives 513.
    for (auto &path : kept) {
        CallResult later = InvokeName(path.Get(), "ArrayData", DISPATCH_PROPERTYGET);
        EXPECT_EQ(later.code, 513);
    }
    // The tree goes first, while the path objects are still held. They are released after it, when
    // kept goes out of scope.
    shown.reset();
}

TEST_F(SelectionTreeAdaptor, ClicksAndSelectionsReachThePluginAsTheKernelGaveThem)
{
    FakePlugin *tree = MakeTree();
    std::vector<VARIANT_BOOL> flags;
    // The path and the handle come first, so the three flags of the click are arguments 2 to 4.
    tree->On("iOnLButtonDown", [&](Args &a, VARIANT *) {
        flags = {a[2]->boolVal, a[3]->boolVal, a[4]->boolVal};
        return S_OK;
    });
    std::vector<bool> selectionGiven;
    tree->On("iGetSelection", [&](Args &a, VARIANT *) {
        // Noted is only whether a selection came along, since the object itself is good for the
        // call alone.
        selectionGiven.push_back(a[2]->pdispVal != nullptr);
        return S_OK;
    });
    FakePlugin *plugin = MakePlugin(tree);
    auto *kernel = static_cast<LcOpSelectionTreePlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    tree->Release();
    std::unique_ptr<LcOpSelectionTreeInterface> shown(kernel->CreateInterface(m_kernel.get(), 0));
    LcUInt32Vector path = PathOf({0});
    // The kernel's flags are plain integers. Any value but 0 must arrive as VARIANT_TRUE, so 1, 0,
    // 5 become true, false, true; a 5 copied as it stands would fail the comparison.
    shown->OnLButtonDown(path, nullptr, 1, 0, 5);
    EXPECT_EQ(flags, (std::vector<VARIANT_BOOL>{VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE}));
    LcOpSelection selection;
    shown->GetSelection(path, nullptr, &selection);
    // A null selection does not stop the call. The plug-in is still asked, with a null object in
    // the argument.
    shown->GetSelection(path, nullptr, nullptr);
    EXPECT_EQ(selectionGiven, (std::vector<bool>{true, false}));
}

TEST_F(SelectionTreeAdaptor, OnlyATreeMadeWithTheFlagHearsOfSelectionChanges)
{
    FakePlugin *tree = MakeTree();
    FakePlugin *plugin = MakePlugin(tree);
    auto *kernel = static_cast<LcOpSelectionTreePlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    tree->Release();
    // The last argument is the flag, and the two trees are otherwise made alike, from the same
    // plug-in.
    std::unique_ptr<LcOpSelectionTreeInterface> with(kernel->CreateInterface(m_kernel.get(), 1));
    std::unique_ptr<LcOpSelectionTreeInterface> without(kernel->CreateInterface(m_kernel.get(), 0));
    // The masks differ in one bit, 0x378000 - 0x338000 = 0x40000, and it is this bit that the flag
    // adds.
    EXPECT_EQ(static_cast<LcOieSelectionTreeInterface *>(with.get())->GetMask(), 0x378000u);
    EXPECT_EQ(static_cast<LcOieSelectionTreeInterface *>(without.get())->GetMask(), 0x338000u);
    UpdateRecorder withOwner;
    UpdateRecorder withoutOwner;
    // Both owners are set before the selection changes, so a missing update cannot be put down to
    // a missing owner.
    with->SetOwner(&withOwner);
    without->SetOwner(&withoutOwner);
    m_kernel->SelectAll();
    ASSERT_FALSE(withOwner.updates.empty());
    // The last update is compared, since the change may send more than one. Its bits must be those
    // the kernel's standard tree uses for the same part.
    EXPECT_EQ(withOwner.updates.back(),
              LcOpStdSelectionTreeInterface::GetUpdateBits(LcOpPluginEnum::ePART_SELECTION));
    EXPECT_TRUE(withoutOwner.updates.empty());
    // Without an owner a notification does nothing.
    without->SetOwner(nullptr);
    without->Notify(LcOpPluginEnum::ePART_SELECTION, LcOpPluginEnum::eACCESS_NOTIFY);
}

TEST_F(SelectionTreeAdaptor, APluginThatGivesNoTreeObjectGetsATreeThatAnswersNothing)
{
    // With no tree to hand out, iCreateInterface succeeds and leaves its out argument as it was.
    FakePlugin *plugin = MakePlugin(nullptr);
    auto *kernel = static_cast<LcOpSelectionTreePlugin *>(Register(plugin)->GetKernelPlugin());
    plugin->Release();
    std::unique_ptr<LcOpSelectionTreeInterface> shown(kernel->CreateInterface(m_kernel.get(), 0));
    // The kernel still gets a tree of its own to hold, so its callers need no special case for a
    // plug-in that gave nothing.
    ASSERT_TRUE(shown);
    LcUInt32Vector path = PathOf({0});
    // Each answer falls back to the empty one of its kind: 0, a null handle, a text of length 0
    // and a colour of zeros.
    EXPECT_EQ(shown->GetNumRootChildren(), 0);
    EXPECT_EQ(shown->CreateHandle(path), nullptr);
    LcUWideStringBuffer name;
    shown->GetName(path, nullptr, &name);
    EXPECT_EQ(name.GetLength(), 0);
    LcLVec3f color = shown->GetTextColor(path, nullptr);
    EXPECT_EQ(color[0] + color[1] + color[2], 0.0);
}
