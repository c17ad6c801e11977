// The dialog window: the button row's geometry for each configuration and
// spacing, the commands its buttons give the handler, user buttons, a
// modal run that adds its widgets and ends on OK, a modeless dialog that
// goes when Cancel is pressed, and the row drawn as a plain QDialog with
// two buttons draws it.
#include "FwTestSupport.h"

#include "DialogTestSupport.h"
#include "DialogWnd/LcDialogWnd.h"
#include "TkTestRunProgram.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfRouting.h"
#include "Managers/LcWndMgr.h"
#include "Widgets/LcWidgetAnyWindow.h"
#include "sn_api.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

namespace
{
// A shown, active dialog of the given size with the given configuration.
class DialogRowTest : public FwTest
{
protected:
    LcDialogWnd *Open(unsigned conf, int width = 508, int height = 300)
    {
        EXPECT_EQ(dialog.Create(nullptr, "Row", LcDialogWindow::kModeless), 0u);
        auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
        window->resize(width, height);
        EXPECT_EQ(dialog.SetButtonConf(conf), 0u);
        return window;
    }
    static QRect At(LcDialogWnd *window, unsigned id) { return window->Button(id)->geometry(); }

    RecordingDialog dialog;
};

unsigned UserCallback(void *window)
{
    static_cast<QWidget *>(window)->setProperty("pressed", true);
    return 0;
}
unsigned OtherCallback(void *)
{
    return 0;
}
} // namespace

TEST_F(DialogRowTest, ButtonsSitInEqualSlotsAtMostAHundredPixelsWide)
{
    // 508 px less 8 in slots; margins 3; y = 300 - 29 + 3.
    struct Case
    {
        unsigned conf;
        std::vector<std::pair<unsigned, int>> x; // id, left edge; width 100
    };
    const std::vector<Case> cases = {
        {0x3, {{50000, 77}, {50001, 327}}},
        {0x3 | 0x400, {{50000, 5}, {50001, 111}}},
        {0x3 | 0x800, {{50000, 293}, {50001, 399}}},
        {0xF, {{50000, 14}, {50001, 139}, {50002, 264}, {50003, 389}}},
        {0x2, {{50001, 202}}},
    };
    LcDialogWnd *window = Open(0x3);
    for (const Case &c : cases) {
        ASSERT_EQ(dialog.SetButtonConf(c.conf), 0u);
        EXPECT_EQ(window->RowHeight(), 29);
        EXPECT_EQ(window->ButtonStrip(), QRect(0, 271, 508, 29)) << c.conf;
        for (const auto &[id, x] : c.x)
            EXPECT_EQ(At(window, id), QRect(x, 274, 100, 23)) << std::hex << c.conf << " " << std::dec << id;
        for (unsigned id = 50000; id <= 50003; ++id) {
            if (!(c.conf & (1u << (id - 50000)))) {
                EXPECT_EQ(At(window, id), QRect(0, 0, 0, 0)) << c.conf << " " << id;
            }
        }
    }
    // Narrow slots: a 100-px button fills a slot of 106 less the margins.
    ASSERT_EQ(dialog.SetButtonConf(0x3), 0u);
    window->resize(200, 300);
    EXPECT_EQ(At(window, 50000), QRect(5, 274, 90, 23));
    EXPECT_EQ(At(window, 50001), QRect(101, 274, 90, 23));
    // No button: no strip, the standard buttons out of sight.
    ASSERT_EQ(dialog.SetButtonConf(0), 0u);
    EXPECT_TRUE(window->ButtonStrip().isEmpty());
    for (unsigned id = 50000; id <= 50003; ++id)
        EXPECT_EQ(At(window, id), QRect(0, 0, 0, 0));
}

TEST_F(DialogRowTest, SpacingPairsPlaceTheButtons)
{
    LcDialogWnd *window = Open(0x3);
    // Pairs (0, 1) and (2, 1) of a sum 4: a unit of 125 px.
    const int spacing[] = {0, 1, 2, 1};
    ASSERT_EQ(dialog.SetButtonSpacing(spacing, 4), 0u);
    EXPECT_EQ(At(window, 50000), QRect(5 + 9, 274, 100, 23));
    EXPECT_EQ(At(window, 50001), QRect(255 + 9, 274, 100, 23));
    ASSERT_EQ(dialog.SetButtonSpacing(nullptr, 0), 0u);
    EXPECT_EQ(At(window, 50000), QRect(77, 274, 100, 23));
}

