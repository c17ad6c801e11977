// The handler base: binding to a registered window, and the translation of
// the framework messages that reach its window into its handlers.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "Api/LcWidget.h"
#include "sn_api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Records which handler ran, with the entity or chain it was given.
class RecordingHandler : public LcHandler
{
public:
    // Arguments are kept as bare addresses and compared, not followed, so a small integer cast to
    // a pointer can be recorded the same way as an entity.
    struct Call
    {
        // A string rather than a char pointer, so that EXPECT_EQ against a literal compares the
        // text and not the address.
        std::string name;
        const void *value;
        const void *b;
    };

    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }

    // The two overloads of an operation record different names. That is how a test can tell
    // whether the handler was given a single entity or a whole chain.
    unsigned OnSelectEntity(_LtEntity *e, void *b) override { return Note("select entity", e, b); }
    unsigned OnSelectEntity(_LtEntityRef *c, void *b) override { return Note("select chain", c, b); }
    unsigned OnSetEntity(_LtEntity *e, void *b) override { return Note("set entity", e, b); }
    unsigned OnSetEntity(_LtEntityRef *c, void *b) override { return Note("set chain", c, b); }
    unsigned OnDeleteEntity(_LtEntity *e) override { return Note("delete entity", e, nullptr); }
    unsigned OnDeleteEntity(_LtEntityRef *c) override { return Note("delete chain", c, nullptr); }
    unsigned OnCutEntity(_LtEntity *e) override { return Note("cut entity", e, nullptr); }
    unsigned OnCutEntity(_LtEntityRef *c) override { return Note("cut chain", c, nullptr); }
    unsigned OnRenameEntity(_LtEntity *e, void *b) override { return Note("rename entity", e, b); }
    unsigned OnRenameEntity(_LtEntityRef *c, void *b) override { return Note("rename chain", c, b); }
    unsigned OnCanCutEntity(_LtEntityRef *c, int *a) override { return Can("can cut", c, a); }
    unsigned OnCanCopyEntity(_LtEntityRef *c, int *a) override { return Can("can copy", c, a); }
    unsigned OnCanPasteEntity(_LtEntity *e, int *a) override { return Can("can paste", e, a); }
    unsigned OnCanDeleteEntity(_LtEntityRef *c, int *a) override { return Can("can delete", c, a); }
    unsigned OnCanRenameEntity(_LtEntityRef *c, int *a) override { return Can("can rename", c, a); }
    // Both integers are widened to pointer size before the cast, so an active message with 1 and 3
    // is recorded as the addresses 1 and 3, which the test builds the same way.
    unsigned OnSetActive(int a, int b) override
    {
        return Note("active", reinterpret_cast<void *>(std::intptr_t(a)),
                    reinterpret_cast<void *>(std::intptr_t(b)));
    }
    unsigned OnAddEntity(_LtEntity *p, _LtEntity *e) override { return Note("add", p, e); }
    unsigned OnMoveEntity(_LtEntity *p, _LtEntity *e) override { return Note("move", p, e); }
    unsigned OnLinkEntity(_LtEntity *p, _LtEntity *e) override { return Note("link", p, e); }
    unsigned OnEntityChanged(_LtEntity *e, unsigned f) override
    {
        return Note("changed", e, reinterpret_cast<void *>(std::uintptr_t(f)));
    }
    unsigned OnNew(_LtEntity *p, _LtEntityMask *m, void *) override { return Note("new", p, m); }
    unsigned OnSave(_LtEntity *e, void *b) override { return Note("save", e, b); }
    unsigned OnCopyEntity(_LtEntity *e) override { return Note("copy drop", e, nullptr); }
    unsigned OnUpdateMessage(unsigned m, long k) override
    {
        return Note("message", reinterpret_cast<void *>(std::uintptr_t(m)), reinterpret_cast<void *>(k));
    }

    std::vector<Call> calls;
    // Differs from the codes the tests expect when no handler runs (2, 0x100 and 0x40000102), so
    // getting 7 back shows that the handler's own result came through ProcessMessage.
    unsigned answer = 7;

