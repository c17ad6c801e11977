// A material dragged from the materials module's page onto an item of the
// view, as the user drags it: the program runs in the test process on the
// published plant with the Vistrel bar shown; the library's "Brick" is
// added to the document (the page's list then shows it), and xdotool
// presses on the list's Brick, moves the pointer onto a pipe in the viewer
// and releases. The drag is the platform's own (Qt's drag through the X
// server), so the moves and the release go on from a timer while the
// drag's loop runs. The pipe's path is then mapped to the material in one
// undo step, the picture changed only where the pipe is seen (its pixels
// found by picking each one), in the material's colour, and Edit, Undo
// gives the first picture back.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "dr_drivr.h"
#include "liitface.h"
#include "sn_api.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QDeadlineTimer>
#include <QImage>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Utils/LfEntityHelpers.h"
#include "LcTwApp.h"
#include "VistrelBarProgram.h"
#include "element/LcOwVistrelElement.h"
#include "fragment/LcOaFragment.h"
#include "material/LcOwMaterial.h"
#include "options/LcOpGlobalProps.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderMaterialManager.h"
#include "panels/ZurenderViewDropZone.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpSelectTool.h"
#include "util/LcOwUtil.h"
#include "view/ViewTestKit.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

namespace
{

// The library material's colour.
constexpr double kBrick[3] = {0.70, 0.30, 0.15};

class MaterialDropInTheView : public tarnwicktest::VistrelBarProgram
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartFolder("tarnwick-material-drop"));
        m_plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(m_plant, 3000, {}), "");
        ASSERT_NO_FATAL_FAILURE(StartProgram(m_plant));
    }
    LcOpState *State() const { return m_app->GetDocument()->GetState(); }
    int UndoSteps() const { return dynamic_cast<LcOpKernel &>(*State()).GetUndoList().GetNumRecords(); }
    LcOaViewer *Viewer() const { return m_frame->GetActiveOmView()->GetViewer(); }

    // The item the viewer shows at (x, y) of its window (rows from the
    // top), as a selection in the view takes it; null over nothing.
    const LcOaPathLink *Pick(int x, int y, double radius) const
    {
        int width = 0, height = 0;
        Viewer()->GetWindowSize(&width, &height);
        LcLPos3f point;
        LcOaFragment *fragment =
            Viewer()->PickPixel(x, height - y - 1, radius, 1, &point, ZurenderViewDropZone::kPickBits,
                                ZurenderViewDropZone::kPickProperties);
        if (!fragment)
            return nullptr;
        const LcOpGlobalProps *props = State()->GetGlobalProps();
        const auto behaviour = props ? static_cast<LcOpSelectTool::BehaviourType>(props->m_select.m_behaviour)
                                     : static_cast<LcOpSelectTool::BehaviourType>(-1);
        const LcOaPathLink *path = LcOpSelectTool::GetSelPath(State(), fragment, behaviour);
        return path ? path : fragment->GetFragPath();
    }
    static std::string NameOf(const LcOaPathLink *link)
    {
        if (!link || !link->GetNode())
            return {};
        LcUWideStringBuffer name;
        link->GetNode()->GetUserNameA(&name);
        const unsigned short *text = name.GetString();
        return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)).toStdString()
                    : std::string();
    }
    // The material page's library tree: the tree over the page's library
    // directory.
    LcTreeCtrl *LibraryTree(_LtEntity *library) const
    {
        auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
        for (LcTreeCtrl *tree : bar ? bar->findChildren<LcTreeCtrl *>() : QList<LcTreeCtrl *>())
            if (tree->GetEntity() == library)
                return tree;
        return nullptr;
    }
    // The document's mappings as "path name>material".
    std::vector<std::string> Mappings() const
    {
        std::vector<std::string> out;
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()));
        if (!e)
            return out;
        std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
        e->GetMappings(&mappings);
        for (const auto &m : mappings) {
            const unsigned short *material = m->GetMaterial() ? m->GetMaterial()->GetWideName() : nullptr;
            out.push_back(
                (m->GetPath() ? NameOf(m->GetPath()) : std::string("?")) + ">" +
                (material ? QString::fromUtf16(reinterpret_cast<const char16_t *>(material)).toStdString()
                          : std::string("-")));
        }
        return out;
    }

    // Presses on from, moves in steps onto to and releases there. The
    // platform drag runs its own loop from the first moves on, so each
    // step is taken from a timer once the one before it has had its
    // effect: the press seen, the pointer where it was sent, and over the
    // target the item under it selected (the zone's tracking).
    void Drag(LcOLEDT *source, QPoint from, QPoint to, const LcOaPathLink *target)
    {
        struct Step
        {
            std::function<bool()> ready;
            std::vector<std::string> xdo;
        };
        std::vector<Step> steps;
        auto at = [](QPoint p) { return [p] { return QCursor::pos() == p; }; };
        steps.push_back(
            {[] { return true; }, {"mousemove", std::to_string(from.x()), std::to_string(from.y())}});
        steps.push_back({at(from), {"mousedown", "1"}});
        std::function<bool()> ready = [] { return (QApplication::mouseButtons() & Qt::LeftButton) != 0; };
        constexpr int kMoves = 12;
        for (int i = 1; i <= kMoves; ++i) {
            const QPoint p = from + (to - from) * i / kMoves;
            steps.push_back({ready, {"mousemove", std::to_string(p.x()), std::to_string(p.y())}});
            ready = at(p);
        }
        // A last small move over the target, as a hand never stops dead.
        const QPoint settle = to + QPoint(1, 0);
        steps.push_back({ready, {"mousemove", std::to_string(settle.x()), std::to_string(settle.y())}});
        steps.push_back({[&, settle, target] {
                             const LcOpSelection *s = State()->GetSelection();
                             return QCursor::pos() == settle && s && s->GetNumPaths() == 1 &&
                                    s->GetPath(0) == target;
                         },
                         {"mouseup", "1"}});
        std::size_t next = 0, stuckAt = 0;
        bool stuck = false;
        QTimer timer;
        timer.setInterval(10);
        // A step that never becomes ready ends the drag (released where it
        // is) so that the test fails instead of waiting in the drag's loop.
        const QDeadlineTimer guard(60000);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (next < steps.size() && guard.hasExpired()) {
                stuck = true;
                stuckAt = next;
                next = steps.size();
                tarnwicktest::Xdo({"mouseup", "1"});
                return;
            }
            if (next < steps.size() && steps[next].ready()) {
                EXPECT_EQ(tarnwicktest::Xdo(steps[next].xdo), "");
                ++next;
            }
        });
        timer.start();
        ASSERT_TRUE(tarnwicktest::WaitFor(
            [&] {
                QApplication::processEvents();
                return next == steps.size() && !source->IsSourceDrag();
            },
            120))
            << "the drag stopped at step " << next << " of " << steps.size();
        timer.stop();
        ASSERT_FALSE(stuck) << "step " << stuckAt << " of " << steps.size()
                            << " never became ready; selected "
                            << (State()->GetSelection() ? State()->GetSelection()->GetNumPaths() : -1);
    }

    // The test's own Brick goes while the kit still stands.
    void TearDown() override
    {
        if (m_brick)
            LiEntityDestroy(m_brick);
        m_brick = nullptr;
        VistrelBarProgram::TearDown();
    }

    std::string m_plant;
    _LtEntity *m_brick = nullptr;
};

