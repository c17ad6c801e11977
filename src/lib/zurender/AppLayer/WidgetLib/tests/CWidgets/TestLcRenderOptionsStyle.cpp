// The render style options: the private "Style" a view without a style is
// shown, handed to the view only once an edit has made it differ from the
// plain default and taken off again when it turns plain, a null view that
// clears the editor, and a private style that goes with the panel.
#include "Api/RenderGate.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcRenderOptionsStyle.h"
#include "PrintUtils/LfNotifyText.h"
#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcWidgetRenderOptionsStyle.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include "liitface.h"
#include "sn_api.h"

namespace
{
constexpr LtNat32 kViewRenderStyle = 0xB08411, kViewStandardStyle = 0xB08035, kStyleShaderIndex = 0x1108002,
                  kCurrentSessionView = 0xC0880B;
constexpr unsigned kStyleChanged = 32;
// The shader numbers of the plain default style and of another style.
constexpr LtNat32 kPlainIndex = 1830, kSimpleShaded = 1825;

class RenderOptionsStyle : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("style options", nullptr);
        view = MakeView("style view");
        ASSERT_NE(view, nullptr);
        widget = std::make_unique<LcWidgetRenderOptionsStyle>();
        ASSERT_EQ(widget->Create(&parent, "Render Style", 0), 0u);
        panel = dynamic_cast<LcRenderOptionsStyle *>(widget->GetWindow());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->Editor(), nullptr);
        window = dynamic_cast<LcShaderEditor *>(panel->Editor()->GetWindow());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        ClosePanel();
        if (other)
            LiEntityDestroy(other);
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    // The panel goes before its parent, as the framework destroys widgets.
    void ClosePanel()
    {
        if (widget)
            delete widget->GetWindow();
        widget.reset();
        panel = nullptr;
        window = nullptr;
    }
    _LtEntity *ViewStyle() const
    {
        LtData d{};
        return LiEntityGetVariable(view, kViewStandardStyle, &d) == 0 ? static_cast<_LtEntity *>(d.value.ptr)
                                                                      : nullptr;
    }
    static LtNat32 Index(_LtEntity *style)
    {
        LtData d{};
        return LiEntityGetVariable(style, kStyleShaderIndex, &d) == 0 ? d.value.n32 : 0xFFFFFFFF;
    }
    // An edit in the editor: the style takes another shader (or the plain
    // one again) and the panel hears that the style changed.
    void Edit(_LtEntity *style, LtNat32 index)
    {
        const LtData d = RlDataNat32(index, LtTypeNat32);
        ASSERT_EQ(LiEntitySetVariable(style, kStyleShaderIndex, &d), 0u);
        ASSERT_EQ(Index(style), index);
        panel->LFM_EntityChanged(style, kStyleChanged);
    }
    _LtEntity *MakeView(const char *name)
    {
        LtView camera = LiViewCreate();
        _LtEntity *made =
            LiEntityCreateSessionView(name, session, LiDriverFindFromName("lidrvnul"), nullptr, camera);
        LiViewDestroy(camera);
        return made;
    }
    static std::string Name(_LtEntity *entity)
    {
        LtData d{};
        if ((LiEntityGetVariable(entity, 0x8001, &d) & 2) || d.type != LtTypeString || !d.value.str)
            return "";
        return d.value.str;
    }
    _LtEntity *session = nullptr;
    _LtEntity *view = nullptr;
    _LtEntity *other = nullptr;
    RecordingWnd parent;
    std::unique_ptr<LcWidgetRenderOptionsStyle> widget;
    LcRenderOptionsStyle *panel = nullptr;
    LcShaderEditor *window = nullptr;
};
} // namespace

TEST_F(RenderOptionsStyle, AViewWithoutStyleShowsAFreshStyleAndKeepsTheViewUntilAnEdit)
{
    ASSERT_EQ(ViewStyle(), nullptr);
    ASSERT_EQ(panel->LFM_SetSessionView(view, 1), 0u);
    _LtEntity *style = panel->Style();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(Name(style), "Style");
    EXPECT_EQ(Index(style), kPlainIndex);
    EXPECT_TRUE(panel->OwnsStyle());
    EXPECT_FALSE(panel->Attached());
    EXPECT_EQ(window->GetEntity(), style) << "the editor shows the private style";
    // Notifications that are not an edit of the style, or an edit that
    // leaves it plain, keep the view as it was.
    panel->LFM_EntityChanged(style, 1);
    panel->LFM_EntityChanged(view, kStyleChanged);
    panel->LFM_EntityChanged(style, kStyleChanged);
    EXPECT_EQ(ViewStyle(), nullptr);
    EXPECT_FALSE(panel->Attached());

    Edit(style, kSimpleShaded);
    EXPECT_EQ(ViewStyle(), style);
    EXPECT_TRUE(panel->Attached());
}

