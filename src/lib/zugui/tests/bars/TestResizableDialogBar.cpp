// Dock bars over a dialog template built in code: sizes start at the
// template size, which is also each state's minimum; the style keeps its
// bar bits with the border; the help id comes from the template id.

#include <gtest/gtest.h>

#include <QMainWindow>

#include "../TestQtApplication.h"
#include "bars/LcOmResizableDialogBar.h"

using namespace LcOmDlgItemEnum;

namespace
{

class ListBar : public LcOmResizableDialogBar
{
public:
    explicit ListBar(QSize templateSize) : m_size(templateSize) {}
    QWidget *m_list = nullptr;

protected:
    QSize BuildTemplate(QWidget *client, const char *) override
    {
        if (m_size.isEmpty())
            return QSize();
        m_list = new QWidget(client);
        m_list->setGeometry(5, 5, m_size.width() - 10, m_size.height() - 10);
        AddControl(m_list, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
        return m_size;
    }

private:
    QSize m_size;
};

} // namespace

TEST(ResizableDialogBar, TemplateSizeStartsTheSizesAndIsTheMinimum)
{
    TestQtApplication();
    QMainWindow frame;
    ListBar bar(QSize(240, 180));
    ASSERT_EQ(bar.Create(&frame, 3001u, 1, 1, 0x00C05678u, 77), 1);
    EXPECT_EQ(bar.m_szHorz, QSize(240, 180));
    EXPECT_EQ(bar.m_szFloat, QSize(240, 180));
    EXPECT_EQ(bar.m_szMinVert, QSize(240, 180));
    EXPECT_EQ(bar.GetResizer().GetInitialSize(), QSize(240, 180));
    EXPECT_EQ(bar.OnHelpHitTest(), 0x20000u + 3001u);
    EXPECT_EQ(bar.GetBarStyle(), 0x5678u | 0x400000u | 0x80u);
    EXPECT_EQ(bar.objectName(), QStringLiteral("Bar77"));
    // The list follows the client (a hidden widget gets its resize event
    // only when shown: the layout is asked for here).
    bar.GetClient()->resize(340, 230);
    bar.ResizeControls();
    EXPECT_EQ(bar.m_list->geometry(), QRect(5, 5, 330, 220));

    ListBar named(QSize(100, 80));
    ASSERT_EQ(named.Create(&frame, "Named", 0, 0, 0, 78), 1);
    EXPECT_EQ(named.OnHelpHitTest(), 0u);
    EXPECT_EQ(named.GetBarStyle(), 0x80u);

    ListBar empty{QSize()};
    EXPECT_EQ(empty.Create(&frame, 3002u, 1, 1, 0, 79), 0);
    EXPECT_EQ(empty.Create(nullptr, 3002u, 1, 1, 0, 79), 0);
}
