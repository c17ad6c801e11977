// The saved viewpoints bar in the tests' desktop host, over a document
// showing a cube: the tree follows the saved views through the element's
// deltas (random edits and the awkward cases), a click or a key recalls a
// view and the bar's own selection does not, a playing animation selects
// its frames only while its item is open, choosing a frame moves the
// animation's time, and a choice during play stops it with one command.
#include "VPBarFixture.h"
#include "../DisplayWait.h"

using namespace vpbartest;


TEST_F(VPBarTest, InitBuildsTheTreeInElementOrderAndSharesItsImages)
{
    Fill();
    MakeBar();
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4");
    EXPECT_EQ(TreeShape(), ElementShape());
    EXPECT_EQ(m_bar->GetTree()->GetDlgCtrlID(), LcOmVPDialogBar::kTreeId);
    EXPECT_EQ(m_bar->GetTree()->parentWidget(), m_bar->GetClient());
    EXPECT_EQ(LcOmVPDialogBar::GetBar(), m_bar.get());
    EXPECT_EQ(m_bar->GetTree()->GetSelectedCount(), 0);
    EXPECT_EQ(Current(), nullptr);
    // The document keeps the item images for the comment lists.
    const LcOmImageList *images = m_doc->GetCommentImageList(LcOpViewWatcher::GetComponentName());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 5);
    int width = 0, height = 0;
    ASSERT_EQ(images->GetIconSize(&width, &height), 1);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 15);
    // The tree fills the bar and follows its size.
    QWidget *client = m_bar->GetClient();
    EXPECT_EQ(m_bar->GetTree()->geometry(), client->rect());
    client->resize(client->width() + 40, client->height() + 30);
    m_bar->ResizeControls();
    EXPECT_EQ(m_bar->GetTree()->geometry(), client->rect());
}

TEST_F(VPBarTest, WithNoSavedViewsTheTreeIsEmptyUntilTheFirstIsAdded)
{
    DeleteViews();
    MakeBar();
    ASSERT_EQ(Root(), nullptr);
    EXPECT_EQ(m_bar->GetTree()->topLevelItemCount(), 0);
    EXPECT_EQ(m_bar->GetViewPointsList(), nullptr);
    EXPECT_EQ(m_bar->GetView(P({0})), nullptr);
    // The first insert makes the element.
    Insert(P({}), 0, View("first", 3.0));
    EXPECT_EQ(TreeShape(), "first:0");
    Insert(P({}), 0, View("second", 3.0));
    EXPECT_EQ(TreeShape(), "second:0 first:0");
}

// One edit of the saved views and the tree it must leave.
struct DeltaCase
{
    const char *name;
    std::function<void(VPBarTest *)> edit;
    const char *shape;
};


