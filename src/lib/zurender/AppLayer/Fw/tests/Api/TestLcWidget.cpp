// Widget creation: control ids counted from 1000 across the process (a
// failed creation uses one up), the default title, a type without a
// creator, the wrapping type that creates nothing, and what Reset keeps.
#include "FwTestSupport.h"

#include "Api/LcWidget.h"

#include <cstdlib>
#include <vector>

namespace
{
constexpr unsigned short kRecordedType = 40;

struct Created
{
    unsigned id;
    std::string title;
};
std::vector<Created> g_created;
bool g_failNext = false;

// A creator that records the control id and title it was given, and fails
// when told to.
long RecordingCreator(LcWidget *widget, void *parent, const char *title, unsigned, unsigned, unsigned id)
{
    g_created.push_back({id, title ? title : ""});
    if (g_failNext)
        return 0x40000002;
    widget->SetWindow(new LcCWnd(static_cast<QWidget *>(parent)));
    return 0;
}

// Four creations, the second failing: ids 1000 to 1003 and one report.
bool CreateFour(QWidget &parent, const RecordingCallBack &callBack)
{
    LcWidget a{kRecordedType}, b{kRecordedType}, c{kRecordedType}, d{kRecordedType};
    bool ok = a.Create(&parent, "A", 0) == 0;
    g_failNext = true;
    ok = ok && (b.Create(&parent, "B", 0) & 2u) == 2u && !b.HasWindow();
    g_failNext = false;
    ok = ok && c.Create(&parent, "C", 0) == 0 && d.Create(&parent, "D", 0) == 0;
    return ok && g_created.size() == 4 && g_created[0].id == 1000 && g_created[1].id == 1001 &&
           g_created[2].id == 1002 && g_created[3].id == 1003 && callBack.Count(8002) == 1;
}

class WidgetCreateTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        g_created.clear();
        g_failNext = false;
        ASSERT_EQ(LfApp()->RegisterObject(LcFw::kWidgetRegister, kRecordedType,
                                          reinterpret_cast<void (*)(void)>(RecordingCreator), "Recorded"),
                  0u);
    }
    QWidget parent;
};
} // namespace

TEST_F(WidgetCreateTest, TheFirstWidgetsOfAProcessTakeIdsFromAThousand)
{
    // In a process of its own, so that no earlier widget took an id.
    EXPECT_EXIT(std::exit(CreateFour(parent, m_callBack) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(WidgetCreateTest, CreationTitlesRegistersAndRefusesWithoutACreator)
{
    LcWidget widget{kRecordedType};
    const unsigned next = LcWidget::PeekNextControlId();
    ASSERT_EQ(widget.Create(&parent, "", LcBaseWindow::kVisible), 0u);
    ASSERT_EQ(g_created.size(), 1u);
    EXPECT_EQ(g_created[0].title, "Window");
    EXPECT_EQ(g_created[0].id, next);
    EXPECT_TRUE(LfApp()->IsWidgetValid(&widget));
    EXPECT_EQ(widget.GetStyle() & LcBaseWindow::kVisible, LcBaseWindow::kVisible);
    // A second creation only retitles.
    QWidget *window = widget.GetWindow();
    EXPECT_EQ(widget.Create(&parent, "Named", 0), 0u);
    EXPECT_EQ(widget.GetWindow(), window);
    EXPECT_EQ(widget.Title(), "Named");
    EXPECT_EQ(g_created.size(), 1u);

    // No creator: notice 8018 with the type, and no id is taken.
    LcWidget stray{41};
    const unsigned before = LcWidget::PeekNextControlId();
    EXPECT_EQ(stray.Create(&parent, "Stray", 0), 0x40000100u);
    EXPECT_EQ(m_callBack.Count(8018), 1);
    EXPECT_EQ(m_callBack.notices.back().argument, 41);
    EXPECT_EQ(LcWidget::PeekNextControlId(), before);
    // The wrapping type makes no window at all.
    LcWidget wrapper{LcBaseWindow::kAnyWindowType};
    EXPECT_EQ(wrapper.Create(&parent, "Any", 0x4), 0u);
    EXPECT_FALSE(wrapper.HasWindow());
    EXPECT_EQ(wrapper.GetStyle(), 0x4u);
    LfApp()->DestroyWidget(&widget);
}

TEST_F(WidgetCreateTest, ResetKeepsPaddingSizesAndTip)
{
    LcWidget widget{kRecordedType};
    ASSERT_EQ(widget.Create(&parent, "W", 0), 0u);
    widget.SetPadding(LcRect(1, 2, 3, 4));
    widget.SetMinMaxSizes(LcRect(10, 20, 30, 40));
    widget.SetToolBarResource(5);
    widget.SetMenuResource(6);
    widget.SetScrollWindowSize(300, 200);
    widget.SetParentWidget(&widget);
    ASSERT_EQ(widget.SetToolTipText("tip"), 0u);
    QWidget *window = widget.GetWindow();
    widget.Reset();
    EXPECT_FALSE(widget.HasWindow());
    EXPECT_EQ(widget.GetToolBarResource(), -1);
    EXPECT_EQ(widget.GetMenuResource(), -1);
    EXPECT_EQ(widget.GetScrollWindowWidth(), 0);
    EXPECT_EQ(widget.GetParentWidget(), nullptr);
    EXPECT_EQ(widget.GetPadding().left, 1);
    EXPECT_EQ(widget.GetPadding().bottom, 4);
    EXPECT_EQ(widget.GetMinMaxSizes().right, 30);
    EXPECT_STREQ(widget.GetToolTipText(), "tip");
    EXPECT_EQ(widget.SetToolTipText(nullptr), 0u);
    EXPECT_EQ(widget.GetToolTipText(), nullptr);
    delete window;
}
