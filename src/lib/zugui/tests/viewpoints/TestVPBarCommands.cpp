// The saved viewpoints bar's commands over a real review: where new views,
// frames, cuts, folders and animations go and what they are named, delete
// with and without the question, renaming in the label edit, updating from
// the current camera, the animation edit's new duration, and the tree's
// menu. After each step the tree has the element's shape, each command is
// one undo step of its own name, and undo takes it back.
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "VPBarFixture.h"
#include "anim/LcOmAnimCutEditDialog.h"
#include "anim/LcOmAnimEditDialog.h"
#include "anim/LcOpAnimation.h"
#include "app/LcOmMessageBox.h"
#include "error/LcUError.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpCurrentViewElement.h"
#include "undo/LcOpUndoBlockList.h"

using namespace vpbartest;

namespace
{

// A bar whose dialogs and menu answer from the test: the edit dialogs
// change what the scripts say, the menu records what it offered and chooses
// the scripted command.
class ScriptedBar : public LcOmVPDialogBar
{
public:
    std::function<int(double *)> m_cut;
    std::function<int(double *, unsigned *, unsigned *)> m_anim;
    unsigned m_choice = 0;
    QString m_title;
    std::vector<unsigned> m_offered;
    int m_popups = 0;

protected:
    int RunCutEdit(const QString &, double *duration) override { return m_cut ? m_cut(duration) : 0; }
    int RunAnimEdit(const QString &, double *duration, unsigned *smoothing, unsigned *loop) override
    {
        return m_anim ? m_anim(duration, smoothing, loop) : 0;
    }
    unsigned TrackPopup(QMenu *menu, const QPoint &) override
    {
        ++m_popups;
        m_offered.clear();
        const QList<QAction *> actions = menu->actions();
        m_title = actions.isEmpty() ? QString() : actions.front()->text();
        for (QAction *action : actions)
            if (!action->isSeparator() && action->data().toUInt())
                m_offered.push_back(action->data().toUInt());
        return m_choice;
    }
};

class VPCommandsTest : public VPBarTest
{
public:
    void MakeScriptedBar()
    {
        auto bar = std::make_unique<ScriptedBar>();
        m_scripted = bar.get();
        MakeBarOf(std::move(bar));
    }
    LcOpKernelEx *Kernel() const { return LcOpKernelEx::FromState(m_doc.get()); }
    void MakeCurrent(const LcUInt32Vector &path)
    {
        m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(path.Size() ? At(path) : nullptr, -1,
                                                               LcOpViewWatcher::eSET_ALL);
    }
    std::string NextUndo() const
    {
        LcUWideStringBuffer name;
        if (!Kernel()->GetNextUndo(&name))
            return "(none)";
        return Utf8(name.GetString());
    }
    // Marks the view current without a recall: the live view stays.
    void MarkCurrent(const LcUInt32Vector &path)
    {
        m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(At(path), -1, LcOpViewWatcher::eSET_CURRENT);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_bar->GetTree(), &press);
    }
    // Types text into the open label edit and ends it with Return (or
    // cancels with Escape).
    void EditText(const QString &text, bool cancel = false)
    {
        QLineEdit *edit = m_bar->GetTree()->GetEditControl();
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        QTest::keyClick(edit, cancel ? Qt::Key_Escape : Qt::Key_Return);
        QApplication::processEvents();
    }

    ScriptedBar *m_scripted = nullptr;
};

const char *const kFilled = "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4";

} // namespace