TEST_F(DialogRowTest, UserButtonsComeFirstAndCallTheirCallback)
{
    LcDialogWnd *window = Open(0x1);
    LtUserButtonConf add{0x1, UserCallback, "Mine"};
    ASSERT_EQ(window->LFM_ModifyControl(LcDialogWindow::kUserButtonControl, &add, 0), 0u);
    QPushButton *mine = window->Button(2000);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->text(), "Mine");
    EXPECT_EQ(mine->geometry(), QRect(77, 274, 100, 23));
    EXPECT_EQ(At(window, 50000), QRect(327, 274, 100, 23));
    mine->click();
    EXPECT_TRUE(window->property("pressed").toBool());
    // Removing a callback never added changes nothing; removing the one
    // added takes its button away.
    LtUserButtonConf stray{0x2, OtherCallback, nullptr};
    EXPECT_EQ(window->LFM_ModifyControl(LcDialogWindow::kUserButtonControl, &stray, 0), 0u);
    EXPECT_NE(window->Button(2000), nullptr);
    LtUserButtonConf remove{0x2, UserCallback, nullptr};
    EXPECT_EQ(window->LFM_ModifyControl(LcDialogWindow::kUserButtonControl, &remove, 0), 0u);
    EXPECT_EQ(window->Button(2000), nullptr);
    EXPECT_EQ(At(window, 50000), QRect(202, 274, 100, 23));
    EXPECT_EQ(window->LFM_ModifyControl(LcDialogWindow::kUserButtonControl, nullptr, 0), 0x40000002u);
    // The next user button takes the next id.
    ASSERT_EQ(window->LFM_ModifyControl(LcDialogWindow::kUserButtonControl, &add, 0), 0u);
    EXPECT_NE(window->Button(2001), nullptr);
}

TEST_F(FwTest, ADialogWithoutTheButtonLayoutHasNoRow)
{
    LcDialogWnd window(LcDialogWindow::kModeless, nullptr, false);
    ASSERT_EQ(window.OnInitDialog(), 0u);
    window.resize(508, 300);
    LtUserButtonConf add{0x1, UserCallback, "Mine"};
    ASSERT_EQ(window.LFM_ModifyControl(LcDialogWindow::kUserButtonControl, &add, 0), 0u);
    window.ReDraw(1);
    EXPECT_EQ(window.Button(50000), nullptr);
    EXPECT_TRUE(window.ButtonStrip().isEmpty());
    EXPECT_EQ(window.Button(2000)->geometry(), QRect(0, 0, 0, 0));
}

TEST_F(DialogRowTest, EachButtonGivesItsHandlerCall)
{
    LcDialogWnd *window = Open(0xF);
    struct Case
    {
        unsigned id;
        const char *call;
    };
    for (const Case &c : {Case{50002, "Apply"}, Case{50003, "Help"}, Case{1234, "Menu 1234"}}) {
        dialog.calls.clear();
        window->OnCommand(c.id);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{c.call});
    }
    // Cancel on a modeless dialog: the handler hears it, then the window
    // goes and the handle is left without one.
    dialog.calls.clear();
    window->Button(50001)->click();
    FlushDeletes();
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"Cancel", "Destroy"}));
    EXPECT_FALSE(dialog.HasWindow());
    EXPECT_FALSE(LfApp()->IsDialogValid(&dialog));
}