TEST_F(RenderOptionsStyle, BackToPlainTakesTheStyleOffTheViewAndAnotherEditGivesItBack)
{
    panel->LFM_SetSessionView(view, 1);
    _LtEntity *style = panel->Style();
    ASSERT_NE(style, nullptr);
    Edit(style, kSimpleShaded);
    ASSERT_EQ(ViewStyle(), style);

    Edit(style, kPlainIndex);
    EXPECT_EQ(ViewStyle(), nullptr);
    EXPECT_FALSE(panel->Attached());
    EXPECT_EQ(panel->Style(), style) << "the editor keeps showing it";

    Edit(style, kSimpleShaded);
    EXPECT_EQ(ViewStyle(), style);
    EXPECT_TRUE(panel->Attached());
}

TEST_F(RenderOptionsStyle, ANullCurrentViewClearsTheEditor)
{
    panel->LFM_SetSessionView(view, 1);
    _LtEntity *fresh = panel->Style();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(window->GetEntity(), nullptr);
    // An entity that is not a session view is no current view.
    panel->LFM_ExchangeEntity(view, session, kCurrentSessionView);
    EXPECT_EQ(panel->SessionView(), view);
    EXPECT_NE(window->GetEntity(), nullptr);

    panel->LFM_ExchangeEntity(view, nullptr, kCurrentSessionView);
    EXPECT_EQ(panel->SessionView(), nullptr);
    EXPECT_EQ(panel->Style(), nullptr);
    EXPECT_FALSE(panel->OwnsStyle());
    EXPECT_EQ(window->GetEntity(), nullptr);
    EXPECT_EQ(ViewStyle(), nullptr);
    EXPECT_EQ(Index(fresh), 0xFFFFFFFFu) << "the private style the view never received is gone";

    panel->LFM_ExchangeEntity(nullptr, view, kCurrentSessionView);
    EXPECT_EQ(panel->SessionView(), view);
    EXPECT_NE(panel->Style(), nullptr);
}

TEST_F(RenderOptionsStyle, AViewsOwnStyleIsShownAndNeverTakenOff)
{
    LtShader shader = LiShaderCreate(0x8C0001, "photorealistic");
    ASSERT_NE(shader, nullptr);
    _LtEntity *own = LiEntityCreateRenderStyle("own", shader);
    LiShaderDestroy(shader);
    ASSERT_NE(own, nullptr);
    LtData d = RlDataPointer(own);
    d.type = LtTypeGenericPtr;
    ASSERT_EQ(LiEntitySetVariable(view, kViewRenderStyle, &d), 0u);

    panel->LFM_SetSessionView(view, 1);
    EXPECT_EQ(panel->Style(), own);
    EXPECT_FALSE(panel->OwnsStyle());
    EXPECT_EQ(window->GetEntity(), own);
    // Plain as it is, the view's own style stays on the view.
    panel->LFM_EntityChanged(own, kStyleChanged);
    EXPECT_EQ(ViewStyle(), own);
    ClosePanel();
    EXPECT_EQ(ViewStyle(), own) << "the panel leaves a style it did not make";
}

TEST_F(RenderOptionsStyle, APrivateStyleNeverGivenIsReusedOrGoesAndAGivenOneStaysWithItsView)
{
    other = MakeView("second view");
    ASSERT_NE(other, nullptr);
    panel->LFM_SetSessionView(view, 1);
    _LtEntity *first = panel->Style();
    ASSERT_NE(first, nullptr);
    // Another view without a style is shown the same unchanged style.
    panel->LFM_SetSessionView(other, 1);
    EXPECT_EQ(panel->Style(), first);
    EXPECT_EQ(window->GetEntity(), first);

    Edit(first, kSimpleShaded);
    ASSERT_EQ(panel->Attached(), true);
    // Back on the first view: the second keeps its style, the first gets
    // a fresh one.
    panel->LFM_SetSessionView(view, 1);
    _LtEntity *second = panel->Style();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Index(second), kPlainIndex);
    LtData d{};
    ASSERT_EQ(LiEntityGetVariable(other, kViewStandardStyle, &d), 0u);
    EXPECT_EQ(d.value.ptr, first);
    EXPECT_EQ(Name(first), "Style");
    // The unchanged private style goes with the panel (the kit's handle of
    // it answers nothing then); the given one outlives it.
    ClosePanel();
    EXPECT_EQ(Index(second), 0xFFFFFFFFu);
    EXPECT_EQ(Name(first), "Style");
    EXPECT_EQ(ViewStyle(), nullptr);
}

TEST_F(RenderOptionsStyle, TakesTheCurrentViewWhenMadeAndFillsItsParent)
{
    EXPECT_EQ(panel->Container()->GetWindow()->parentWidget(), panel);
    EXPECT_EQ(window->parentWidget(), panel->Container()->GetWindow());
    parent.resize(400, 300);
    ASSERT_EQ(panel->LFM_ParentNotify(0), 0u);
    LcApplication *app = LfApp();
    const int m0 = app->GetMetrics(0), m1 = app->GetMetrics(1);
    EXPECT_EQ(panel->geometry(), QRect(m0, m1, 400 - 2 * m0, 300 - 2 * m1));
    EXPECT_EQ(panel->Container()->GetWindow()->geometry(), QRect(0, 0, panel->width(), panel->height()));
    EXPECT_EQ(LfControl(panel, LcRenderOptionsStyle::kPlaceholder)->geometry(),
              QRect(0, 0, panel->width(), panel->height()));
}