TEST_F(VPBarTest, EachEditOfTheElementReachesTheTreeItemByItem)
{
    const DeltaCase cases[] = {
        {"insert at the root's front", [](VPBarTest *t) { t->DoInsert(P({}), 0, t->View("n", 2)); },
         "n:0 a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"insert at the root's end", [](VPBarTest *t) { t->DoInsert(P({}), 5, t->View("n", 2)); },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4 n:0"},
        {"insert a folder with views into the empty folder",
         [](VPBarTest *t) {
             auto *d = t;
             d->DoInsert(P({4}), 0, d->Holding<LcOpFolderView>("g", {d->View("g1", 2), d->Cut("gc")}));
         },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4(g:4(g1:0,gc:3))"},
        {"insert inside an animation", [](VPBarTest *t) { t->DoInsert(P({2}), 2, t->View("wn", 2)); },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,wn:0,c:3,w3:0) o:1 e:4"},
        {"delete a folder's last child", [](VPBarTest *t) { t->DoDelete(P({1}), 1); },
         "a:0 f:4(f1:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"delete a whole animation", [](VPBarTest *t) { t->DoDelete(P({}), 2); },
         "a:0 f:4(f1:0,f2:0) o:1 e:4"},
        {"replace by a renamed copy",
         [](VPBarTest *t) {
             auto *d = t;
             d->DoReplace(P({}), 2, d->Renamed(P({2}), "walk"));
         },
         "a:0 f:4(f1:0,f2:0) walk:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"replace a folder of views by a plain view",
         [](VPBarTest *t) { t->DoReplace(P({}), 1, t->View("p", 2, true)); },
         "a:0 p:1 w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"replace a plain view by a folder of views",
         [](VPBarTest *t) {
             auto *d = t;
             d->DoReplace(P({}), 0, d->Holding<LcOpFolderView>("h", {d->View("h1", 2), d->View("h2", 2)}));
         },
         "h:4(h1:0,h2:0) f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"move inside a folder from the front to the end",
         [](VPBarTest *t) {
             t->DoMove(P({2, 0}), P({2}), 4);
         },
         "a:0 f:4(f1:0,f2:0) w:2(w2:0,c:3,w3:0,w1:0) o:1 e:4"},
        {"move inside a folder from the end to the front",
         [](VPBarTest *t) {
             t->DoMove(P({2, 3}), P({2}), 0);
         },
         "a:0 f:4(f1:0,f2:0) w:2(w3:0,w1:0,w2:0,c:3) o:1 e:4"},
        {"move out of a folder to before it",
         [](VPBarTest *t) {
             t->DoMove(P({2, 1}), P({}), 0);
         },
         "w2:0 a:0 f:4(f1:0,f2:0) w:2(w1:0,c:3,w3:0) o:1 e:4"},
        {"move into a later folder", [](VPBarTest *t) { t->DoMove(P({0}), P({4}), 0); },
         "f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4(a:0)"},
        {"move a folder into an animation", [](VPBarTest *t) { t->DoMove(P({1}), P({2}), 1); },
         "a:0 w:2(w1:0,f:4(f1:0,f2:0),w2:0,c:3,w3:0) o:1 e:4"},
        {"move a view to its own place", [](VPBarTest *t) { t->DoMove(P({0}), P({}), 0); },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"move a view to the place after its own",
         [](VPBarTest *t) {
             t->DoMove(P({2, 1}), P({2}), 2);
         },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"move a folder into itself", [](VPBarTest *t) { t->DoMove(P({1}), P({1}), 0); },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"undo a move",
         [](VPBarTest *t) {
             auto *d = t;
             d->DoMove(P({2, 0}), P({}), 5);
             ASSERT_EQ(d->m_doc->Undo(), 1);
         },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
        {"undo a delete",
         [](VPBarTest *t) {
             auto *d = t;
             d->DoDelete(P({}), 1);
             ASSERT_EQ(d->m_doc->Undo(), 1);
         },
         "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4"},
    };
    for (const DeltaCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_bar.reset();
        DeleteViews();
        Fill();
        MakeBar();
        m_doc->ClearUndo();
        // The item of o is untouched by every edit: it must stay the same
        // item (carrying a mark), which a rebuild would not leave.
        ASSERT_NE(m_bar->GetItem(P({3})), nullptr);
        m_bar->GetItem(P({3}))->setData(0, kMark, 1);
        m_bar->GetItem(P({2}))->setExpanded(true);
        c.edit(this);
        EXPECT_EQ(ElementShape(), c.shape);
        EXPECT_EQ(TreeShape(), c.shape);
        const QList<QTreeWidgetItem *> o =
            m_bar->GetTree()->findItems("o", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(o.size(), 1);
        EXPECT_EQ(o[0]->data(0, kMark).toInt(), 1);
    }
}

TEST_F(VPBarTest, ARenamedCopyKeepsItsItemsAndWhetherTheyAreOpen)
{
    Fill();
    MakeBar();
    m_bar->GetItem(P({2}))->setData(0, kMark, 1);
    m_bar->GetItem(P({2, 1}))->setData(0, kMark, 2);
    m_bar->GetItem(P({2}))->setExpanded(true);
    LcOpSavedView *copy = Renamed(P({2}), "walk");
    SetName(static_cast<LcOpGroupView *>(copy)->GetChild(1), "second");
    DoReplace(P({}), 2, copy);
    EXPECT_EQ(m_bar->GetItem(P({2}))->data(0, kMark).toInt(), 1);
    EXPECT_EQ(m_bar->GetItem(P({2, 1}))->data(0, kMark).toInt(), 2);
    EXPECT_TRUE(m_bar->GetItem(P({2}))->isExpanded());
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) walk:2(w1:0,second:0,c:3,w3:0) o:1 e:4");
}

TEST_F(VPBarTest, TheTreeKeepsTheElementsShapeThroughRandomEdits)
{
    const char *fixed = std::getenv("TK_VPBAR_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device()();
    std::printf("saved viewpoints bar random edits: seed %u (TK_VPBAR_SEED=%u repeats them)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto below = [&](int n) { return n > 0 ? int(std::uniform_int_distribution<int>(0, n - 1)(random)) : 0; };
    Fill();
    MakeBar();
    int made = 0;
    std::function<LcOpSavedView *(int)> make = [&](int depth) -> LcOpSavedView * {
        const std::string name = "n" + std::to_string(++made);
        switch (below(depth > 1 ? 3 : 5)) {
        case 0:
            return View(name, 2.0 + below(5), below(2) == 1);
        case 1:
            return Cut(name);
        case 2:
            return View(name, 3.0);
        case 3: {
            auto *folder = Holding<LcOpFolderView>(name, {});
            for (int i = below(4); i > 0; --i)
                folder->AddChild(make(depth + 1));
            return folder;
        }
        default: {
            auto *animation = Holding<LcOpAnimView>(name, {});
            for (int i = below(4); i > 0; --i)
                animation->AddChild(make(depth + 1));
            return animation;
        }
        }
    };
    // Every node's path and every group's path (the root's is empty).
    auto collect = [&](std::vector<LcUInt32Vector> *nodes, std::vector<LcUInt32Vector> *groups) {
        std::function<void(const LcOpGroupView *, const LcUInt32Vector &)> walk =
            [&](const LcOpGroupView *group, const LcUInt32Vector &path) {
                groups->push_back(path);
                for (int i = 0; i < group->GetNumChildren(); ++i) {
                    LcUInt32Vector child = path;
                    child.PushBack(i);
                    nodes->push_back(child);
                    if (group->GetChild(i)->IsGroupView())
                        walk(static_cast<const LcOpGroupView *>(group->GetChild(i)), child);
                }
            };
        walk(Root(), LcUInt32Vector());
    };
    const char *kinds[] = {"insert", "delete", "replace", "move", "undo"};
    for (int step = 0; step < 50; ++step) {
        std::vector<LcUInt32Vector> nodes, groups;
        collect(&nodes, &groups);
        int kind = below(nodes.empty() ? 1 : 5);
        SCOPED_TRACE(std::string("step ") + std::to_string(step) + " " + kinds[kind]);
        // Open some items, so that edits meet open and closed branches.
        if (!nodes.empty())
            if (QTreeWidgetItem *item = m_bar->GetItem(nodes[size_t(below(int(nodes.size())))]))
                item->setExpanded(true);
        if (kind == 0) {
            const LcUInt32Vector &group = groups[size_t(below(int(groups.size())))];
            DoInsert(group, below(Group(group)->GetNumChildren() + 1), make(int(group.Size())));
        } else if (kind == 1) {
            const LcUInt32Vector node = nodes[size_t(below(int(nodes.size())))];
            DoDelete(LcUInt32Vector(node.Begin(), node.End() - 1), node[node.Size() - 1]);
        } else if (kind == 2) {
            const LcUInt32Vector node = nodes[size_t(below(int(nodes.size())))];
            LcOpSavedView *replacement =
                below(2) ? Renamed(node, ("r" + std::to_string(++made)).c_str()) : make(int(node.Size()));
            DoReplace(LcUInt32Vector(node.Begin(), node.End() - 1), node[node.Size() - 1], replacement);
        } else if (kind == 3) {
            const LcUInt32Vector node = nodes[size_t(below(int(nodes.size())))];
            const LcUInt32Vector &group = groups[size_t(below(int(groups.size())))];
            // Sometimes into the view itself, which the element refuses.
            DoMove(node, group, below(Group(group)->GetNumChildren() + 1));
        } else {
            m_doc->Undo();
        }
        ASSERT_EQ(TreeShape(), ElementShape());
    }
}

TEST_F(VPBarTest, AClickOrAKeyRecallsTheViewAndEmptySpaceRecallsNone)
{
    Fill();
    MakeBar();
    m_frame->activateWindow();
    m_bar->GetTree()->setFocus();
    const LcOpSavedView *a = At(P({0}));
    const LcOpSavedView *f = At(P({1}));
    const LcOpSavedView *o = At(P({3}));
    ASSERT_NE(NavigatorEye(), EyeOf(a));

    Click(LabelPoint(P({0})));
    EXPECT_EQ(Current(), a);
    EXPECT_EQ(NavigatorEye(), EyeOf(a));
    EXPECT_EQ(Xyz(m_doc->GetCurrentView()->GetCamera().GetPosition()), EyeOf(a));
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({0})));

    // Down to the folder, which stands for its first view.
    QTest::keyClick(m_bar->GetTree(), Qt::Key_Down);
    EXPECT_EQ(Current(), f);
    EXPECT_EQ(NavigatorEye(), EyeOf(At(P({1, 0}))));

    // The orthographic view: the navigator takes its projection (and fits
    // its own eye to it).
    Click(LabelPoint(P({3})));
    EXPECT_EQ(Current(), o);
    EXPECT_EQ(m_viewer->GetNavigator()->GetViewPoint().GetCamera().GetProjection(),
              LcNvCamera::eORTHOGRAPHIC);
    const std::array<double, 3> atO = NavigatorEye();

    // Below the last item: nothing selected and nothing current; the
    // camera stays where it is.
    const QRect last = m_bar->GetTree()->visualItemRect(m_bar->GetItem(P({4})));
    Click(QPoint(30, last.bottom() + 20));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), nullptr);
    EXPECT_EQ(m_bar->GetTree()->GetSelectedCount(), 0);
    EXPECT_EQ(NavigatorEye(), atO);

    // A right press changes nothing.
    Click(LabelPoint(P({0})));
    Click(LabelPoint(P({3})), Qt::RightButton);
    EXPECT_EQ(Current(), a);
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({0})));
    EXPECT_EQ(m_bar->GetTree()->GetSelectedCount(), 1);
    EXPECT_TRUE(m_commands.empty()) << "nothing plays";
}

