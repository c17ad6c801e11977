// The list and the tree show the same ticked picture for a non-zero tick
// value: the indicator's pixels of a ticked item are the same in both and
// differ from an unticked one.
#include "FwTestSupport.h"

#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "sn_api.h"

#include <QImage>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace
{
// Both controls get this as their tick-value callback. It goes by the first letter of the string
// in variable 0x8001, so "x ticked" gives 1 and "y plain" gives 0; an entity without that string
// also gives 0, because name starts out null.
int TickedWhenX(_LtEntity *e)
{
    LtData name{};
    LiEntityGetVariable(e, 0x8001, &name);
    return name.value.str && name.value.str[0] == 'x' ? 1 : 0;
}

QImage Indicator(QWidget *view, QWidget *viewport, const QRect &cell, const QString &text)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = cell;
    // The style lays out room for the indicator only when the option says the item has one, and
    // the text takes part in the same layout.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    // One common pixel format lets the images be compared pixel by pixel.
    return viewport->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST_F(FwTest, TheListAndTheTreeShowOneTickedPicture)
{
    _LtEntity *root = LiEntityCreateDirectory("root", nullptr);
    for (const char *name : {"x ticked", "y plain"})
        LiEntitySetEntity(root, LiEntityCreateDirectory(name, nullptr), nullptr, 0x20000);

    QWidget window;
    window.resize(400, 300);
    auto *list = new LcListCtrl(&window);
    list->setGeometry(0, 0, 200, 300);
    auto *tree = new LcTreeCtrl(&window);
    tree->setGeometry(200, 0, 200, 300);
    window.show();
    list->LFM_ModifyControl(LcListCtrl::kTickValueControl, reinterpret_cast<void *>(&TickedWhenX), 0);
    list->LFM_ModifyControl(LcListCtrl::kViewModeControl, nullptr, 0);
    list->LFM_ModifyStyle(0, LcListCtrl::kTickBoxes);
    list->LFM_SetActive(1, 0);
    list->LFM_SetEntity(root, 1);
    tree->LFM_ModifyControl(LcTreeCtrl::kTickValueControl, reinterpret_cast<void *>(&TickedWhenX), 0);
    // With the root hidden its two children become the top-level items, so index i means the same
    // entity in the tree as in the list.
    tree->LFM_ModifyStyle(0, LcTreeCtrl::kTickBoxes | LcTreeCtrl::kRootHidden);
    tree->LFM_SetActive(1, 0);
    tree->LFM_SetEntity(root, 1);
    // The loop below dereferences items 0 and 1, so a wrong count has to end the test here.
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(tree->topLevelItemCount(), 2);

    QImage listImages[2], treeImages[2];
    for (int i = 0; i < 2; ++i) {
        listImages[i] =
            Indicator(list, list->viewport(), list->visualItemRect(list->item(i)), list->item(i)->text());
        QTreeWidgetItem *item = tree->topLevelItem(i);
        treeImages[i] = Indicator(tree, tree->viewport(), tree->visualItemRect(item), item->text(0));
    }
    // Index 0 is "x ticked" in both (names sort the same).
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);
    // Two null images compare equal, so without this check a failed grab would pass as a match.
    ASSERT_FALSE(listImages[0].isNull());
    EXPECT_EQ(listImages[0], treeImages[0]);
    EXPECT_EQ(listImages[1], treeImages[1]);
    // Guards against both controls ignoring the tick value, which would still satisfy the two
    // comparisons above.
    EXPECT_NE(listImages[0], listImages[1]);
    LiEntityDestroy(root);
}
