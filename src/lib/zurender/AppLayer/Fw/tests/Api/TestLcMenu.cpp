// The menu handle: copies wrap the same menu, and a frame hands its handler
// the menu that opens and the entry highlighted in it.
#include "FwTestSupport.h"

#include "Api/LcHandler.h"
#include "Api/LcMenu.h"
#include "FrameWnd/LcFrameWnd.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace
{
class MenuHandler : public LcHandler
{
public:
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    unsigned OnInitMenu(LcMenu &menu) override
    {
        opened.push_back(menu.GetWindow());
        return LcHandler::OnInitMenu(menu);
    }
    unsigned OnMenuSelect(unsigned id, unsigned, LcMenu &menu) override
    {
        selected.emplace_back(id, menu.GetWindow());
        return 0;
    }
    std::vector<void *> opened;
    std::vector<std::pair<unsigned, void *>> selected;
};
} // namespace

TEST(LcMenuTest, ACopyWrapsTheSameMenu)
{
    QMenu first, second;
    LcMenu a(&first);
    LcMenu b(a);
    EXPECT_EQ(b.GetWindow(), &first);
    LcMenu c(&second);
    c = a;
    EXPECT_EQ(c.GetWindow(), &first);
    EXPECT_EQ(a.GetWindow(), &first) << "the source keeps its menu";
    // Handles on the heap come from the kit allocator and give the menu back.
    auto held = std::unique_ptr<LcMenu>(new LcMenu(&second));
    EXPECT_EQ(held->Menu(), &second);
    delete static_cast<LcMenu *>(nullptr);
    auto *many = new LcMenu[2]{LcMenu(&first), LcMenu(&second)};
    EXPECT_EQ(many[1].GetWindow(), &second);
    delete[] many;
}

TEST_F(FwTest, AFramesHandlerSeesTheMenuThatOpensAndTheEntryHighlighted)
{
    LcFrameWnd frame(0);
    MenuHandler handler;
    frame.SetGroupHandler(&handler);
    ASSERT_EQ(frame.Create() & 2, 0u);
    // One menu before the bar is watched, one added after.
    QMenu *file = frame.menuBar()->addMenu("File");
    // The frame finds its new menu bar once the bar is polished.
    QCoreApplication::sendPostedEvents();
    QMenu *edit = frame.menuBar()->addMenu("Edit");
    QAction *copy = edit->addAction("Copy");
    copy->setData(1007u);
    emit file->aboutToShow();
    emit edit->aboutToShow();
    emit edit->hovered(copy);
    EXPECT_EQ(handler.opened, (std::vector<void *>{file, edit}));
    ASSERT_EQ(handler.selected.size(), 1u);
    EXPECT_EQ(handler.selected[0].first, 1007u);
    EXPECT_EQ(handler.selected[0].second, edit);
    // A menu taken out and put back is heard once.
    frame.menuBar()->removeAction(edit->menuAction());
    frame.menuBar()->addMenu(edit);
    handler.opened.clear();
    emit edit->aboutToShow();
    EXPECT_EQ(handler.opened, (std::vector<void *>{edit}));
    frame.SetGroupHandler(nullptr);
}