TEST_F(FwTest, AModalDialogAddsItsWidgetsAndEndsOnOK)
{
    RecordingDialog dialog;
    // Splits by fraction: position 0 is the middle.
    ASSERT_EQ(dialog.Create(nullptr, "Modal", LcBaseMgr::kStatusBarShown | LcWndMgr::kFractions), 0u);
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    ASSERT_NE(window, nullptr);
    window->resize(508, 300);
    EXPECT_EQ(dialog.SetButtonConf(0x3), 0u);
    // What the dialog shows while it runs, read when OK is pressed.
    QRect left, right, ok;
    bool registered = false, status = false;
    QString title;
    dialog.onCall = [&](const std::string &call) {
        if (call != "AddModalWidgets")
            return;
        QTimer::singleShot(0, window, [&] {
            registered = LfApp()->IsDialogValid(&dialog) != 0;
            status = window->GetStatusBar() && window->GetStatusBar()->isVisible();
            left = dialog.widgets[0]->GetWindow()->geometry();
            right = dialog.widgets[1]->GetWindow()->geometry();
            ok = window->Button(50000)->geometry();
            title = window->windowTitle();
            window->Button(50000)->click();
        });
    };
    EXPECT_EQ(dialog.SetActive(1, 1), 0u);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"AddModalWidgets", "OK", "Destroy"}));
    EXPECT_TRUE(registered);
    EXPECT_TRUE(status);
    // The status bar (20 px) and the row (29 px) below the split.
    EXPECT_EQ(ok, QRect(77, 300 - 20 - 29 + 3, 100, 23));
    EXPECT_EQ(left, QRect(0, 0, 253, 251));
    EXPECT_EQ(right, QRect(255, 0, 253, 251));
    EXPECT_EQ(title, "Modal");
    // The window went with the run; the handle stays, unregistered.
    EXPECT_FALSE(dialog.HasWindow());
    EXPECT_FALSE(LfApp()->IsDialogValid(&dialog));
}

TEST_F(FwTest, TheButtonRowDrawsAsAPlainDialogWithTwoButtons)
{
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Row", LcDialogWindow::kModeless), 0u);
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    window->resize(508, 300);
    ASSERT_EQ(dialog.SetButtonConf(0x3), 0u);

    QDialog plain;
    plain.resize(508, 300);
    QPushButton ok("OK", &plain), cancel("Cancel", &plain);
    ok.setAutoDefault(false);
    cancel.setAutoDefault(false);
    ok.setGeometry(77, 274, 100, 23);
    cancel.setGeometry(327, 274, 100, 23);

    char folder[] = "/tmp/fwdialog-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string a = std::string(folder) + "/own.png", b = std::string(folder) + "/plain.png";
    const QRect strip(0, 271, 508, 29);
    ASSERT_TRUE(window->grab(strip).toImage().save(QString::fromStdString(a)));
    ASSERT_TRUE(plain.grab(strip).toImage().save(QString::fromStdString(b)));
    std::string out;
    // compare writes the metric on its error stream; the exit status says
    // whether the pictures differ (0 the same, 1 different).
    EXPECT_EQ(TkTestRunProgram({"compare", "-metric", "AE", a, b, "null:"}, &out), 0);
    unlink(a.c_str());
    unlink(b.c_str());
    rmdir(folder);
}

TEST_F(FwTest, TheStatusBarShowsTheEntityAndWhetherItIsWritable)
{
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Status", LcDialogWindow::kModeless | LcBaseMgr::kStatusBarShown), 0u);
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    window->resize(508, 300);
    ASSERT_NE(window->GetStatusBar(), nullptr);
    _LtEntity *writable = LiEntityCreateDirectory("lamp", nullptr);
    _LtEntity *readOnly = LiEntityCreateDirectory("desk", nullptr);
    LtData flag{};
    flag.type = LtTypeBitfield;
    flag.value.n32 = 0x80000000u | 0x92; // every write bit cleared
    ASSERT_EQ(LiEntitySetVariable(readOnly, 0x8009, &flag), 0u);
    struct Case
    {
        _LtEntity *entity;
        const char *name, *access;
    };
    // Configuration 7: pane 1 for bit 0x2, pane 2 for bit 0x4.
    for (const Case &c : {Case{writable, "lamp", "Writable"}, Case{readOnly, "desk (read only)", "Read only"},
                          Case{nullptr, " (read only)", ""}}) {
        window->SetEntity(c.entity);
        window->ReDraw(1);
        EXPECT_EQ(window->GetStatusBar()->PaneText(1), c.name);
        EXPECT_EQ(window->GetStatusBar()->PaneText(2), c.access);
    }
    EXPECT_STREQ(dialog.OnUpdateStatusBarPaneText(0x10), "");
    LiEntityDestroy(writable);
    LiEntityDestroy(readOnly);
}