TEST_F(VPCommandsTest, ANewViewTakesTheSmallestNumberNoViewAnywhereHas)
{
    Fill();
    // Views of the base name with 1, 2 and 4, inside a folder and an
    // animation as well as at the top.
    SetName(At(P({1, 0})), "View1");
    SetName(At(P({2, 1})), "View2");
    SetName(At(P({3})), "View4");
    MakeBar();
    m_bar->OnCommand(LcOmVPDialogBar::kCmdAddView);
    EXPECT_EQ(TreeShape(), "a:0 f:4(View1:0,f2:0) w:2(w1:0,View2:0,c:3,w3:0) View4:1 e:4 View3:0");
    EXPECT_EQ(TreeShape(), ElementShape());
    // The new view is current and selected, with its label open, and has
    // the current camera and the navigator's speeds.
    ASSERT_EQ(Current(), At(P({5})));
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({5})));
    EXPECT_NE(m_bar->GetTree()->GetEditControl(), nullptr);
    const auto *view = dynamic_cast<const LcOpView *>(At(P({5})));
    EXPECT_EQ(EyeOf(view), Xyz(m_doc->GetCurrentView()->GetCamera().GetPosition()));
    EXPECT_TRUE(view->GetViewPoint().HasPart(LcNvViewPoint::eLINEAR_SPEED));
    EXPECT_TRUE(view->GetViewPoint().HasPart(LcNvViewPoint::eANGULAR_SPEED));
    // One step, undone whole.
    ASSERT_EQ(Kernel()->Undo(), 1);
    EXPECT_EQ(TreeShape(), "a:0 f:4(View1:0,f2:0) w:2(w1:0,View2:0,c:3,w3:0) View4:1 e:4");
    EXPECT_EQ(TreeShape(), ElementShape());

    // With a folder current the new view goes to its end, and so does a new
    // folder of the frame's command to the end of the top level.
    MakeCurrent(P({4}));
    m_bar->NewViewpoint();
    m_bar->NewFolder();
    EXPECT_EQ(TreeShape(), "a:0 f:4(View1:0,f2:0) w:2(w1:0,View2:0,c:3,w3:0) View4:1 e:4(View3:0) Folder1:4");
    EXPECT_EQ(TreeShape(), ElementShape());
}

// One command with some item current, the shape it leaves, and the undo
// step it makes.
struct PlacementCase
{
    const char *name;
    std::vector<int> current; // empty: none current
    unsigned command;
    const char *shape;
    const char *undo; // null: the command adds nothing and makes no step
    std::vector<int> added;
};

TEST_F(VPCommandsTest, FramesCutsFoldersAndAnimationsGoWhereTheCurrentItemSays)
{
    const PlacementCase cases[] = {
        {"a frame before the current frame",
         {2, 1},
         LcOmVPDialogBar::kCmdAddFrame,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,View1:0,w2:0,c:3,w3:0) o:1 e:4",
         "Add Frame",
         {2, 1}},
        {"a frame at the end of the current animation",
         {2},
         LcOmVPDialogBar::kCmdAddFrame,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0,View1:0) o:1 e:4",
         "Add Frame",
         {2, 4}},
        {"a frame before a plain view",
         {3},
         LcOmVPDialogBar::kCmdAddFrame,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) View1:1 o:1 e:4",
         "Add Frame",
         {3}},
        {"a frame with nothing current", {}, LcOmVPDialogBar::kCmdAddFrame, kFilled, nullptr, {}},
        {"a cut before the current frame",
         {2, 3},
         LcOmVPDialogBar::kCmdAddCut,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,Cut1:3,w3:0) o:1 e:4",
         "Add Cut",
         {2, 3}},
        {"a cut at the end of the current animation",
         {2},
         LcOmVPDialogBar::kCmdAddCut,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0,Cut1:3) o:1 e:4",
         "Add Cut",
         {2, 4}},
        {"a folder inside the current folder",
         {1},
         LcOmVPDialogBar::kCmdAddFolder,
         "a:0 f:4(f1:0,f2:0,Folder1:4) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4",
         "Add Folder",
         {1, 2}},
        {"a folder beside a plain view goes to the end",
         {1, 0},
         LcOmVPDialogBar::kCmdAddFolder,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4 Folder1:4",
         "Add Folder",
         {5}},
        {"no folder inside an animation", {2}, LcOmVPDialogBar::kCmdAddFolder, kFilled, nullptr, {}},
        {"no folder beside a frame", {2, 2}, LcOmVPDialogBar::kCmdAddFolder, kFilled, nullptr, {}},
        {"an empty animation beside a plain view goes to the end",
         {0},
         LcOmVPDialogBar::kCmdAddEmptyAnimation,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4 Animation1:2",
         "Add Animation",
         {5}},
        {"an empty animation inside the current animation",
         {2},
         LcOmVPDialogBar::kCmdAddEmptyAnimation2,
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0,Animation1:2) o:1 e:4",
         "Add Animation",
         {2, 4}},
    };
    Fill();
    MakeBar();
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        MakeCurrent(P({}));
        if (!c.current.empty()) {
            LcUInt32Vector path;
            for (int i : c.current)
                path.PushBack(i);
            MakeCurrent(path);
        }
        const std::string before = NextUndo();
        m_bar->OnCommand(c.command);
        EXPECT_EQ(TreeShape(), c.shape);
        EXPECT_EQ(TreeShape(), ElementShape());
        EXPECT_EQ(m_bar->IsInEditBlock(), 0);
        EXPECT_EQ(Kernel()->IsUndoContextOpen(), 0);
        if (!c.undo) {
            EXPECT_EQ(NextUndo(), before);
            continue;
        }
        LcUInt32Vector added;
        for (int i : c.added)
            added.PushBack(i);
        EXPECT_EQ(Current(), At(added));
        EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(added));
        EXPECT_EQ(NextUndo(), c.undo);
        m_bar->GetTree()->closePersistentEditor(m_bar->GetTree()->currentItem());
        ASSERT_EQ(Kernel()->Undo(), 1);
        EXPECT_EQ(TreeShape(), kFilled);
        EXPECT_EQ(TreeShape(), ElementShape());
    }
}