private:
    unsigned Note(const char *name, const void *value, const void *b)
    {
        calls.push_back({name, value, b});
        return answer;
    }
    // Used for all five queries, paste included. It records the call first, then lets the base
    // class's cut query fill in the caller's int, which the test expects to become 1.
    unsigned Can(const char *name, const void *value, int *a)
    {
        calls.push_back({name, value, a});
        // The base result is merged in rather than dropped: 0 | 7 stays 7, while a base result of
        // 0x100 would give 0x107 and fail the test's comparison with 7.
        return LcHandler::OnCanCutEntity(nullptr, a) | answer;
    }
};

struct Chains
{
    // Both chains start with the same entity, so a recorded address tells the cases apart:
    // entities[0] means the entity was unwrapped, the address of a link means the chain was passed
    // whole.
    Chains()
    {
        for (int i = 0; i < 3; ++i)
            entities[i] = LiEntityCreateDirectory(("node " + std::to_string(i)).c_str(), nullptr);
        one = {entities[0], nullptr};
        twoTail = {entities[1], nullptr};
        // The link points at a member of this same object. A copied Chains would still lead to the
        // first one's twoTail, so keep the object in place and don't pass it by value.
        two = {entities[0], &twoTail};
    }
    ~Chains()
    {
        // Just the entities need destroying; the links are plain members and must not be handed to
        // LiEntityRefDestroy.
        for (_LtEntity *e : entities)
            LiEntityDestroy(e);
    }
    _LtEntity *entities[3];
    _LtEntityRef one, two, twoTail;
};

// A handler bound to a registered container widget's window.
class LcHandlerTest : public FwTest
{
protected:
    // The order matters: the application must exist before LfApp() is used, the widget needs its
    // window before it is added, and the handler can bind only once the window is registered,
    // since SetUp answers 2 for an unknown one.
    void SetUp() override
    {
        FwTest::SetUp();
        widget.SetWindow(window);
        ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
        ASSERT_EQ(handler.SetUp(window), 0u);
    }
    // The window goes first, while the application and the widget handle are both still there for
    // its destructor to look up. The widget member itself is destroyed after TearDown.
    void TearDown() override
    {
        delete window;
        FwTest::TearDown();
    }
    RecordingWnd *window = new RecordingWnd;
    LcWidget widget{12, true};
    RecordingHandler handler;
};
} // namespace

// Each message is sent with no chain, one link and two links. The first two must reach the entity
// overload, with null and the unwrapped entity; two links must reach the chain overload with the
// chain itself.
TEST_F(LcHandlerTest, ChainMessagesReachTheOverloadByLength)
{
    Chains chains;
    int context = 0;
    struct Case
    {
        unsigned id;
        const char *entityName;
        const char *chainName;
        // False for delete and cut, whose handlers have no context parameter and so record null
        // even though a context is sent.
        bool passesContext;
    };
    const Case cases[] = {
        {LcFwId::LFM_UpdateSelectEntity, "select entity", "select chain", true},
        {LcFwId::LFM_UpdateSetEntity, "set entity", "set chain", true},
        {LcFwId::LFM_UpdateDeleteEntity, "delete entity", "delete chain", false},
        {LcFwId::LFM_UpdateCutEntity, "cut entity", "cut chain", false},
        {LcFwId::LFM_UpdateRenameEntity, "rename entity", "rename chain", true},
    };
    for (const Case &c : cases) {
        // Empties the record so that indices 0 to 2 below belong to this message alone.
        handler.calls.clear();
        EXPECT_EQ(handler.ProcessMessage(c.id, nullptr, &context, nullptr), 7u);
        EXPECT_EQ(handler.ProcessMessage(c.id, &chains.one, &context, nullptr), 7u);
        EXPECT_EQ(handler.ProcessMessage(c.id, &chains.two, &context, nullptr), 7u);
        // An ASSERT, because the lines below index the vector and would read past its end if a
        // call were absent.
        ASSERT_EQ(handler.calls.size(), 3u) << std::hex << c.id;
        EXPECT_EQ(handler.calls[0].name, c.entityName);
        EXPECT_EQ(handler.calls[0].value, nullptr);
        EXPECT_EQ(handler.calls[1].name, c.entityName);
        EXPECT_EQ(handler.calls[1].value, chains.entities[0]);
        EXPECT_EQ(handler.calls[2].name, c.chainName);
        EXPECT_EQ(handler.calls[2].value, &chains.two);
        if (c.passesContext) {
            EXPECT_EQ(handler.calls[2].b, &context);
        }
    }
}