namespace
{
// A preview window that answers its session view.
class PreviewWnd : public LcCWnd
{
public:
    PreviewWnd(QWidget *parent, _LtEntity *view) : LcCWnd(parent), m_view(view) {}
    unsigned LFM_GetValue(unsigned id, LtData *value) override
    {
        if (id != 2)
            return 2;
        value->value.ptr = m_view;
        return 0;
    }

private:
    _LtEntity *m_view;
};
} // namespace

TEST_F(FwTest, OpenGLPreviewingOnThenOffRestoresTheRenderMethod)
{
    LcCallBackHandler maker;
    struct Case
    {
        unsigned before, after;
    };
    // An OpenGL method comes back as the advanced renderer's.
    for (const Case &c : {Case{0xA0001, 0xA0001}, Case{0x6F0001, 0x200001}}) {
        _LtEntity *view = maker.NewSessionView(nullptr);
        ASSERT_NE(view, nullptr);
        const LtData start = RlDataNat32(c.before, LtTypeEnum);
        ASSERT_EQ(LiEntitySetVariable(view, 0xB08014, &start), 0u);
        RecordingDialog dialog;
        ASSERT_EQ(dialog.Create(nullptr, "Preview", LcDialogWindow::kModeless), 0u);
        auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
        LcWidget preview{7};
        preview.SetWindow(new PreviewWnd(window, view));
        preview.SetStyle(LcWndMgr::kWidgetShown);
        ASSERT_EQ(dialog.AddWidget(&preview, nullptr, 0, 0, 0.0), 0u);
        const auto method = [view] {
            LtData m{};
            EXPECT_EQ(LiEntityGetVariable(view, 0xB08014, &m) & 2, 0u);
            return m.value.n32;
        };
        EXPECT_EQ(window->SetOpenGLPreviewing(1, 0), 0u);
        EXPECT_EQ(method(), 0x6F0001u);
        EXPECT_EQ(dialog.IsOpenGLPreviewing(), 1);
        EXPECT_EQ(window->SetOpenGLPreviewing(0, 0), 0u);
        EXPECT_EQ(method(), c.after) << std::hex << c.before;
        EXPECT_EQ(dialog.IsOpenGLPreviewing(), 0);
        dialog.RemoveWidget(&preview, 0, 0);
        delete preview.GetWindow();
        LiEntityDestroy(view);
    }
}

TEST_F(FwTest, ActivationReadsTheOpenGLStateBackFromThePreviewsView)
{
    LcCallBackHandler maker;
    struct Case
    {
        unsigned method, other;
        int openGL;
    };
    // The OpenGL and the real-time renderers draw interactively; the
    // advanced and the vector renderers do not.
    for (const Case &c : {Case{0x6F0001, 0x200001, 1}, Case{0x170004, 0xA0001, 1},
                          Case{0x200001, 0x6F0001, 0}, Case{0xA0001, 0x170004, 0}}) {
        SCOPED_TRACE(std::to_string(c.method));
        _LtEntity *view = maker.NewSessionView(nullptr);
        ASSERT_NE(view, nullptr);
        const auto setMethod = [view](unsigned method) {
            const LtData value = RlDataNat32(method, LtTypeEnum);
            ASSERT_EQ(LiEntitySetVariable(view, 0xB08014, &value), 0u);
        };
        setMethod(c.method);
        RecordingDialog dialog;
        ASSERT_EQ(dialog.Create(nullptr, "Preview", LcDialogWindow::kModeless), 0u);
        auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
        // Activated before it has a preview, the window keeps its state.
        ASSERT_EQ(dialog.SetActive(1, 0), 0u);
        EXPECT_EQ(dialog.IsOpenGLPreviewing(), 0);
        LcWidget preview{7};
        preview.SetWindow(new PreviewWnd(window, view));
        preview.SetStyle(LcWndMgr::kWidgetShown);
        ASSERT_EQ(dialog.AddWidget(&preview, nullptr, 0, 0, 0.0), 0u);
        ASSERT_EQ(dialog.SetActive(0, 0), 0u);
        ASSERT_EQ(dialog.SetActive(1, 0), 0u);
        EXPECT_EQ(dialog.IsOpenGLPreviewing(), c.openGL);
        LtData value{};
        ASSERT_EQ(window->LFM_GetValue(9, &value), 0u);
        EXPECT_EQ(static_cast<int>(value.value.n32), c.openGL);
        // The method changed while the window was inactive: the next
        // activation follows it, and the method itself is left alone.
        ASSERT_EQ(dialog.SetActive(0, 0), 0u);
        setMethod(c.other);
        ASSERT_EQ(dialog.SetActive(1, 0), 0u);
        EXPECT_EQ(dialog.IsOpenGLPreviewing(), 1 - c.openGL);
        LtData method{};
        ASSERT_EQ(LiEntityGetVariable(view, 0xB08014, &method) & 2, 0u);
        EXPECT_EQ(method.value.n32, c.other);
        dialog.RemoveWidget(&preview, 0, 0);
        delete preview.GetWindow();
        LiEntityDestroy(view);
    }
}