// Whether deletions are undoable, the answer to the question, and what
// is left.
struct DeleteCase
{
    const char *name;
    int undoable;
    int answer;
    int asked;
    const char *shape;
};

TEST_F(VPCommandsTest, DeleteAsksOnlyWhenItCannotBeUndone)
{
    const DeleteCase cases[] = {
        {"undoable: no question", 1, LcUError::eID_NO, 0, "f:4(f1:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"not undoable, yes", 0, LcUError::eID_YES, 1, "f:4(f1:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"not undoable, no", 0, LcUError::eID_NO, 1, kFilled},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.name);
        DeleteViews();
        Fill();
        MakeBar();
        const int index = LcOpSavedViewsElement::GetClassIndex();
        const int undoableBefore = Kernel()->IsUndoAble(index);
        Kernel()->SetUndoAble(index, c.undoable);
        int asked = 0;
        QString question;
        unsigned style = 0;
        LcOmMessageBox::SetScript([&](const QString &text, unsigned s) {
            ++asked;
            question = text;
            style = s;
            return c.answer;
        });
        // a and f2 selected, Delete on the tree.
        m_bar->GetTree()->expandAll();
        Click(LabelPoint(P({0})));
        m_bar->GetTree()->SelectItemEx(m_bar->GetItem(P({1, 1})), true);
        ASSERT_EQ(m_bar->GetTree()->GetSelectedCount(), 2);
        Key(Qt::Key_Delete);
        LcOmMessageBox::SetScript({});
        EXPECT_EQ(asked, c.asked);
        if (c.asked) {
            EXPECT_EQ(question.toStdString(), "Delete the selected viewpoints?");
            EXPECT_EQ(style, unsigned(LcUError::eMB_YESNO | LcUError::eMB_ICONQUESTION));
        }
        EXPECT_EQ(TreeShape(), c.shape);
        EXPECT_EQ(TreeShape(), ElementShape());
        EXPECT_EQ(Kernel()->IsUndoContextOpen(), 0);
        if (c.undoable) {
            EXPECT_EQ(NextUndo(), "Delete Viewpoints");
            ASSERT_EQ(Kernel()->Undo(), 1);
            EXPECT_EQ(TreeShape(), kFilled);
            EXPECT_EQ(TreeShape(), ElementShape());
        }
        Kernel()->SetUndoAble(index, undoableBefore);
        m_bar.reset();
    }
}