TEST_F(VPBarTest, TheBarsOwnSelectionDoesNotRecall)
{
    Fill();
    MakeBar();
    const LcOpSavedView *o = At(P({3}));
    const std::array<double, 3> eye = NavigatorEye();
    // Another part of the program makes o current without moving the
    // camera: the tree selects o, and the bar must not recall it (which
    // would move the camera to o).
    m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(o, -1, LcOpViewWatcher::eSET_CURRENT);
    EXPECT_EQ(Current(), o);
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({3})));
    EXPECT_EQ(m_bar->GetTree()->GetSelectedCount(), 1);
    EXPECT_EQ(NavigatorEye(), eye);

    // A frame inside a closed animation: the animation opens to show it.
    const LcOpSavedView *w2 = At(P({2, 1}));
    m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(w2, -1, LcOpViewWatcher::eSET_CURRENT);
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({2, 1})));
    EXPECT_TRUE(m_bar->GetItem(P({2}))->isExpanded());
    EXPECT_EQ(m_bar->GetTree()->GetSelectedCount(), 1);
    EXPECT_EQ(NavigatorEye(), eye);

    // Nothing current elsewhere: the selection goes, and o is not made
    // current again by the bar's clearing.
    m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(nullptr, -1, LcOpViewWatcher::eSET_CURRENT);
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), nullptr);
    EXPECT_EQ(Current(), nullptr);

    // Taking the focus (by Tab) puts no caret on the first item.
    m_frame->activateWindow();
    ASSERT_TRUE(displaywait::Active(m_frame.get()));
    m_bar->GetTree()->clearFocus();
    m_bar->GetTree()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), nullptr);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(NavigatorEye(), eye);
}

