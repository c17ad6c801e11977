// The window handle: operations as messages, the no-window failure, the
// style, widget search and the wrapping handle.
#include "FwTestSupport.h"

#include "Api/LcRect.h"
#include "Api/LcWidget.h"

#include <functional>

namespace
{
// An LcBaseWindow handle is tested with and without a window behind it. With one, a call becomes a
// message to the window, and RecordingWnd or RenameWnd shows what arrived; without one, the call
// fails with a notice that names the operation. Handle stands for an ordinary widget type unless
// told otherwise, and the last test uses the wrapping type, which follows other rules. Further
// tests cover style words and the search for child widgets.
class Handle : public LcBaseWindow
{
public:
    explicit Handle(unsigned short type = 11) : LcBaseWindow(type) {}
};

_LtEntity *FakeEntity(uintptr_t n)
{
    // Gives distinct non-null addresses on 16-byte steps, so 4 becomes 0x40. They are only
    // compared or passed on and must never be read through.
    return reinterpret_cast<_LtEntity *>(n * 16);
}
} // namespace

TEST_F(FwTest, AHandleWithoutAWindowFailsEveryOperationOnce)
{
    Handle h;
    LtData value{};
    void *control = nullptr;
    LcWidget *found[2] = {};
    _LtEntityRef chain{FakeEntity(1), nullptr};
    struct Case
    {
        const char *name;
        std::function<unsigned()> call;
    };
    // Several calls pass null arguments as well, yet the missing window is the one fault reported.
    // Both forms of SetEntity, for one entity and for a chain, report under the same name.
    const Case cases[] = {
        {"LcBaseWindow::SetActive", [&] { return h.SetActive(1, 0); }},
        {"LcBaseWindow::SetFont", [&] { return h.SetFont(nullptr); }},
        {"LcBaseWindow::ModifyStyle", [&] { return h.ModifyStyle(0, 1); }},
        {"LcBaseWindow::ModifyControl", [&] { return h.ModifyControl(0xB0000, nullptr, 0); }},
        {"LcBaseWindow::GetControl", [&] { return h.GetControl(1, &control); }},
        {"LcBaseWindow::GetValue", [&] { return h.GetValue(1, &value); }},
        {"LcBaseWindow::SetSession", [&] { return h.SetSession(nullptr, 0); }},
        {"LcBaseWindow::SetSessionView", [&] { return h.SetSessionView(nullptr, 0); }},
        {"LcBaseWindow::SetEntity", [&] { return h.SetEntity(FakeEntity(1), 0); }},
        {"LcBaseWindow::SetEntity", [&] { return h.SetEntity(&chain, 0); }},
        {"LcBaseWindow::SelectEntity", [&] { return h.SelectEntity(FakeEntity(1), nullptr); }},
        {"LcBaseWindow::MoveWindow", [&] { return h.MoveWindow(0, 0, 10, 10, 1); }},
        {"LcBaseWindow::UpdateMessage", [&] { return h.UpdateMessage(1, 2); }},
        {"LcBaseWindow::UpdateNewEntity", [&] { return h.UpdateNewEntity(nullptr, nullptr, nullptr); }},
        {"LcBaseWindow::UpdateSaveEntity", [&] { return h.UpdateSaveEntity(nullptr, nullptr); }},
        {"LcBaseWindow::UpdateSelectEntity", [&] { return h.UpdateSelectEntity(&chain, nullptr); }},
        {"LcBaseWindow::UpdateDeleteEntity", [&] { return h.UpdateDeleteEntity(&chain); }},
        {"LcBaseWindow::UpdateRenameEntity", [&] { return h.UpdateRenameEntity(&chain); }},
        {"LcBaseWindow::UpdateCutEntity", [&] { return h.UpdateCutEntity(&chain); }},
        {"LcBaseWindow::UpdateAddEntity", [&] { return h.UpdateAddEntity(nullptr, nullptr); }},
        {"LcBaseWindow::UpdateMoveEntity", [&] { return h.UpdateMoveEntity(nullptr, nullptr); }},
        {"LcBaseWindow::UpdateLinkEntity", [&] { return h.UpdateLinkEntity(nullptr, nullptr); }},
        {"LcBaseWindow::UpdateSetEntity", [&] { return h.UpdateSetEntity(&chain, nullptr); }},
        {"LcBaseWindow::UpdateEntityChanged", [&] { return h.UpdateEntityChanged(nullptr, 2); }},
        {"LcBaseWindow::UpdatePreview", [&] { return h.UpdatePreview(0); }},
    };
    for (const Case &c : cases) {
        m_callBack.notices.clear();
        EXPECT_EQ(c.call(), 0x40000082u) << c.name;
        ASSERT_EQ(m_callBack.notices.size(), 1u) << c.name;
        EXPECT_EQ(m_callBack.notices[0].id, 8029u);
        EXPECT_EQ(m_callBack.notices[0].text, std::string(c.name) + ": the window has not been created");
    }
    m_callBack.notices.clear();
    // The result is a number of widgets, not a status word, so the failure shows only in the
    // notice.
    EXPECT_EQ(h.FindWidget(11, found, 2, 1), 0u);
    EXPECT_EQ(m_callBack.Count(8029), 1);
    EXPECT_EQ(h.EntityInMask(nullptr), 0);
    EXPECT_EQ(h.GetStyle(), 0u);
}

