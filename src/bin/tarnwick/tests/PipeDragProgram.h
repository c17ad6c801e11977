// PipeDragProgram: the program with the Vistrel bar shown, and what the
// tests that drag a material onto the view need: the item the viewer shows
// at a pixel, the pipe it shows largest with its pixels, the library tree
// of a page, and a drag with the platform's own drag (xdotool through the X
// server), whose moves go on from a timer while the drag's loop runs.
// The kit's driver headers come before Qt's (see the including file).
#pragma once

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QImage>
#include <QTimer>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CWidgets/LcTreeCtrl.h"
#include "VistrelBarProgram.h"
#include "fragment/LcOaFragment.h"
#include "options/LcOpGlobalProps.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderViewDropZone.h"
#include "selection/LcOpSelection.h"
#include "tool/LcOpSelectTool.h"

namespace tarnwicktest
{

class PipeDragProgram : public VistrelBarProgram
{
protected:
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
    // The page's library tree: the tree over the library directory.
    LcTreeCtrl *LibraryTree(_LtEntity *library) const
    {
        auto *bar = dynamic_cast<ZurenderDialogBar *>(Bar());
        for (LcTreeCtrl *tree : bar ? bar->findChildren<LcTreeCtrl *>() : QList<LcTreeCtrl *>())
            if (tree->GetEntity() == library)
                return tree;
        return nullptr;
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
                Xdo({"mouseup", "1"});
                return;
            }
            if (next < steps.size() && steps[next].ready()) {
                EXPECT_EQ(Xdo(steps[next].xdo), "");
                ++next;
            }
        });
        timer.start();
        ASSERT_TRUE(WaitFor(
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

    // The kit's preview scene of a material names the pattern pictures of
    // its data folder; were one missing, the kit would ask the user for
    // the file: the user would cancel, and the test counts the questions.
    void CancelFileQuestions()
    {
        QObject::connect(&m_cancel, &QTimer::timeout, &m_cancel, [this] {
            if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                ++m_asked;
                files->reject();
            }
        });
        m_cancel.start(20);
    }

    // The pipe the viewer shows largest, its pixels (each one picked) and
    // the point of it most surrounded by it where the zone's radius-5 pick
    // takes the pipe.
    struct Target
    {
        const LcOaPathLink *pipe = nullptr;
        std::vector<std::vector<bool>> mask;
        long pixels = 0;
        QRect box;
        QPoint drop{-1, -1};
        // Whether (x, y) lies within reach of the pipe's pixels: an edge
        // pixel may go either way, and the pick's edges lie a pixel or two
        // off the picture's.
        bool Near(int x, int y, int reach = 3) const
        {
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy >= 0 && xx >= 0 && yy < int(mask.size()) && xx < int(mask[yy].size()) &&
                        mask[yy][xx])
                        return true;
                }
            return false;
        }
    };
    void FindPipe(const QImage &before, Target *t) const
    {
        // Found by picking every fourth pixel.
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
        int seen = 0;
        for (const auto &[link, entry] : pipes)
            if (entry.first > seen) {
                t->pipe = link;
                seen = entry.first;
                t->box = entry.second;
            }
        // The pipe's pixels are looked for well round the sampled ones: a
        // thin end falls between samples.
        t->box = t->box.adjusted(-32, -32, 32, 32).intersected(before.rect());
        t->mask.assign(before.height(), std::vector<bool>(before.width(), false));
        t->pixels = 0;
        for (int y = t->box.top(); y <= t->box.bottom(); ++y)
            for (int x = t->box.left(); x <= t->box.right(); ++x)
                if (Pick(x, y, 0) == t->pipe) {
                    t->mask[y][x] = true;
                    ++t->pixels;
                }
        int best = -1;
        for (int y = t->box.top(); y <= t->box.bottom(); ++y)
            for (int x = t->box.left(); x <= t->box.right(); ++x) {
                if (!t->mask[y][x])
                    continue;
                int around = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int yy = y + dy, xx = x + dx;
                        around += yy >= 0 && xx >= 0 && yy < before.height() && xx < before.width() &&
                                  t->mask[yy][xx];
                    }
                if (around > best && Pick(x, y, ZurenderViewDropZone::kPickRadius) == t->pipe) {
                    best = around;
                    t->drop = QPoint(x, y);
                }
            }
        ASSERT_GE(t->drop.x(), 0) << NameOf(t->pipe) << " is never picked by the zone's pick";
    }

    QTimer m_cancel;
    int m_asked = 0;
};

} // namespace tarnwicktest