TEST_F(VPBarTest, APlayingAnimationSelectsItsFramesOnlyWhileOpen)
{
    Fill();
    MakeBar();
    const auto *walk = static_cast<const LcOpAnimView *>(At(P({2})));
    // The animation is the current one (as the play command makes it).
    m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(walk, -1, LcOpViewWatcher::eSET_ALL);
    ASSERT_EQ(m_doc->GetCurrentSavedViewEvent()->GetCurrentSavedAnimation(), walk);
    ASSERT_NE(LcOpCurrentAnimationElement::Get(m_doc.get()), nullptr);
    LcOpAnimationStatus *status = m_doc->GetAnimationStatus();
    Player player(m_doc.get());
    player.Write(status, [&](LcOpAnimationStatus *s) {
        s->m_animation.SetAnimation(walk, m_doc.get());
        s->m_play_state = LcOpAnimationStatus::ePLAY_FORWARD;
        s->m_current_time = 0.0;
    });
    ASSERT_TRUE(status->m_animation.IsValid());
    ASSERT_EQ(status->m_animation.GetNumViews(), 3) << "plain views";
    LcOmVPTreeCtrl *tree = m_bar->GetTree();
    QTreeWidgetItem *before = tree->GetCaretItem();

    // The frame items: the views and the cut, in order.
    // The frame being left at a time, as the animation works it out from
    // its speeds: w1 before w2's time, w2 through the cut, w3 from the end.
    const double kEarly = 0.5 * status->m_animation.GetTimeForIndex(1);
    const double kMiddle =
        0.5 * (status->m_animation.GetTimeForIndex(1) + status->m_animation.GetTimeForIndex(2));
    const double kEnd = status->m_animation.GetDuration() + 1.0;
    ASSERT_EQ(status->m_animation.GetViewIndex(kEarly), 0);
    ASSERT_EQ(status->m_animation.GetViewIndex(kMiddle), 1);
    ASSERT_EQ(status->m_animation.GetViewIndex(kEnd), 3);
    const struct
    {
        const char *name;
        bool open;
        LcOpAnimationStatus::PlayState state;
        double time;
        int caretFrame; // the frame item selected; -1 the caret stays
    } cases[] = {
        {"closed: no frame selected", false, LcOpAnimationStatus::ePLAY_FORWARD, kMiddle, -1},
        {"open: the frame played", true, LcOpAnimationStatus::ePLAY_FORWARD, kMiddle, 1},
        {"open, backwards", true, LcOpAnimationStatus::ePLAY_REVERSE, kEarly, 0},
        {"open, recording: nothing", true, LcOpAnimationStatus::ePLAY_RECORDING, kEnd, 0},
        {"closed again: nothing", false, LcOpAnimationStatus::ePLAY_FORWARD, kEnd, 0},
        {"open at the end: the last frame", true, LcOpAnimationStatus::ePLAY_FORWARD, kEnd, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_bar->GetItem(P({2}))->setExpanded(c.open);
        player.Write(status, [&](LcOpAnimationStatus *s) {
            s->m_play_state = c.state;
            s->m_current_time = c.time;
        });
        if (c.caretFrame < 0) {
            EXPECT_EQ(tree->GetCaretItem(), before);
        } else {
            EXPECT_EQ(tree->GetCaretItem(), m_bar->GetItem(P({2, c.caretFrame})));
            EXPECT_EQ(tree->GetSelectedCount(), c.open ? 1 : 0);
        }
        // Following the animation neither recalls nor stops anything.
        EXPECT_EQ(Current(), walk);
        EXPECT_TRUE(m_commands.empty());
    }
}

TEST_F(VPBarTest, ChoosingAFrameWhilePlayingStopsOnceAndMovesTheTime)
{
    Fill();
    MakeBar();
    m_frame->activateWindow();
    m_bar->GetTree()->setFocus();
    const auto *walk = static_cast<const LcOpAnimView *>(At(P({2})));
    m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(walk, -1, LcOpViewWatcher::eSET_ALL);
    LcOpAnimationStatus *status = m_doc->GetAnimationStatus();
    Player player(m_doc.get());
    player.Write(status, [&](LcOpAnimationStatus *s) {
        s->m_animation.SetAnimation(walk, m_doc.get());
        s->m_play_state = LcOpAnimationStatus::ePLAY_FORWARD;
        s->m_current_time = 0.0;
    });
    m_bar->GetItem(P({2}))->setExpanded(true);
    ASSERT_GT(status->m_animation.GetTimeForIndex(3), 0.0);

    // The last frame by mouse: one stop, the time of frame 3 (after the
    // cut), and the frame recalled.
    Click(LabelPoint(P({2, 3})));
    EXPECT_EQ(m_commands, std::vector<unsigned>{LcOmVPDialogBar::kStopCommand});
    EXPECT_EQ(status->m_current_time, status->m_animation.GetTimeForIndex(3));
    EXPECT_EQ(Current(), At(P({2, 3})));
    EXPECT_EQ(NavigatorEye(), EyeOf(At(P({2, 3}))));

    // Up by key while it still plays: one more stop, the cut's time.
    QTest::keyClick(m_bar->GetTree(), Qt::Key_Up);
    EXPECT_EQ(m_commands.size(), 2u);
    EXPECT_EQ(Current(), At(P({2, 2})));
    EXPECT_EQ(status->m_current_time, status->m_animation.GetTimeForIndex(2));

    // Stopped: a choice sends nothing.
    player.Write(status,
                 [&](LcOpAnimationStatus *s) { s->m_play_state = LcOpAnimationStatus::ePLAY_STOPPED; });
    Click(LabelPoint(P({2, 0})));
    EXPECT_EQ(m_commands.size(), 2u);
    EXPECT_EQ(status->m_current_time, 0.0);
    // A view outside the animation leaves its time alone.
    Click(LabelPoint(P({0})));
    EXPECT_EQ(m_commands.size(), 2u);
    EXPECT_EQ(Current(), At(P({0})));
    EXPECT_EQ(status->m_current_time, 0.0);
}

TEST_F(VPBarTest, KeysOfALabelEditGoToTheEditBoxNotToTheFramesShortcuts)
{
    Fill();
    MakeBar();
    // Two frame shortcuts that a line edit does not claim for itself.
    int saves = 0, escapes = 0;
    QAction saveAction(m_frame.get()), escapeAction(m_frame.get());
    saveAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    escapeAction.setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(&saveAction, &QAction::triggered, [&] { ++saves; });
    QObject::connect(&escapeAction, &QAction::triggered, [&] { ++escapes; });
    m_frame->addAction(&saveAction);
    m_frame->addAction(&escapeAction);
    m_frame->activateWindow();
    ASSERT_TRUE(displaywait::Active(m_frame.get()));
    LcOmVPTreeCtrl *tree = m_bar->GetTree();
    tree->setFocus();

    // Without an edit box the frame takes the keys.
    QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(tree->PreTranslateMessage(Qt::Key_Delete, Qt::NoModifier), 0);

    // A second click on the focused caret opens the edit box.
    Click(LabelPoint(P({0})));
    Click(LabelPoint(P({0})));
    QLineEdit *editor = tree->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(tree->IsEditingLabel());
    editor->setFocus();
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int taken;
    } keys[] = {{Qt::Key_Home, Qt::NoModifier, 1},   {Qt::Key_End, Qt::NoModifier, 1},
                {Qt::Key_Delete, Qt::NoModifier, 1}, {Qt::Key_S, Qt::ControlModifier, 1},
                {Qt::Key_Return, Qt::NoModifier, 1}, {Qt::Key_Enter, Qt::NoModifier, 1},
                {Qt::Key_Escape, Qt::NoModifier, 1}, {Qt::Key_A, Qt::NoModifier, 0},
                {Qt::Key_F5, Qt::NoModifier, 0},     {Qt::Key_Up, Qt::ShiftModifier, 0}};
    for (const auto &k : keys)
        EXPECT_EQ(tree->PreTranslateMessage(k.key, k.modifiers), k.taken) << k.key;
    QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(tree->IsEditingLabel());
    // Escape reaches the edit box, which ends the edit.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    QApplication::processEvents();
    EXPECT_FALSE(tree->IsEditingLabel());
}

