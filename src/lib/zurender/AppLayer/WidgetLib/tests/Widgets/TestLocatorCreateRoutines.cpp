// The create routines of the light editors and the material scale, as the
// dock bar's Editors menu runs them through a plain widget of the type:
// each makes its window of its class and kind, and a missing widget is
// refused.
#include "CWidgets/PreviewTestSupport.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcEntityLocator.h"
#include "Widgets/LcEntityLocatorInteractive.h"
#include "Widgets/LcInterPlacePlan.h"
#include "Widgets/LcInterPlaceSide.h"
#include "Widgets/LcMaterialScale.h"

#include <QCoreApplication>

#include <memory>

namespace
{
using LocatorCreateRoutines = WidgetLibTest;

TEST_F(LocatorCreateRoutines, EachTypeMakesItsWindowThroughAPlainWidget)
{
    ASSERT_TRUE(InstallWindowDriver());
    _LtEntity *session = LiEntityCreateSession("routines", nullptr);
    const struct
    {
        unsigned short type;
        unsigned kind;
        // dynamic_cast needs its class at compile time, so each row brings its own check. The
        // lambdas capture nothing and therefore convert to plain function pointers.
        bool (*is)(QWidget *);
    } rows[] = {
        {59, 11, [](QWidget *w) { return dynamic_cast<LcInterPlacePlan *>(w) != nullptr; }},
        {60, 11, [](QWidget *w) { return dynamic_cast<LcInterPlaceSide *>(w) != nullptr; }},
        {79, 11, [](QWidget *w) { return dynamic_cast<LcMaterialScale *>(w) != nullptr; }},
        {90, 14, [](QWidget *w) { return dynamic_cast<LcEntityLocator *>(w) != nullptr; }},
        {93, 12, [](QWidget *w) { return dynamic_cast<LcEntityLocatorInteractive *>(w) != nullptr; }},
    };
    unsigned count = 0;
    const LtWidgetLibType *types = LfWidgetLibTypes(&count);
    for (const auto &row : rows) {
        // Starts at null for each row, so a type absent from the table fails the assertion below
        // instead of reusing the routine of the row before.
        LtWidgetCreateFunc create = nullptr;
        for (unsigned i = 0; i < count; ++i)
            if (types[i].type == row.type)
                create = types[i].create;
        ASSERT_NE(create, nullptr) << row.type;
        // The routine is called directly here with a null widget, because the calls through
        // LcWidget below always supply one.
        EXPECT_EQ(create(nullptr, nullptr, "none", 0, 0, 1), 0x40000002) << row.type;
        QWidget parent;
        parent.resize(300, 260);
        auto widget = std::make_unique<LcWidget>(row.type);
        ASSERT_EQ(widget->Create(&parent, "editor", 0), 0u) << row.type;
        ASSERT_TRUE(widget->HasWindow()) << row.type;
        EXPECT_TRUE(row.is(widget->GetWindow())) << row.type;
        // Types 59, 60 and 79 share kind 11, so the kind cannot tell them apart; the class check
        // above does that.
        EXPECT_EQ(widget->GetBaseType(), row.kind) << row.type;
        EXPECT_EQ(widget->GetWindow()->windowTitle(), "editor") << row.type;
        widget.reset();
        // No event loop runs in the test, so objects given to deleteLater() would stay alive.
        // Delivering those events here removes them while the parent and the session still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    LiEntityDestroy(session);
}
} // namespace