// The command number travels in the fourth argument and the answer is written through the third.
// Paste is the exception among the queries: it asks about a target, so it gets the first link's
// entity instead of the chain. The numbers are those of the menu: 1006 is accepted for cut, while
// 1013, the tool bar's cut button, is refused.
TEST_F(LcHandlerTest, CanDoQueriesGoByCommand)
{
    Chains chains;
    struct Case
    {
        int command;
        const char *name; // null: refused with 2 and no handler runs
        const void *value;
    };
    const Case cases[] = {
        {1006, "can cut", &chains.two},
        {1007, "can copy", &chains.two},
        {1008, "can paste", chains.entities[0]},
        {1012, "can delete", &chains.two},
        {1046, "can rename", &chains.two},
        {1013, nullptr, nullptr},
        {0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        handler.calls.clear();
        // Starts at 0 so that the 1 expected below must have been written by the query.
        int answer = 0;
        const unsigned result = handler.ProcessMessage(LcFwId::LFM_UpdateCanDoEntityOp, &chains.two, &answer,
                                                       reinterpret_cast<void *>(std::intptr_t(c.command)));
        if (!c.name) {
            EXPECT_EQ(result, 2u) << c.command;
            EXPECT_TRUE(handler.calls.empty()) << c.command;
            continue;
        }
        EXPECT_EQ(result, 7u) << c.command;
        ASSERT_EQ(handler.calls.size(), 1u) << c.command;
        EXPECT_EQ(handler.calls[0].name, c.name);
        EXPECT_EQ(handler.calls[0].value, c.value);
        EXPECT_EQ(answer, 1) << c.command;
    }
    // A null chain is refused whatever the command.
    int answer = 0;
    // 1006 was accepted above with a chain, so the null chain is the sole reason for this refusal,
    // and the answer must stay untouched.
    EXPECT_EQ(handler.ProcessMessage(LcFwId::LFM_UpdateCanDoEntityOp, nullptr, &answer,
                                     reinterpret_cast<void *>(std::intptr_t(1006))),
              2u);
    EXPECT_EQ(answer, 0);
}

TEST_F(LcHandlerTest, OtherMessagesPassTheirArguments)
{
    Chains chains;
    _LtEntity *a = chains.entities[0];
    _LtEntity *b = chains.entities[1];
    // Makes a recognisable pointer from a number. Such a value must not be dereferenced on the
    // way; W(5) stands in for a mask simply because the recorder stores its address.
    const auto W = [](std::uintptr_t v) { return reinterpret_cast<void *>(v); };
    struct Case
    {
        unsigned id;
        void *a;
        void *b;
        const char *name;
        const void *value;
        const void *second;
    };
    const Case cases[] = {
        {LcFwId::LFM_SetActive, W(1), W(3), "active", W(1), W(3)},
        {LcFwId::LFM_UpdateAddEntity, a, b, "add", a, b},
        {LcFwId::LFM_UpdateMoveEntity, a, b, "move", a, b},
        {LcFwId::LFM_UpdateLinkEntity, a, b, "link", a, b},
        {LcFwId::LFM_UpdateEntityChanged, a, W(0x20), "changed", a, W(0x20)},
        {LcFwId::LFM_UpdateNewEntity, a, W(5), "new", a, W(5)},
        {LcFwId::LFM_UpdateSaveEntity, a, b, "save", a, b},
        {0xC000C, a, nullptr, "copy drop", a, nullptr},
        {LcFwId::LFM_UpdateMessage, W(0x100), W(0x2E), "message", W(0x100), W(0x2E)},
    };
    for (const Case &c : cases) {
        handler.calls.clear();
        // The message's second and third arguments become the handler's first and second; the
        // fourth is null here because none of these messages needs it.
        EXPECT_EQ(handler.ProcessMessage(c.id, c.a, c.b, nullptr), 7u) << std::hex << c.id;
        ASSERT_EQ(handler.calls.size(), 1u) << std::hex << c.id;
        EXPECT_EQ(handler.calls[0].name, c.name);
        EXPECT_EQ(handler.calls[0].value, c.value);
        EXPECT_EQ(handler.calls[0].b, c.second);
    }
    // Drops the last case's call, without which the emptiness check below would fail. These two
    // messages have no handler to run and answer 0x100, although LFM_UpdateSelectEntity with the
    // same chain does reach one.
    handler.calls.clear();
    EXPECT_EQ(handler.ProcessMessage(LcFwId::LFM_SelectEntity, &chains.one, nullptr, nullptr), 0x100u);
    EXPECT_EQ(handler.ProcessMessage(LcFwId::LFM_UpdateOK, nullptr, nullptr, nullptr), 0x100u);
    EXPECT_TRUE(handler.calls.empty());
}

// Built on the plain fixture because it registers its own windows, one for each kind, and leaves
// one out on purpose.
TEST_F(FwTest, HandlerSetUpFindsTheWindowKind)
{
    // The handles outlive the windows, whose destruction looks them up.
    LcFrameWindow frame;
    LcDialogWindow dialog;
    LcWidget widget{12, true};
    // Locals are destroyed in reverse order, so being declared after the handles makes these
    // windows go first. Moving this line above them would break that.
    RecordingWnd frameWnd, dialogWnd, widgetWnd, strayWnd;
    frame.SetWindow(&frameWnd);
    dialog.SetWindow(&dialogWnd);
    widget.SetWindow(&widgetWnd);
    ASSERT_EQ(LfApp()->AddFrame(&frame), 0u);
    ASSERT_EQ(LfApp()->AddDialog(&dialog), 0u);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    struct Case
    {
        QWidget *window;
        int kind;
    };
    for (const Case &c : {Case{&frameWnd, 1}, Case{&dialogWnd, 4}, Case{&widgetWnd, 2}}) {
        // A new handler for each window, so a kind left from the previous binding can't pass for a
        // fresh look-up.
        RecordingHandler handler;
        EXPECT_EQ(handler.SetUp(c.window), 0u);
        EXPECT_EQ(handler.GetWindowKind(), c.kind);
        EXPECT_EQ(handler.GetHandledWindow(), c.window);
    }
    // An unregistered window changes nothing; until a window is bound the
    // handler answers that it has none.
    RecordingHandler handler;
    EXPECT_EQ(handler.SetUp(&strayWnd), 2u);
    EXPECT_EQ(handler.GetHandledWindow(), nullptr);
    EXPECT_EQ(handler.ProcessMessage(LcFwId::LFM_UpdateSelectEntity, nullptr, nullptr, nullptr), 0x40000102u);
    EXPECT_TRUE(handler.calls.empty());
    // Binds a real window first, so that the null result below shows a binding being cleared
    // rather than one that was never made.
    ASSERT_EQ(handler.SetUp(&widgetWnd), 0u);
    // Null is not treated like an unregistered window: it succeeds with 0 and unbinds the handler.
    EXPECT_EQ(handler.SetUp(nullptr), 0u);
    EXPECT_EQ(handler.GetHandledWindow(), nullptr);
}