namespace
{
// A widget window that records the refreshes reaching it.
class RefreshRecorder : public LcCWnd
{
public:
    explicit RefreshRecorder(QWidget *parent) : LcCWnd(parent) {}
    unsigned LFM_Refresh(unsigned what, unsigned flags) override
    {
        refreshes.push_back({what, flags});
        return 0;
    }
    std::vector<std::pair<unsigned, unsigned>> refreshes;
};

// A dialog whose handler records the preview updates and refreshes it is
// given before it acts on them as any dialog does.
class RoutedDialog : public RecordingDialog
{
public:
    unsigned OnUpdatePreview(unsigned flags) override
    {
        updates.push_back(flags);
        return LcDialogWindow::OnUpdatePreview(flags);
    }
    unsigned OnRefresh(unsigned what, unsigned flags) override
    {
        refreshes.push_back({what, flags});
        return LcDialogWindow::OnRefresh(what, flags);
    }
    std::vector<unsigned> updates;
    std::vector<std::pair<unsigned, unsigned>> refreshes;
};
} // namespace

TEST_F(FwTest, TheDialogsHandlerTakesPreviewUpdatesRefreshesAndWidgetsThatGo)
{
    using Refreshes = std::vector<std::pair<unsigned, unsigned>>;
    RoutedDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Routes", LcDialogWindow::kModeless), 0u);
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    window->resize(400, 300);
    LcWidget left{11}, right{11};
    auto *leftWindow = new RefreshRecorder(window);
    auto *rightWindow = new RefreshRecorder(window);
    left.SetWindow(leftWindow);
    right.SetWindow(rightWindow);
    for (LcWidget *widget : {&left, &right}) {
        widget->SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
        ASSERT_EQ(LfApp()->AddWidget(widget), 0u);
    }
    ASSERT_EQ(dialog.AddWidget(&left, nullptr, 0, 0, 0.0), 0u);
    ASSERT_EQ(dialog.AddWidget(&right, &left, LcWndMgr::kRightOf, 0, 0.0), 0u);
    ASSERT_EQ(dialog.SetActive(1, 0), 0u);

    // A control's preview update reaches the handler, whose default (the
    // window renders automatically and is active) refreshes the window:
    // the handler's OnRefresh passes it to each child.
    LfSendGenMsgToParent(leftWindow, LcFwId::LFM_UpdatePreview, reinterpret_cast<void *>(7), nullptr, nullptr,
                         0);
    EXPECT_EQ(dialog.updates, std::vector<unsigned>{7});
    EXPECT_EQ(dialog.refreshes, (Refreshes{{0, 7}}));
    EXPECT_EQ(leftWindow->refreshes, (Refreshes{{0, 7}}));
    EXPECT_EQ(rightWindow->refreshes, (Refreshes{{0, 7}}));

    // Keeping upward messages, the window's message map has them: the
    // update climbs past the dialog, and a refresh still reaches the
    // children, without the handler.
    ASSERT_EQ(dialog.ModifyStyle(0, LcBaseWnd::kKeepUpwardMessages), 0u);
    LfSendGenMsgToParent(leftWindow, LcFwId::LFM_UpdatePreview, reinterpret_cast<void *>(3), nullptr, nullptr,
                         0);
    LfSendGenMsgToWindow(window, LcFwId::LFM_Refresh, reinterpret_cast<void *>(1),
                         reinterpret_cast<void *>(2), nullptr, 0);
    EXPECT_EQ(dialog.updates, std::vector<unsigned>{7});
    EXPECT_EQ(dialog.refreshes, (Refreshes{{0, 7}}));
    EXPECT_EQ(leftWindow->refreshes, (Refreshes{{0, 7}, {1, 2}}));
    ASSERT_EQ(dialog.ModifyStyle(LcBaseWnd::kKeepUpwardMessages, 0), 0u);

    // A widget window that goes leaves the layout and the application:
    // the other widget takes the whole place, and no splitter is left.
    window->ReDraw(1);
    const int shared = leftWindow->width();
    ASSERT_GT(shared, 0);
    ASSERT_NE(LfApp()->WidgetFromWinObject(rightWindow), nullptr);
    delete rightWindow;
    EXPECT_FALSE(LfApp()->IsWidgetValid(&right));
    LcWidget *found[2] = {};
    EXPECT_EQ(window->GetWndMgr()->FindManagedWidget(11, found, 2), 1u);
    EXPECT_EQ(found[0], &left);
    window->ReDraw(1);
    EXPECT_GT(leftWindow->width(), 2 * shared);
    EXPECT_FALSE(dialog.IsDestroying());
    dialog.RemoveWidget(&left, 0, 0);
    FlushDeletes();
}

