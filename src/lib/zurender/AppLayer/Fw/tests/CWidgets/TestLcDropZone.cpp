// The drop zone: input passes to the window below, one filter set twice
// rebuilds the drag-drop parent once, and a zone without its widget takes
// a drag onto its drag-drop parent and drops nothing; its widget shows a
// new tip at once and tells the kind of what was dragged in.
#include "FwTestSupport.h"

#include "Utils/LfEntityHelpers.h"

#include "../OLE/DropTestSupport.h"
#include "CWidgets/LcDropZone.h"
#include "Widgets/LcWidgetDropZone.h"
#include "OLE/LcOleDropTarget.h"
#include "OLE/LfOleDataSource.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace
{
class ClickRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    std::vector<QPoint> presses;
    std::vector<int> keys;

protected:
    void mousePressEvent(QMouseEvent *e) override { presses.push_back(e->position().toPoint()); }
    void keyPressEvent(QKeyEvent *e) override { keys.push_back(e->key()); }
};

} // namespace

TEST_F(FwTest, AClickOnAZoneReachesTheWindowBelow)
{
    QWidget top;
    top.resize(200, 200);
    auto *below = new ClickRecorder(&top);
    below->setGeometry(10, 10, 180, 180);
    auto *zone = new LcDropZone(&top);
    zone->setGeometry(50, 50, 100, 100);
    top.show();
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(5, 7));
    QTest::keyClick(zone, Qt::Key_A);
    // Without a drop window the zone swallows it.
    EXPECT_TRUE(below->presses.empty());
    EXPECT_TRUE(below->keys.empty());

    EXPECT_EQ(zone->LFM_ModifyControl(LcDropZone::kDropWindowControl, below, 0), 0u);
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(5, 7));
    QTest::keyClick(zone, Qt::Key_A);
    ASSERT_EQ(below->presses.size(), 1u);
    // Zone (50, 50) + (5, 7) is (55, 57) in top, (45, 47) in the window below.
    EXPECT_EQ(below->presses[0], QPoint(45, 47));
    EXPECT_EQ(below->keys, std::vector<int>{Qt::Key_A});
}

TEST_F(FwTest, OneFilterSetTwiceRebuildsTheDragDropParentOnce)
{
    LcDropZone zone;
    _LtEntity *first = zone.DragDropParent();
    auto *mask = reinterpret_cast<_LtEntityMask *>(3);
    EXPECT_EQ(zone.LFM_ModifyControl(LcDropZone::kFilterControl, mask, 0), 0u);
    _LtEntity *second = zone.DragDropParent();
    EXPECT_EQ(zone.SetEntityFilter(mask), 0u);
    EXPECT_EQ(zone.FilterRebuilds(), 1);
    EXPECT_EQ(zone.DragDropParent(), second);
    EXPECT_NE(first, nullptr);
    // The default filter is every kind: setting it again rebuilds nothing.
    LcDropZone fresh;
    EXPECT_EQ(fresh.SetEntityFilter(reinterpret_cast<_LtEntityMask *>(5)), 0u);
    EXPECT_EQ(fresh.FilterRebuilds(), 0);
}

TEST_F(FwTest, AZoneWithoutItsWidgetTakesTheDragAndDropsNothing)
{
    LcDropZone zone;
    EXPECT_TRUE(zone.AcceptDragDrop());
    EXPECT_EQ(zone.GetExtraDropFlags(), LcDropZone::kZoneDropFlag);
    _LtEntity *brick = LiEntityCreateDirectory("brick", nullptr);
    _LtEntityRef *list = LiEntityRefPrepend(nullptr, brick);
    std::unique_ptr<QMimeData> data(OtherProcessData(list));
    LcOleDropTarget *dt = zone.GetDropTarget();
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(dt->OnDragEnter(data.get(), LcOleDropTarget::kLButton, {}), 1u);
    EXPECT_EQ(dt->Target(), zone.DragDropParent());
    EXPECT_EQ(dt->OnDrop(data.get(), 0, LcOleDropTarget::kLButton, {}), 1u);
    EXPECT_TRUE(LfEntityChildren(zone.DragDropParent()).empty());
    // With drops refused the zone offers no target.
    zone.LFM_ModifyStyle(LcCWnd::kAcceptDragDrop, 0);
    EXPECT_EQ(zone.ODTDragEnter(QPoint()), nullptr);
    LiEntityRefDestroy(list);
    LiEntityDestroy(brick);
}

TEST_F(FwTest, AZoneWidgetShowsItsTipAtOnceAndTellsTheDraggedKind)
{
    LcWidgetDropZone loose;
    EXPECT_EQ(loose.GetDropEntityType(), 0u);
    EXPECT_EQ(loose.SetToolTipText("kept"), 0u); // no window: only kept
    EXPECT_STREQ(loose.GetToolTipText(), "kept");

    QWidget top;
    LcWidgetDropZone widget;
    ASSERT_EQ(widget.Create(&top, "Zone", 0), 0u);
    auto *zone = dynamic_cast<LcDropZone *>(widget.GetWindow());
    ASSERT_NE(zone, nullptr);
    struct Case
    {
        const char *text;
        const char *shown;
    };
    for (const Case c : {Case{"Drop a material here", "Drop a material here"}, Case{nullptr, ""}}) {
        EXPECT_EQ(widget.SetToolTipText(c.text), 0u);
        EXPECT_EQ(zone->toolTip().toStdString(), c.shown);
    }

    EXPECT_EQ(widget.GetDropEntityType(), 0u);
    _LtEntity *brick = LiEntityCreateDirectory("brick", nullptr);
    _LtEntityRef *list = LiEntityRefPrepend(nullptr, brick);
    std::unique_ptr<QMimeData> data(OtherProcessData(list));
    ASSERT_NE(zone->GetDropTarget(), nullptr);
    zone->GetDropTarget()->OnDragEnter(data.get(), LcOleDropTarget::kLButton, {});
    LtNat32 sub = 0;
    EXPECT_EQ(widget.GetDropEntityType(), LiEntityGetType(brick, &sub));
    EXPECT_NE(widget.GetDropEntityType(), 0u);
    zone->GetDropTarget()->OnDragLeave();
    LiEntityRefDestroy(list);
    LiEntityDestroy(brick);
}
