// The drag cursors: the framework's own over a registered drop target, by
// the keys held, the platform's over any other window or once revoked.
#include "FwTestSupport.h"

#include "DropTestSupport.h"
#include "OLE/LfEntityDrag.h"

#include <QWidget>

TEST_F(FwTest, FrameworkDragCursorsShowOnlyOverFrameworkDropTargets)
{
    QWidget target, plain;
    RecordingDropControl control;
    control.RegisterDropTarget(&target);
    struct Case
    {
        QWidget *over;
        Qt::KeyboardModifiers keys;
        unsigned cursor;
    };
    const Case cases[] = {
        {&target, Qt::NoModifier, 585},      {&target, Qt::ShiftModifier, 585},
        {&target, Qt::ControlModifier, 586}, {&target, Qt::ControlModifier | Qt::ShiftModifier, 587},
        {&plain, Qt::ControlModifier, 0},    {nullptr, Qt::NoModifier, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LfDragCursorFor(c.over, c.keys), c.cursor) << c.keys.toInt();
    // Three different pictures, none for other ids.
    const QImage a = LfDragCursorPixmap(585).toImage(), b = LfDragCursorPixmap(586).toImage(),
                 both = LfDragCursorPixmap(587).toImage();
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(a, b);
    EXPECT_NE(b, both);
    EXPECT_NE(a, both);
    EXPECT_TRUE(LfDragCursorPixmap(584).isNull());
    control.RevokeDropTarget();
    EXPECT_EQ(LfDragCursorFor(&target, Qt::NoModifier), 0u);
}