namespace
{
// A dialog whose handler records the windows it hears have gone, before
// it acts on them as any dialog does.
class GoneRecordingDialog : public RecordingDialog
{
public:
    unsigned OnDestroyWidget(void *window) override
    {
        gone.push_back(window);
        return LcDialogWindow::OnDestroyWidget(window);
    }
    std::vector<void *> gone;
};
} // namespace

// A window the application made itself, wrapped by a handle and laid out
// beside a framework widget: the application finds the handle by the
// window; moved to another parent the window changes nothing; destroyed,
// the dialog's handler hears of it although the weak pointers to it are
// already cleared, the layout gives its place to the other widget and the
// application forgets it.
TEST_F(FwTest, AWrappedChildWindowThatIsDestroyedLeavesTheLayoutAndTheApplication)
{
    GoneRecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Wrapped", LcDialogWindow::kModeless), 0u);
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    window->resize(400, 300);
    LcWidget plain{11};
    auto *plainWindow = new LcCWnd(window);
    plain.SetWindow(plainWindow);
    plain.SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
    ASSERT_EQ(LfApp()->AddWidget(&plain), 0u);
    LcWidgetAnyWindow wrapped;
    auto *box = new QCheckBox(QStringLiteral("own"), window);
    ASSERT_EQ(wrapped.SetWidgetWindow(box), 0u);
    wrapped.SetStyle(LcWndMgr::kWidgetShown);
    EXPECT_EQ(LfApp()->WidgetFromWinObject(box), &wrapped);
    ASSERT_EQ(dialog.AddWidget(&plain, nullptr, 0, 0, 0.0), 0u);
    ASSERT_EQ(dialog.AddWidget(&wrapped, &plain, LcWndMgr::kRightOf, 0, 0.0), 0u);
    ASSERT_EQ(dialog.SetActive(1, 0), 0u);
    window->ReDraw(1);
    const int shared = plainWindow->width();
    ASSERT_GT(shared, 0);
    LcWidget *found[2] = {};

    // Moved away and back, the window is still the handle's.
    {
        QWidget elsewhere;
        box->setParent(&elsewhere);
        box->setParent(window);
    }
    EXPECT_TRUE(dialog.gone.empty());
    EXPECT_EQ(window->GetWndMgr()->FindManagedWidget(LcBaseWindow::kAnyWindowType, found, 2), 1u);

    void *const address = box;
    delete box;
    EXPECT_EQ(dialog.gone, std::vector<void *>{address});
    EXPECT_FALSE(wrapped.HasWindow());
    EXPECT_EQ(window->GetWndMgr()->FindManagedWidget(LcBaseWindow::kAnyWindowType, found, 2), 0u);
    EXPECT_EQ(window->GetWndMgr()->FindManagedWidget(11, found, 2), 1u);
    // Compared only: the window is gone.
    EXPECT_EQ(LfApp()->WidgetFromWinObject(address), nullptr);
    window->ReDraw(1);
    EXPECT_GT(plainWindow->width(), 2 * shared);
    EXPECT_FALSE(dialog.IsDestroying());
    // A handle bound again is found by its new window.
    QCheckBox other(QStringLiteral("other"));
    ASSERT_EQ(wrapped.SetWidgetWindow(&other), 0u);
    EXPECT_EQ(LfApp()->WidgetFromWinObject(&other), &wrapped);
    ASSERT_EQ(wrapped.SetWidgetWindow(nullptr), 0u);
    EXPECT_EQ(LfApp()->WidgetFromWinObject(&other), nullptr);
    dialog.RemoveWidget(&plain, 0, 0);
    FlushDeletes();
}