TEST_F(VPBarTest, PathsNamesPositionsAndImagesOfTheSavedViews)
{
    Fill();
    Insert(P({}), 5, Holding<LcOpAnimView>("empty", {}));
    Insert(P({}), 6,
           Holding<LcOpAnimView>("nested", {Holding<LcOpFolderView>("in", {Cut("c2"), View("deep", 12.0)})}));
    MakeBar();
    const struct
    {
        LcUInt32Vector path;
        const char *name;
        int image;
        int hasPosition;
        double z;
        int frame;
    } cases[] = {
        {P({0}), "a", 0, 1, 4.0, 0},       {P({1}), "f", 4, 0, 0, 0},    {P({1, 1}), "f2", 0, 1, 6.0, 0},
        {P({2}), "w", 2, 1, 7.0, 0},       {P({2, 2}), "c", 3, 0, 0, 0}, {P({2, 3}), "w3", 0, 1, 9.0, 1},
        {P({3}), "o", 1, 1, 10.0, 0},      {P({4}), "e", 4, 0, 0, 0},    {P({5}), "empty", 2, 0, 0, 0},
        {P({6}), "nested", 2, 1, 12.0, 0}, {P({9}), "", -1, 0, 0, 0},    {P({2, 7}), "", -1, 0, 0, 0},
        {P({0, 0}), "", -1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LcUWideStringBuffer name;
        m_bar->GetViewName(c.path, &name);
        EXPECT_EQ(Utf8(name.GetString()), c.name);
        EXPECT_EQ(m_bar->GetIconMapping(c.path), c.image);
        LcLPos3f position(-1, -1, -1);
        EXPECT_EQ(m_bar->GetPosition(c.path, &position), c.hasPosition);
        if (c.hasPosition) {
            EXPECT_EQ(position[2], c.z);
        }
        EXPECT_EQ(LcOmVPDialogBar::IsAnimationFrame(m_bar->GetView(c.path)), c.frame);
        QTreeWidgetItem *item = m_bar->GetItem(c.path);
        EXPECT_EQ(item != nullptr, c.image >= 0);
        if (item) {
            EXPECT_EQ(LcOmVPDialogBar::GetItemPath(item), c.path);
            EXPECT_EQ(m_bar->GetView(item), m_bar->GetView(c.path));
            EXPECT_EQ(LcOmVPDialogBar::GetItemImage(item), c.image);
        }
    }
    EXPECT_EQ(m_bar->GetView(LcUInt32Vector()), nullptr);
    EXPECT_EQ(m_bar->GetView(static_cast<QTreeWidgetItem *>(nullptr)), nullptr);
    EXPECT_EQ(m_bar->GetItem(LcUInt32Vector()), nullptr);

    // SelectView recalls with the comment index and selects the item.
    m_bar->SelectView(P({1, 1}), 0);
    EXPECT_EQ(Current(), At(P({1, 1})));
    EXPECT_EQ(NavigatorEye(), EyeOf(At(P({1, 1}))));
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({1, 1})));
}