TEST_F(FwTest, OperationsTravelToTheWindowAsMessages)
{
    RecordingWnd window;
    Handle h;
    h.SetWindow(&window);
    window.LFM_SetActive(1, 0);
    EXPECT_EQ(h.SelectEntity(FakeEntity(4), nullptr), 0u);
    EXPECT_EQ(window.entities, std::vector<_LtEntity *>{FakeEntity(4)});
    EXPECT_EQ(h.EntityInMask(nullptr), 1);
    LtData value{};
    // An unknown control gives 2, not a failure word, and the value stays empty.
    EXPECT_EQ(h.GetValue(99, &value), 2u);
    EXPECT_EQ(value.type, 0u);
    EXPECT_EQ(h.UpdateMessage(7, 8), 0x40000002u); // no parent to go up to
}

namespace
{
// Both messages store their context in the same field, so each check must directly follow its
// call.
class RenameWnd : public RecordingWnd
{
public:
    unsigned LFM_UpdateRenameEntity(_LtEntityRef *, void *window) override
    {
        context = window;
        return 0;
    }
    unsigned LFM_UpdateSetEntity(_LtEntityRef *, void *c) override
    {
        context = c;
        return 0;
    }
    void *context = nullptr;
};
} // namespace

TEST_F(FwTest, RenameCarriesTheHandlesWindowAndOthersTheCallersContext)
{
    RenameWnd window;
    Handle h;
    h.SetWindow(&window);
    _LtEntityRef chain{FakeEntity(1), nullptr};
    h.UpdateRenameEntity(&chain);
    // UpdateRenameEntity takes no context from its caller, so the handle fills in its own window.
    EXPECT_EQ(window.context, &window);
    int mine = 0;
    h.UpdateSetEntity(&chain, &mine);
    EXPECT_EQ(window.context, &mine);
}

TEST_F(FwTest, StyleWordsAndVisibility)
{
    RecordingWnd window;
    window.show();
    Handle h;
    h.SetWindow(&window);
    EXPECT_EQ(h.ShowWindow(0), 0u);
    EXPECT_EQ(h.GetStyle() & 1, 0u);
    EXPECT_FALSE(window.isVisible());
    // A bit named in both words ends up set.
    EXPECT_EQ(h.ModifyStyle(0x1 | 0x40, 0x1 | 0x200), 0u);
    // The first word is removed before the second is added: taking out 0x41 and then putting in
    // 0x201 leaves 0x201. In the other order bit 1 would be lost and the window would stay hidden.
    EXPECT_EQ(h.GetStyle(), 0x201u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.CanSetEntity());
    EXPECT_TRUE(window.CanSetEntityIndirectly());
    // Width is right minus left, 5 - 10, and is not made positive.
    EXPECT_EQ(LcRect(10, 10, 5, 20).Width(), -5);
    EXPECT_EQ(LcRect(10, 10, 5, 20).Height(), 10);
}

TEST_F(FwTest, FindWidgetKeepsToCapacityAndDepth)
{
    RecordingWnd root;
    // Declared after root, so the handles are destroyed first and root then deletes the child
    // windows it owns.
    std::vector<std::unique_ptr<LcWidget>> widgets;
    const auto add = [&](QWidget *parent, unsigned short type) {
        auto *w = new RecordingWnd(parent);
        widgets.push_back(std::make_unique<LcWidget>(type));
        widgets.back()->SetWindow(w);
        EXPECT_EQ(LfApp()->AddWidget(widgets.back().get()), 0u);
        return w;
    };
    // The order of creation fixes the indices: 0 is the holder, 1 to 5 are the direct children and
    // 6 is the grandchild.
    QWidget *holder = add(&root, 12);
    for (int i = 0; i < 5; ++i)
        add(&root, 11);
    add(holder, 11); // a grandchild
    Handle h;
    h.SetWindow(&root);
    LcWidget *found[8] = {};
    EXPECT_EQ(h.FindWidget(11, found, 3, 0), 3u);
    EXPECT_EQ(found[0], widgets[1].get());
    // The search stopped at the capacity of 3 and wrote nothing past it.
    EXPECT_EQ(found[3], nullptr);
    EXPECT_EQ(h.FindWidget(11, found, 8, 0), 5u);
    // The last argument is how many levels below the direct children to search: 0 finds the five,
    // 1 the grandchild too.
    EXPECT_EQ(h.FindWidget(11, found, 8, 1), 6u);
    // The grandchild comes last although its parent is root's first child, so a whole level is
    // listed before the next one.
    EXPECT_EQ(found[5], widgets[6].get());
    EXPECT_EQ(h.FindWidget(12, found, 8, 3), 1u);
    EXPECT_EQ(h.FindWidget(11, nullptr, 8, 3), 0u);
}

TEST_F(FwTest, AWrappingHandleTakesItsWindowByControl)
{
    RecordingWnd window;
    Handle h(LcBaseWindow::kAnyWindowType);
    // Unlike a type 11 handle, a wrapping one accepts a control without having a window, and gives
    // no notice.
    EXPECT_EQ(h.ModifyControl(0xB0000, nullptr, 0), 0u);
    EXPECT_FALSE(h.HasWindow());
    EXPECT_EQ(h.ModifyControl(LcBaseWindow::kWrappedWindowControl, &window, 0), 0u);
    EXPECT_EQ(h.GetWindow(), &window);
    EXPECT_TRUE(m_callBack.notices.empty());
    // Reset must only let go of the window, which lives on the stack here.
    h.Reset();
    EXPECT_FALSE(h.HasWindow());
}