namespace
{
// A plain widget window that asks for a size of its own, or for none.
class HintedWnd : public LcCWnd
{
public:
    HintedWnd(QWidget *parent, QSize hint) : LcCWnd(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};
} // namespace

TEST_F(FwTest, AModelessDialogOpensAtTheSizeItsWidgetsAskFor)
{
    // Margins 3: the row is 23 + 2 * 3 high, a slot 100 + 2 * 3 wide plus
    // 8; the status bar is 20 high; the gap between split widgets 2 * 1.
    struct Case
    {
        const char *what;
        std::vector<QSize> hints; // the second placed as placement says
        unsigned placement;
        unsigned buttons;
        bool statusBar;
        QSize resizedByOwner; // invalid: the owner leaves the size alone
        QSize expected;       // invalid: the size the window was shown at
    };
    const std::vector<Case> cases = {
        {"one widget and two buttons", {{240, 438}}, 0, 0x3, false, {}, {240, 438 + 29}},
        {"four buttons widen it", {{240, 438}}, 0, 0xF, true, {}, {4 * 106 + 8, 438 + 20 + 29}},
        {"side by side", {{200, 150}, {120, 180}}, LcWndMgr::kRightOf, 0x1, false, {}, {322, 180 + 29}},
        {"one above the other", {{300, 150}, {120, 40}}, LcWndMgr::kBelow, 0x0, true, {}, {300, 192 + 20}},
        {"a widget without a hint", {{240, 438}, {-1, -1}}, LcWndMgr::kRightOf, 0x3, false, {}, {}},
        {"sized by its owner", {{240, 438}}, 0, 0x3, false, {500, 300}, {500, 300}},
    };
    for (const Case &c : cases) {
        RecordingDialog dialog;
        ASSERT_EQ(dialog.Create(nullptr, c.what,
                                LcDialogWindow::kModeless | (c.statusBar ? LcBaseMgr::kStatusBarShown : 0)),
                  0u)
            << c.what;
        auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
        ASSERT_NE(window, nullptr);
        const QSize shown = window->size();
        ASSERT_EQ(dialog.SetButtonConf(c.buttons), 0u);
        if (c.resizedByOwner.isValid())
            window->resize(c.resizedByOwner);
        std::vector<std::unique_ptr<LcWidget>> widgets;
        for (const QSize &hint : c.hints) {
            auto widget = std::make_unique<LcWidget>(11);
            widget->SetWindow(new HintedWnd(window, hint));
            widget->SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
            ASSERT_EQ(dialog.AddWidget(widget.get(), widgets.empty() ? nullptr : widgets[0].get(),
                                       widgets.empty() ? 0 : c.placement, 1, 0.0),
                      0u)
                << c.what;
            widgets.push_back(std::move(widget));
        }
        ASSERT_EQ(dialog.SetActive(1, 1), 0u);
        EXPECT_EQ(window->size(), c.expected.isValid() ? c.expected : shown) << c.what;
        // Later activations leave a size the user chose.
        window->resize(window->width() + 40, window->height() + 10);
        const QSize chosen = window->size();
        ASSERT_EQ(dialog.SetActive(0, 1), 0u);
        ASSERT_EQ(dialog.SetActive(1, 1), 0u);
        EXPECT_EQ(window->size(), chosen) << c.what;
    }
    FlushDeletes();
}