namespace
{

// A bar that counts the stores of a recorded animation.
class CountingBar : public LcOmVPDialogBar
{
public:
    int m_adds = 0;

protected:
    void OnAddAnimation() override { ++m_adds; }
};

} // namespace

TEST_F(VPBarTest, ARecordedAnimationWithANameIsStoredOnceItIsNotASavedOne)
{
    Fill();
    auto bar = std::make_unique<CountingBar>();
    bar->SetSite(this);
    ASSERT_EQ(bar->Create("Viewpoints", m_frame.get(), QSize(177, 200), 1, 0, 59408, 0), 1);
    ASSERT_EQ(bar->Init(m_doc.get()), 1);
    auto record = [&](const char *name) {
        LcOpAutoLock lock(LcOpCurrentAnimationElement::GetClass(), m_doc.get(), 0);
        auto *element = LcOpCurrentAnimationElement::Edit(m_doc.get(), lock);
        ASSERT_NE(element, nullptr);
        LcOpAnimView recorded;
        SetName(&recorded, name);
        recorded.AddChild(View("r1", 3.0));
        element->Set(recorded);
    };
    record("recorded");
    EXPECT_EQ(bar->m_adds, 1);
    record("");
    EXPECT_EQ(bar->m_adds, 1) << "no name";
    // A saved animation chosen: the element takes a copy of it, which is
    // no new animation.
    m_doc->GetCurrentSavedViewEvent()->SetCurrentSavedView(At(P({2})), -1, LcOpViewWatcher::eSET_ALL);
    ASSERT_EQ(Utf8(LcOpCurrentAnimationElement::Get(m_doc.get())->Get().GetName()), "w");
    EXPECT_EQ(bar->m_adds, 1);
    // Another recording is.
    record("again");
    EXPECT_EQ(bar->m_adds, 2);
}