TEST_F(VPCommandsTest, AFolderDeletedWithItsOwnViewsIsDeletedOnce)
{
    Fill();
    MakeBar();
    m_bar->GetTree()->expandAll();
    // The folder and both its views, then the animation and a frame of it.
    Click(LabelPoint(P({1})));
    for (const LcUInt32Vector &path : {P({1, 0}), P({1, 1}), P({2}), P({2, 3})})
        m_bar->GetTree()->SelectItemEx(m_bar->GetItem(path), true);
    ASSERT_EQ(m_bar->GetTree()->GetSelectedCount(), 5);
    m_bar->OnCommand(LcOmVPDialogBar::kCmdDeleteItem);
    EXPECT_EQ(TreeShape(), "a:0 o:1 e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(Kernel()->Undo(), 1);
    EXPECT_EQ(TreeShape(), kFilled);
    EXPECT_EQ(TreeShape(), ElementShape());
}

TEST_F(VPCommandsTest, RenamingInTheLabelEditReplacesTheViewByARenamedCopy)
{
    Fill();
    MakeBar();
    Click(LabelPoint(P({0})));
    const LcOpSavedView *original = At(P({0}));
    ASSERT_EQ(Current(), original);
    const std::string before = NextUndo();

    // The same text: nothing changes, not even the view.
    Key(Qt::Key_F2);
    EditText("a");
    EXPECT_EQ(At(P({0})), original);
    EXPECT_EQ(NextUndo(), before);
    // Escape keeps the name.
    Key(Qt::Key_F2);
    EditText("never", true);
    EXPECT_EQ(At(P({0})), original);
    EXPECT_EQ(TreeShape(), kFilled);
    // A new text: a renamed copy in the view's place, still current; the
    // name is kept literally.
    Key(Qt::Key_F2);
    EditText("&North %s");
    EXPECT_NE(At(P({0})), original);
    EXPECT_EQ(Utf8(At(P({0}))->GetName()), "&North %s");
    EXPECT_EQ(Current(), At(P({0})));
    EXPECT_EQ(TreeShape(), "&North %s:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    // An empty text is an empty name.
    m_bar->OnCommand(LcOmVPDialogBar::kCmdRenameView);
    EditText("");
    EXPECT_EQ(Utf8(At(P({0}))->GetName()), "");
    EXPECT_EQ(TreeShape(), ElementShape());
    ASSERT_EQ(Kernel()->Undo(), 1);
    ASSERT_EQ(Kernel()->Undo(), 1);
    EXPECT_EQ(TreeShape(), kFilled);

    // The view goes while its label is edited: no other view takes the
    // text.
    Click(LabelPoint(P({3})));
    Key(Qt::Key_F2);
    ASSERT_NE(m_bar->GetTree()->GetEditControl(), nullptr);
    m_bar->GetTree()->GetEditControl()->setText("stray");
    DoDelete(P({}), 3);
    if (QLineEdit *edit = m_bar->GetTree()->GetEditControl())
        QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
}

TEST_F(VPCommandsTest, UpdateTakesTheCameraForAViewAndOnlyModesForAFolder)
{
    Fill();
    MakeBar();
    // The live view examines, fully lit, in wireframe; the folder's views
    // walk, by headlight, shaded.
    {
        LcOpAutoLock lock(LcOpCurrentViewElement::GetClass(), m_doc.get(), 0);
        LcNvViewPoint *live = LcOpCurrentViewElement::Edit(m_doc.get(), lock)->Edit()->EditViewPoint();
        live->SetParadigm(LcNvViewPoint::eEXAMINE);
        live->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
        live->SetRenderStyle(LcNvViewPoint::eWIREFRAME);
    }
    MarkCurrent(P({1}));
    ASSERT_EQ(Current(), At(P({1})));
    const LcNvViewPoint live = *m_doc->GetCurrentView();
    ASSERT_TRUE(live.HasPart(LcNvViewPoint::ePARADIGM));
    const auto paradigm = LcNvViewPoint::eWALK;
    const auto lighting = LcNvViewPoint::eLIGHTING_HEADLIGHT;
    const auto style = LcNvViewPoint::eSHADED;
    for (const LcUInt32Vector &path : {P({1, 0}), P({1, 1})}) {
        LcNvViewPoint *point = static_cast<LcOpView *>(At(path))->EditViewPoint();
        point->SetParadigm(paradigm);
        point->SetLighting(lighting);
        point->SetRenderStyle(style);
    }
    const auto f1Eye = EyeOf(At(P({1, 0})));
    const auto f2Eye = EyeOf(At(P({1, 1})));
    m_bar->Update();
    for (const LcUInt32Vector &path : {P({1, 0}), P({1, 1})}) {
        const LcNvViewPoint &point = dynamic_cast<const LcOpView *>(At(path))->GetViewPoint();
        // Each part the live view carries is taken; one it lacks stays.
        EXPECT_EQ(point.GetParadigm(), LcNvViewPoint::eEXAMINE);
        EXPECT_EQ(point.GetLighting(),
                  live.HasPart(LcNvViewPoint::eLIGHTING) ? live.GetLighting() : lighting);
        EXPECT_EQ(point.GetRenderStyle(),
                  live.HasPart(LcNvViewPoint::eRENDER_STYLE) ? live.GetRenderStyle() : style);
    }
    EXPECT_EQ(EyeOf(At(P({1, 0}))), f1Eye);
    EXPECT_EQ(EyeOf(At(P({1, 1}))), f2Eye);
    EXPECT_EQ(TreeShape(), ElementShape());
    ASSERT_EQ(Kernel()->Undo(), 1);
    EXPECT_EQ(dynamic_cast<const LcOpView *>(At(P({1, 1})))->GetViewPoint().GetParadigm(), paradigm);

    // A plain view takes the live camera and stays current.
    {
        LcOpAutoLock lock(LcOpCurrentViewElement::GetClass(), m_doc.get(), 0);
        LcOpCurrentViewElement::Edit(m_doc.get(), lock)
            ->Edit()
            ->EditViewPoint()
            ->EditCamera()
            ->SetPosition(LcLPos3f(7, 8, 9));
    }
    MarkCurrent(P({0}));
    m_bar->Update();
    EXPECT_EQ(EyeOf(At(P({0}))), (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(Current(), At(P({0})));
    // A cut: nothing.
    MarkCurrent(P({2, 2}));
    const LcOpSavedView *cut = At(P({2, 2}));
    m_bar->Update();
    EXPECT_EQ(At(P({2, 2})), cut);
}

TEST_F(VPCommandsTest, ALongerAnimationLengthensCutsAndSlowsFrames)
{
    Fill();
    // w1 carries its own speeds, w2 and w3 none; the cut lasts 1.5 s.
    auto *w1 = static_cast<LcOpView *>(At(P({2, 0})));
    w1->EditViewPoint()->SetLinearSpeed(2.0);
    w1->EditViewPoint()->SetAngularSpeed(0.5);
    for (const LcUInt32Vector &path : {P({2, 1}), P({2, 3})}) {
        LcNvViewPoint *point = static_cast<LcOpView *>(At(path))->EditViewPoint();
        point->SetParts(point->GetParts() &
                        ~unsigned(LcNvViewPoint::eLINEAR_SPEED | LcNvViewPoint::eANGULAR_SPEED));
    }
    static_cast<LcOpCutView *>(At(P({2, 2})))->SetDelay(1.5);
    MakeScriptedBar();
    MakeCurrent(P({2}));
    double linear = 0, angular = 0;
    LcOpAnimation::GetDefaultSpeeds(m_doc.get(), &linear, &angular);
    ASSERT_GT(linear, 0.0);
    ASSERT_GT(angular, 0.0);
    double shown = 0;
    // The dialog doubles the length, turns looping on and smoothing off.
    m_scripted->m_anim = [&](double *duration, unsigned *smoothing, unsigned *loop) {
        shown = *duration;
        *duration *= 2;
        *smoothing = 0;
        *loop = 1;
        return 1;
    };
    m_bar->EditViewpoint();
    EXPECT_GT(shown, 0.0);
    const auto *w = dynamic_cast<const LcOpAnimView *>(At(P({2})));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetLoop(), 1u);
    EXPECT_EQ(w->GetSmoothing(), 0u);
    EXPECT_DOUBLE_EQ(static_cast<const LcOpCutView *>(At(P({2, 2})))->GetDelay(), 3.0);
    const LcNvViewPoint &p1 = dynamic_cast<const LcOpView *>(At(P({2, 0})))->GetViewPoint();
    EXPECT_DOUBLE_EQ(p1.GetLinearSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(p1.GetAngularSpeed(), 0.25);
    for (const LcUInt32Vector &path : {P({2, 1}), P({2, 3})}) {
        const LcNvViewPoint &point = dynamic_cast<const LcOpView *>(At(path))->GetViewPoint();
        EXPECT_TRUE(point.HasPart(LcNvViewPoint::eLINEAR_SPEED));
        EXPECT_DOUBLE_EQ(point.GetLinearSpeed(), linear / 2);
        EXPECT_DOUBLE_EQ(point.GetAngularSpeed(), angular / 2);
    }
    // The animation now takes twice as long.
    LcOpAnimation rebuilt;
    rebuilt.SetAnimation(w, linear, angular);
    EXPECT_NEAR(rebuilt.GetDuration(), 2 * shown, 0.002 * shown);
    EXPECT_EQ(Current(), At(P({2})));
    EXPECT_EQ(NextUndo(), "Edit Animation");
    EXPECT_EQ(TreeShape(), ElementShape());

    // A cut's dialog gives its new length; a cancelled one changes nothing.
    MakeCurrent(P({2, 2}));
    m_scripted->m_cut = [](double *duration) {
        *duration = 0.25;
        return 1;
    };
    m_bar->EditViewpoint();
    EXPECT_DOUBLE_EQ(static_cast<const LcOpCutView *>(At(P({2, 2})))->GetDelay(), 0.25);
    EXPECT_EQ(NextUndo(), "Edit Cut");
    const LcOpSavedView *edited = At(P({2, 2}));
    m_scripted->m_cut = [](double *duration) {
        *duration = 9;
        return 0;
    };
    m_bar->EditViewpoint();
    EXPECT_EQ(At(P({2, 2})), edited);
    ASSERT_EQ(Kernel()->Undo(), 1);
    ASSERT_EQ(Kernel()->Undo(), 1);
    EXPECT_DOUBLE_EQ(static_cast<const LcOpCutView *>(At(P({2, 2})))->GetDelay(), 1.5);
    EXPECT_EQ(TreeShape(), kFilled);
}

TEST_F(VPCommandsTest, TheMenuFitsTheItemAndPutsTheSelectionBackWhenNothingIsChosen)
{
    Fill();
    MakeScriptedBar();
    m_bar->GetTree()->expandAll();
    auto menuAt = [&](const LcUInt32Vector &path) {
        QTreeWidgetItem *item = m_bar->GetItem(path);
        const QRect r = m_bar->GetTree()->visualItemRect(item);
        m_bar->OnContextMenu(
            m_bar->GetTree()->viewport()->mapToGlobal(QPoint(r.left() + 22, r.center().y())));
    };
    auto offers = [&](unsigned id) {
        return std::find(m_scripted->m_offered.begin(), m_scripted->m_offered.end(), id) !=
               m_scripted->m_offered.end();
    };
    // a current and selected; the menu on o, closed without a command.
    Click(LabelPoint(P({0})));
    ASSERT_EQ(Current(), At(P({0})));
    const auto eye = NavigatorEye();
    menuAt(P({3}));
    EXPECT_EQ(m_scripted->m_title, "o");
    EXPECT_TRUE(offers(LcOmVPDialogBar::kCmdUpdateViewpoint));
    EXPECT_EQ(Current(), At(P({0})));
    EXPECT_EQ(NavigatorEye(), eye) << "the menu never moves the camera";
    EXPECT_EQ(m_bar->GetTree()->GetSelectedCount(), 1);
    EXPECT_TRUE(m_bar->GetItem(P({0}))->isSelected());

    // The popup follows the kind: a folder, a frame, a cut (no update), and
    // names shown literally.
    DoReplace(P({}), 1, Renamed(P({1}), "&f"));
    menuAt(P({1}));
    EXPECT_EQ(m_scripted->m_title, "&&f");
    EXPECT_TRUE(offers(LcOmVPDialogBar::kCmdAddView));
    menuAt(P({2, 1}));
    EXPECT_TRUE(offers(LcOmVPDialogBar::kCmdAddFrame));
    EXPECT_TRUE(offers(LcOmVPDialogBar::kCmdUpdateViewpoint));
    menuAt(P({2, 2}));
    EXPECT_TRUE(offers(LcOmVPDialogBar::kCmdAddCut));
    EXPECT_FALSE(offers(LcOmVPDialogBar::kCmdUpdateViewpoint));

    // With nothing current before, the clicked item stays current.
    m_bar->GetTree()->ClearSelection(false);
    ASSERT_EQ(Current(), nullptr);
    menuAt(P({3}));
    EXPECT_EQ(Current(), At(P({3})));

    // A command that adds runs with the clicked item current, and the new
    // item keeps the selection.
    Click(LabelPoint(P({0})));
    m_scripted->m_choice = LcOmVPDialogBar::kCmdAddCut;
    menuAt(P({2, 1}));
    EXPECT_EQ(TreeShape(), "a:0 &f:4(f1:0,f2:0) w:2(w1:0,Cut1:3,w2:0,c:3,w3:0) o:1 e:4");
    EXPECT_EQ(Current(), At(P({2, 1})));
    EXPECT_EQ(TreeShape(), ElementShape());

    // Several selected: the copy command copies them before the current
    // view, under names of their own.
    m_scripted->m_choice = LcOmVPDialogBar::kCmdCopyItem;
    Click(LabelPoint(P({0})));
    m_bar->GetTree()->SelectItemEx(m_bar->GetItem(P({3})), true);
    menuAt(P({3}));
    EXPECT_EQ(m_scripted->m_title, "Viewpoints");
    EXPECT_TRUE(offers(LcOmVPDialogBar::kCmdCopyItem));
    EXPECT_EQ(NextUndo(), "Copy Viewpoints");
    EXPECT_EQ(TreeShape(), "a:0 &f:4(f1:0,f2:0) w:2(w1:0,Cut1:3,w2:0,c:3,w3:0) a (1):0 o (1):1 o:1 e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    ASSERT_EQ(Kernel()->Undo(), 1);
    EXPECT_EQ(TreeShape(), "a:0 &f:4(f1:0,f2:0) w:2(w1:0,Cut1:3,w2:0,c:3,w3:0) o:1 e:4");
}

TEST_F(VPCommandsTest, AChangeTheTreeCannotFollowRebuildsIt)
{
    Fill();
    MakeBar();
    m_bar->GetItem(P({3}))->setData(0, kMark, 1);
    // The tree loses an item behind the bar's back; the next deletion's
    // path then names an item that is not the view's.
    delete m_bar->GetItem(P({0}));
    DoDelete(P({}), 3);
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    // A move whose old place names nothing.
    delete m_bar->GetItem(P({2, 3}));
    DoMove(P({2, 3}), P({}), 0);
    EXPECT_EQ(TreeShape(), "w3:0 a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3) e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    // An insert into a group whose item holds too many.
    m_bar->GetItem(P({3}))->addChild(new QTreeWidgetItem(QStringList("stray")));
    DoInsert(P({3}), 0, View("n", 2.0));
    EXPECT_EQ(TreeShape(), "w3:0 a:0 f:4(f1:0,f2:0) w:2(n:0,w1:0,w2:0,c:3) e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
}

TEST_F(VPCommandsTest, TheTreeKeepsTheElementsShapeThroughCommandsUndosAndRedos)
{
    Fill();
    MakeBar();
    m_bar->GetTree()->expandAll();
    LcOpKernelEx *kernel = Kernel();
    // A fixed burst: each command on the item the step makes current, then
    // undos and redos in between.
    const struct
    {
        std::vector<int> current;
        unsigned command; // 0: undo, 1: redo
    } steps[] = {
        {{2, 1}, LcOmVPDialogBar::kCmdAddFrame},
        {{2}, LcOmVPDialogBar::kCmdAddCut},
        {{1}, LcOmVPDialogBar::kCmdAddFolder},
        {{}, 0},
        {{}, 1},
        {{1, 2}, LcOmVPDialogBar::kCmdAddView},
        {{0}, LcOmVPDialogBar::kCmdDeleteItem},
        {{}, 0},
        {{}, 0},
        {{}, 1},
        {{2}, LcOmVPDialogBar::kCmdDeleteItem},
        {{}, 0},
        {{3}, LcOmVPDialogBar::kCmdAddEmptyAnimation},
        {{}, 0},
        {{}, 0},
        {{}, 1},
        {{}, 1},
        {{}, 1},
    };
    int step = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(step++);
        if (s.command == 0) {
            kernel->Undo();
        } else if (s.command == 1) {
            kernel->Redo();
        } else {
            LcUInt32Vector path;
            for (int i : s.current)
                path.PushBack(i);
            ASSERT_NE(At(path), nullptr);
            Click(LabelPoint(path));
            m_bar->OnCommand(s.command);
        }
        EXPECT_EQ(TreeShape(), ElementShape());
        EXPECT_EQ(kernel->IsUndoContextOpen(), 0);
        m_bar->GetTree()->expandAll();
    }
}

// The plain bar runs the real cut and animation dialogs: what the user
// types there and confirms is what the edit writes.
TEST_F(VPCommandsTest, TheCutAndAnimationEditsRunTheirDialogs)
{
    Fill();
    static_cast<LcOpCutView *>(At(P({2, 2})))->SetDelay(1.5);
    MakeBar();
    // Answers the next modal dialog on the next turn of its event loop.
    auto answer = [](auto fill) {
        QTimer::singleShot(0, [fill] { fill(QApplication::activeModalWidget()); });
    };
    MakeCurrent(P({2, 2}));
    QString shown;
    answer([&shown](QWidget *modal) {
        auto *dialog = dynamic_cast<LcOmAnimCutEditDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->GetDurationEdit()->text();
        dialog->GetDurationEdit()->setText("2.5");
        dialog->OnOK();
    });
    m_bar->EditViewpoint();
    EXPECT_EQ(shown, "1.5");
    EXPECT_DOUBLE_EQ(static_cast<const LcOpCutView *>(At(P({2, 2})))->GetDelay(), 2.5);

    MakeCurrent(P({2}));
    const unsigned loopBefore = dynamic_cast<const LcOpAnimView *>(At(P({2})))->GetLoop();
    answer([loopBefore](QWidget *modal) {
        auto *dialog = dynamic_cast<LcOmAnimEditDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->GetLoopBox()->setChecked(loopBefore == 0);
        dialog->OnOK();
    });
    m_bar->EditViewpoint();
    EXPECT_EQ(dynamic_cast<const LcOpAnimView *>(At(P({2})))->GetLoop(), loopBefore == 0 ? 1u : 0u);
    // Cancelled, the dialog changes nothing.
    const LcOpSavedView *edited = At(P({2}));
    answer([](QWidget *modal) {
        ASSERT_NE(modal, nullptr);
        static_cast<QDialog *>(modal)->reject();
    });
    m_bar->EditViewpoint();
    EXPECT_EQ(At(P({2})), edited);
    EXPECT_EQ(TreeShape(), ElementShape());
}