TEST_F(MaterialDropInTheView, BrickFromTheLibraryDraggedFromTheListOntoAPipeMapsItAndUndoGivesThePictureBack)
{
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
    ASSERT_NE(bar, nullptr);
    // The library's tree stands, with the repository's archives.
    _LtEntity *library = bar->GetManager(0)->GetTreeDirectory();
    ASSERT_NE(library, nullptr);
    ASSERT_FALSE(LfEntityChildren(library).empty());
    {
        LcOaVistrelMaterial description;
        auto *colour = new LcOaShader;
        colour->SetName("plain");
        colour->AddColorArg("colour", kBrick[0], kBrick[1], kBrick[2]);
        description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
        _LtMaterial *material = LcOwUtil::MakeMaterial(description);
        ASSERT_NE(material, nullptr);
        m_brick = LiEntityCreateMaterial("Brick", material);
        LiMaterialDestroy(material);
    }
    ASSERT_NE(m_brick, nullptr);
    // The library's tree shows the repository's archives, whose entries
    // stand for them (a material cannot be put there): Brick stands for a
    // material of one of them, activated as the tree activates it.
    // Activating the library's Brick adds it to the document and opens the
    // editor on it; the user closes the editor.
    auto *materials = dynamic_cast<ZurenderMaterialManager *>(bar->GetManager(0));
    ASSERT_NE(materials, nullptr);
    // The kit's preview scene of a material names a texture its data does
    // not hold, and the kit asks the user for the file: the user cancels.
    QTimer cancel;
    int asked = 0;
    QObject::connect(&cancel, &QTimer::timeout, &cancel, [&] {
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            ++asked;
            files->reject();
        }
    });
    cancel.start(20);
    ASSERT_EQ(materials->EditArchiveMaterial(m_brick), "Brick");
    ASSERT_NE(materials->PeekEditDialog(), nullptr);
    materials->PeekEditDialog()->HideAndForget();
    QApplication::processEvents();
    // The page's list shows the document's Brick.
    auto *list = dynamic_cast<LcListCtrl *>(materials->GetList().GetWindow());
    ASSERT_NE(list, nullptr);
    _LtEntity *entry = nullptr;
    ASSERT_TRUE(tarnwicktest::WaitFor(
        [&] {
            QApplication::processEvents();
            entry = materials->GetList().FindByName("Brick");
            return entry && list->FindItem(entry) >= 0;
        },
        30))
        << "the material list does not show Brick: entries " << materials->GetList().GetEntryCount()
        << " rows " << list->count() << " document materials "
        << (LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()))
                ? LcOwVistrelElement::Get(static_cast<const LcOpState *>(State()))->GetNumMaterials()
                : -1)
        << " asked " << asked;
    list->scrollToItem(list->item(list->FindItem(entry)));
    QApplication::processEvents();
    const int steps = UndoSteps();

    const QImage before = Shown("before.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(Mappings().empty());

    // The pipe seen largest, found by picking every fourth pixel.
    std::map<const LcOaPathLink *, std::pair<int, QRect>> pipes;
    for (int y = 2; y < before.height(); y += 4)
        for (int x = 2; x < before.width(); x += 4) {
            const LcOaPathLink *link = Pick(x, y, 0);
            if (NameOf(link).rfind("pipe ", 0) == 0) {
                auto &entry = pipes[link];
                ++entry.first;
                entry.second |= QRect(x, y, 1, 1);
            }
        }
    ASSERT_FALSE(pipes.empty()) << "no pipe in the view";
    const LcOaPathLink *pipe = nullptr;
    int seen = 0;
    QRect box;
    for (const auto &[link, entry] : pipes)
        if (entry.first > seen) {
            pipe = link;
            seen = entry.first;
            box = entry.second;
        }
    // The pipe's pixels are looked for well round the sampled ones: a thin
    // end falls between samples.
    box = box.adjusted(-32, -32, 32, 32).intersected(before.rect());
    // The pipe's pixels, and the point of it most surrounded by it where
    // the zone's radius-5 pick takes the pipe.
    std::vector<std::vector<bool>> mask(before.height(), std::vector<bool>(before.width(), false));
    long maskPixels = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (Pick(x, y, 0) == pipe) {
                mask[y][x] = true;
                ++maskPixels;
            }
    QPoint drop(-1, -1);
    int best = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!mask[y][x])
                continue;
            int around = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    around +=
                        yy >= 0 && xx >= 0 && yy < before.height() && xx < before.width() && mask[yy][xx];
                }
            if (around > best && Pick(x, y, ZurenderViewDropZone::kPickRadius) == pipe) {
                best = around;
                drop = QPoint(x, y);
            }
        }
    ASSERT_GE(drop.x(), 0) << NameOf(pipe) << " is never picked by the zone's pick";

    LcOmView *view = m_frame->GetActiveOmView();
    const QPoint from =
        list->viewport()->mapToGlobal(list->visualItemRect(list->item(list->FindItem(entry))).center());
    const QPoint to = view->mapToGlobal(view->GetRenderRect().topLeft() + drop);
    ASSERT_NO_FATAL_FAILURE(Drag(list, from, to, pipe));

    // The pipe's path is mapped to Brick, in one undo step.
    EXPECT_EQ(Mappings(), std::vector<std::string>{NameOf(pipe) + ">Brick"});
    EXPECT_EQ(UndoSteps(), steps + 1);
    const QImage after = Shown("after.png");
    ASSERT_EQ(after.size(), before.size());
    long changed = 0, outside = 0;
    QRect away;
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            if (mask[y][x]) {
                const QRgb p = after.pixel(x, y);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
            if (Near(after.pixel(x, y), before.pixel(x, y)))
                continue;
            ++changed;
            // An edge pixel may go either way, and the pick's edges lie a
            // pixel or two off the picture's.
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    near = yy >= 0 && xx >= 0 && yy < after.height() && xx < after.width() && mask[yy][xx];
                }
            outside += !near;
            if (!near)
                away |= QRect(x, y, 1, 1);
        }
    EXPECT_GT(changed, maskPixels / 2) << "the pipe does not look different";
    EXPECT_EQ(outside, 0) << "the picture changed away from the pipe, within (" << away.left() << ", "
                          << away.top() << ")-(" << away.right() << ", " << away.bottom()
                          << "); the pipe within (" << box.left() << ", " << box.top() << ")-(" << box.right()
                          << ", " << box.bottom() << ")";
    // The headlight only darkens: the pipe's mean colour keeps the
    // material's proportions.
    const double top = std::max({sum[0], sum[1], sum[2]});
    ASSERT_GT(top, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sum[c] / top, kBrick[c] / kBrick[0], 0.03) << "channel " << c;

    // Edit, Undo: the mapping goes and the first picture comes back.
    m_frame->GetRouter()->UpdateAll();
    ASSERT_EQ(m_frame->GetRouter()->Route(LcTwApp::kIdEditUndo), 1);
    QApplication::processEvents();
    EXPECT_TRUE(Mappings().empty());
    EXPECT_GE(Agreement(Shown("undone.png"), before), 0.99);
}

} // namespace