TEST_F(VPBarTest, TheTreeIsBuiltAnewWhenTheSceneOrTheWholeElementIsReplaced)
{
    Fill();
    MakeBar();
    m_bar->GetItem(P({0}))->setData(0, kMark, 1);
    Click(LabelPoint(P({0})));
    ASSERT_EQ(Current(), At(P({0})));

    // The element written whole (not by a delta): the tree is made again.
    {
        LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), m_doc.get(), 0);
        LcOpSavedViewsElement *element = LcOpSavedViewsElement::Edit(m_doc.get(), lock);
        ASSERT_NE(element, nullptr);
        element->Add(View("whole", 3.0));
    }
    EXPECT_EQ(TreeShape(), "a:0 f:4(f1:0,f2:0) w:2(w1:0,w2:0,c:3,w3:0) o:1 e:4 whole:0");
    EXPECT_EQ(TreeShape(), ElementShape());
    EXPECT_FALSE(m_bar->GetItem(P({0}))->data(0, kMark).isValid());
    m_bar->GetItem(P({0}))->setData(0, kMark, 1);

    // The scene replaced: new items, nothing selected, nothing current.
    {
        LcOpKernelWriteScope scene(m_doc.get(), LcOmVPDialogBar::kPartScene, 1);
        ASSERT_TRUE(scene.IsLocked());
    }
    EXPECT_EQ(TreeShape(), ElementShape());
    EXPECT_FALSE(m_bar->GetItem(P({0}))->data(0, kMark).isValid());
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), nullptr);
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(VPBarTest, TheNextAddedItemBecomesCurrentWhenAsked)
{
    Fill();
    MakeBar();
    // A plain view.
    m_bar->SetSelectNextAdded(1);
    Insert(P({}), 1, View("new", 3.0));
    EXPECT_EQ(Current(), At(P({1})));
    EXPECT_EQ(NavigatorEye(), EyeOf(At(P({1}))));
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({1})));
    EXPECT_EQ(m_bar->GetSelectNextAdded(), 0);
    // A folder hands the choice to the first item completed: its last
    // view.
    m_bar->SetSelectNextAdded(1);
    Insert(P({}), 0, Holding<LcOpFolderView>("g", {View("g1", 2.0), View("g2", 2.5)}));
    EXPECT_EQ(Current(), At(P({0, 1})));
    EXPECT_EQ(m_bar->GetTree()->GetCaretItem(), m_bar->GetItem(P({0, 1})));
    EXPECT_EQ(m_bar->GetSelectNextAdded(), 0);
    // Without the flag an added view changes nothing.
    Insert(P({}), 0, View("plain", 3.0));
    EXPECT_EQ(Current(), At(P({1, 1})));
}
