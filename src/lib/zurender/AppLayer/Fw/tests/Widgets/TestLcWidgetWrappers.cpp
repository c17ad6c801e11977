// The widget handles of the framework's controls: the types they report,
// the codes their setters send, the timer hook, the button record's own
// copies, the sheet and page rules without a sheet, and the drop zone's
// default steps.
#include "Api/LfCreateWidgetBasic.h"
#include "FwTestSupport.h"
#include "RecordingControl.h"

#include "CWidgets/LcButtons.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcDropZone.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LcName.h"
#include "CWidgets/LcPropertyPageContainer.h"
#include "CWidgets/LcPropertySheet.h"
#include "Dialogs/LcDialog.h"
#include "Dialogs/LcPropertyPage.h"
#include "OLE/LfEntityDrag.h"
#include "Widgets/LcButtonConfig.h"
#include "Widgets/LcWidgetAnyWindow.h"
#include "Widgets/LcWidgetButtons.h"
#include "Widgets/LcWidgetCWnd.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LcWidgetDropZone.h"
#include "Widgets/LcWidgetEntityExplorer.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetName.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetPropertyPageContainer.h"
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "Widgets/LcWidgetTreeList.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimerEvent>
#include <functional>
#include <memory>

namespace
{
// Makes the real control a handle of that family sets its codes on,
// recording what reaches it.
using ControlMaker = std::function<std::unique_ptr<QWidget>(ControlRecord *&)>;

// Binds a control class and its constructor arguments into a maker that can be called again and
// again; each call builds a fresh Recording<C>. The arguments are deduced by value, so a string
// literal is held as a pointer, and a null parent has to be cast to QWidget * for the constructor
// to get the right type.
template <class C, class... A>
ControlMaker Real(A... arguments)
{
    // Captured by copy because the maker runs long after Real has returned, when its parameters
    // are gone.
    return [=](ControlRecord *&record) {
        auto control = std::make_unique<Recording<C>>(arguments...);
        // The record is a member of the control. Moving the unique_ptr below does not move the
        // control, so this pointer stays good for as long as the caller keeps the returned
        // control, and no longer.
        record = &control->record;
        return std::unique_ptr<QWidget>(std::move(control));
    };
}
} // namespace

// Handles that are a family of their own report the same number twice. The explorer (15) falls
// back to the container's 12, and the name (18), the buttons (19) and the drop zone (16) to the
// plain window's 11. No window is made, so the numbers come from the handle alone.
TEST_F(FwTest, EachHandleReportsItsTypeAndTheTypeOfItsFamily)
{
    struct Case
    {
        const char *name;
        std::function<LcWidget *()> make;
        // What GetType and GetBaseType must answer; the two differ only for a handle built on
        // another family.
        unsigned short type, base;
        bool container;
    };
    const Case cases[] = {
        {"any window", [] { return new LcWidgetAnyWindow; }, 17, 17, false},
        {"plain", [] { return new LcWidgetCWnd; }, 11, 11, false},
        {"dialog", [] { return new LcWidgetDialog; }, 14, 14, false},
        {"container", [] { return new LcWidgetCWndContainer; }, 12, 12, true},
        {"page container", [] { return new LcWidgetPropertyPageContainer; }, 13, 13, true},
        {"page", [] { return new LcWidgetPropertyPage; }, 9, 9, false},
        {"sheet", [] { return new LcWidgetPropertySheet; }, 8, 8, false},
        {"explorer", [] { return new LcWidgetEntityExplorer; }, 15, 12, true},
        {"name", [] { return new LcWidgetName; }, 18, 11, false},
        {"buttons", [] { return new LcWidgetButtons; }, 19, 11, false},
        {"drop zone", [] { return new LcWidgetDropZone; }, 16, 11, false},
        {"list", [] { return new LcWidgetListCtrl; }, 5, 5, false},
        {"tree", [] { return new LcWidgetTreeCtrl; }, 6, 6, false},
        {"tree list", [] { return new LcWidgetTreeList; }, 10, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LcWidget> widget(c.make());
        EXPECT_EQ(widget->GetType(), c.type);
        EXPECT_EQ(widget->GetBaseType(), c.base);
        EXPECT_EQ(widget->IsContainer(), c.container);
        EXPECT_FALSE(widget->HasWindow());
    }
}

// Each setter is called twice on one handle: first without a window, where it must fail with
// 0x40000082 and raise one notice 8029, then with a recording control, where it must return 0 and
// deliver its code and value.
TEST_F(FwTest, HandleSettersSendTheirCodesAndValues)
{
    struct Case
    {
        const char *name;
        std::function<unsigned(LcWidget &)> call;
        std::function<LcWidget *()> make;
        // Has to make a control that understands the codes of the handle that make returns, since
        // both are paired in the loop.
        ControlMaker control;
        unsigned code;
        // The value as a plain word. For setters that pass a pointer this is the address, so
        // whatever it points to must live until the loop is done.
        uintptr_t value;
    };
    // One record serves AddButton, SetButtonBitmap and SetButtonLabel; its address is the value
    // those rows expect.
    LcButtonConfig config;
    config.SetID(7);
    config.SetLabel("seven");
    const LtNat32 material = 3;
    _LtEntityMask *mask = LiEntityMaskOperation(reinterpret_cast<_LtEntityMask *>(1), 0, 1, &material);
    _LtEntity *entity = LiEntityCreateDirectory("named", nullptr);
    QWidget below;
    // An array with one fixed address: the setter and the expected value both use it, so the
    // comparison is of pointers and not of characters.
    static const char text[] = "text";
    const LcSize size(40, 24);
    const auto buttons = [] { return new LcWidgetButtons; };
    const auto name = [] { return new LcWidgetName; };
    const auto zone = [] { return new LcWidgetDropZone; };
    const ControlMaker realButtons = Real<LcButtons>(), realName = Real<LcName>(),
                       realZone = Real<LcDropZone>();
    // These three casts are unchecked. A row may use B, N or Z only if its maker creates that very
    // handle type; a wrong pairing would be undefined behaviour instead of a failed expectation.
    const auto B = [](LcWidget &w) -> LcWidgetButtons & { return static_cast<LcWidgetButtons &>(w); };
    const auto N = [](LcWidget &w) -> LcWidgetName & { return static_cast<LcWidgetName &>(w); };
    const auto Z = [](LcWidget &w) -> LcWidgetDropZone & { return static_cast<LcWidgetDropZone &>(w); };
    const auto cfg = reinterpret_cast<uintptr_t>(&config);
    const auto word = [](const void *p) { return reinterpret_cast<uintptr_t>(p); };
    // On and off are separate codes for the buttons, and the value stays the button's ID:
    // EnableButton(7, 1) sends 0x130002 with 7, EnableButton(7, 0) sends 0x130003 with 7. The page
    // and the page container share 0x90000 for SetImageResource, so the values 501 and 503 tell
    // those rows apart.
    const Case cases[] = {
        {"SetLayout", [&](LcWidget &w) { return B(w).SetLayout(3); }, buttons, realButtons, 0x130000, 3},
        {"AddButton", [&](LcWidget &w) { return B(w).AddButton(&config); }, buttons, realButtons, 0x130001,
         cfg},
        {"EnableButton on", [&](LcWidget &w) { return B(w).EnableButton(7, 1); }, buttons, realButtons,
         0x130002, 7},
        {"EnableButton off", [&](LcWidget &w) { return B(w).EnableButton(7, 0); }, buttons, realButtons,
         0x130003, 7},
        {"SetButtonCheck on", [&](LcWidget &w) { return B(w).SetButtonCheck(7, 1); }, buttons, realButtons,
         0x130007, 7},
        {"SetButtonCheck off", [&](LcWidget &w) { return B(w).SetButtonCheck(7, 0); }, buttons, realButtons,
         0x130008, 7},
        // 40 in the low 16 bits, 24 in the high 16 bits: 24 * 65536 + 40.
        {"SetButtonSize", [&](LcWidget &w) { return B(w).SetButtonSize(&size); }, buttons, realButtons,
         0x130004, 1572904},
        {"SetButtonBitmap", [&](LcWidget &w) { return B(w).SetButtonBitmap(&config); }, buttons, realButtons,
         0x130005, cfg},
        {"SetButtonLabel", [&](LcWidget &w) { return B(w).SetButtonLabel(&config); }, buttons, realButtons,
         0x130006, cfg},
        {"SetNameConfig", [&](LcWidget &w) { return N(w).SetNameConfig(9); }, name, realName, 0x120000, 9},
        {"OverrideEntityName", [&](LcWidget &w) { return N(w).OverrideEntityName(text); }, name, realName,
         0x120001, word(text)},
        {"SetDescriptorText", [&](LcWidget &w) { return N(w).SetDescriptorText(text); }, name, realName,
         0x120002, word(text)},
        {"SetNamedEntity", [&](LcWidget &w) { return N(w).SetNamedEntity(entity); }, name, realName, 0x120003,
         word(entity)},
        {"SetEntityMask", [&](LcWidget &w) { return N(w).SetEntityMask(mask); }, name, realName, 0x120004,
         word(mask)},
        {"MonitorEntityVarType", [&](LcWidget &w) { return N(w).MonitorEntityVarType(5); }, name, realName,
         0x10007, 5},
        {"SetDZWindow", [&](LcWidget &w) { return Z(w).SetDZWindow(&below); }, zone, realZone, 0x100000,
         word(&below)},
        {"SetDZEntityFilter", [&](LcWidget &w) { return Z(w).SetDZEntityFilter(mask); }, zone, realZone,
         0x10002, word(mask)},
        {"SetEntityDragAcceptType", [&](LcWidget &w) { return Z(w).SetEntityDragAcceptType(6); }, zone,
         realZone, 0x10009, 6},
        {"EnableTimer", [](LcWidget &w) { return static_cast<LcWidgetCWnd &>(w).EnableTimer(250); },
         [] { return new LcWidgetCWnd; }, Real<LcCWnd>(), 0xB0000, 250},
        {"dialog EnableTimer", [](LcWidget &w) { return static_cast<LcWidgetDialog &>(w).EnableTimer(250); },
         [] { return new LcWidgetDialog; }, Real<LcDialog>(), 0xE0000, 250},
        {"SetExplorerVertical",
         [](LcWidget &w) { return static_cast<LcWidgetEntityExplorer &>(w).SetExplorerVertical(1); },
         [] { return new LcWidgetEntityExplorer; }, Real<LcEntityExplorer>(0ull), 0xF0000, 1},
        {"SetParentControl",
         [](LcWidget &w) { return static_cast<LcWidgetPropertySheet &>(w).SetParentControl(1); },
         [] { return new LcWidgetPropertySheet; },
         Real<LcPropertySheet>("sheet", static_cast<QWidget *>(nullptr)), 0x80001, 1},
        {"page SetImageResource",
         [](LcWidget &w) { return static_cast<LcWidgetPropertyPage &>(w).SetImageResource(501); },
         [] { return new LcWidgetPropertyPage; }, Real<LcPropertyPage>(), 0x90000, 501},
        {"page SetIconResource",
         [](LcWidget &w) { return static_cast<LcWidgetPropertyPage &>(w).SetIconResource(502); },
         [] { return new LcWidgetPropertyPage; }, Real<LcPropertyPage>(), 0x90001, 502},
        {"container SetImageResource",
         [](LcWidget &w) { return static_cast<LcWidgetPropertyPageContainer &>(w).SetImageResource(503); },
         [] { return new LcWidgetPropertyPageContainer; }, Real<LcPropertyPageContainer>(), 0x90000, 503},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LcWidget> widget(c.make());
        // Cleared for each row, otherwise the count below would include the notices of the rows
        // before it.
        m_callBack.notices.clear();
        EXPECT_EQ(c.call(*widget), 0x40000082u);
        EXPECT_EQ(m_callBack.Count(8029), 1);
        ControlRecord *record = nullptr;
        // Declared after the handle and so destroyed before it at the end of the round; the handle
        // only refers to the control and this pointer owns it.
        std::unique_ptr<QWidget> control = c.control(record);
        widget->SetWindow(control.get());
        EXPECT_EQ(c.call(*widget), 0u);
        // Must be an ASSERT: codes[0] is read next, and with an empty list that read would be out
        // of range.
        ASSERT_FALSE(record->codes.empty());
        // Only the first recorded code is compared, so a control that sends itself further codes
        // while handling this one does not fail the row.
        EXPECT_EQ(record->codes[0].code, c.code);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record->codes[0].value), c.value);
        EXPECT_EQ(record->codes[0].children, 0);
    }
    // Destroyed after the loop, when the control that was given this entity has already gone with
    // its round.
    LiEntityDestroy(entity);
}

// Switches each flag on and off again on a handle with a window, and checks both sides: the style
// the handle reports and the changes that reached the control. EnableAutoPaint has a different bit
// in different families: 0x20000 for the plain window, 0x40000000 for both containers and 0x10000
// for the page, where the plain window uses 0x10000 for drag and drop.
TEST_F(FwTest, HandleFlagSettersChangeTheirBits)
{
    struct Case
    {
        const char *name;
        std::function<LcWidget *()> make;
        ControlMaker control;
        std::function<unsigned(LcWidget &, int)> call;
        unsigned long long bit;
    };
    const Case cases[] = {
        {"drag drop", [] { return new LcWidgetCWnd; }, Real<LcCWnd>(),
         [](LcWidget &w, int on) { return static_cast<LcWidgetCWnd &>(w).EnableAcceptDragDrop(on); },
         0x10000},
        {"plain paint", [] { return new LcWidgetCWnd; }, Real<LcCWnd>(),
         [](LcWidget &w, int on) { return static_cast<LcWidgetCWnd &>(w).EnableAutoPaint(on); }, 0x20000},
        {"container paint", [] { return new LcWidgetCWndContainer; }, Real<LcCWndContainer>(),
         [](LcWidget &w, int on) { return static_cast<LcWidgetCWndContainer &>(w).EnableAutoPaint(on); },
         0x40000000},
        {"page container paint", [] { return new LcWidgetPropertyPageContainer; },
         Real<LcPropertyPageContainer>(),
         [](LcWidget &w, int on) {
             return static_cast<LcWidgetPropertyPageContainer &>(w).EnableAutoPaint(on);
         },
         0x40000000},
        {"page paint", [] { return new LcWidgetPropertyPage; }, Real<LcPropertyPage>(),
         [](LcWidget &w, int on) { return static_cast<LcWidgetPropertyPage &>(w).EnableAutoPaint(on); },
         0x10000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LcWidget> widget(c.make());
        ControlRecord *record = nullptr;
        std::unique_ptr<QWidget> control = c.control(record);
        widget->SetWindow(control.get());
        EXPECT_EQ(c.call(*widget, 1), 0u);
        // Compared as a whole and not masked, so a setter that touched a second bit would fail
        // here. It also shows that the style was 0 before the first call.
        EXPECT_EQ(widget->GetStyle(), c.bit);
        EXPECT_EQ(c.call(*widget, 0), 0u);
        EXPECT_EQ(widget->GetStyle(), 0u);
        // Exactly one change per call is allowed. The ASSERT also guards the two indexed reads
        // below.
        ASSERT_EQ(record->styles.size(), 2u);
        EXPECT_EQ(record->styles[0].add, c.bit);
        // The first entry must add the bit and the second must remove it, in the order of the two
        // calls.
        EXPECT_EQ(record->styles[1].remove, c.bit);
    }
}

namespace
{
// Counts how often the timer hook reaches the handle.
class Ticking : public LcWidgetCWnd
{
public:
    int OnTimer() override
    {
        ++ticks;
        return answer;
    }
    int ticks = 0;
    // Handed back from the hook; it stays 0 throughout the test below.
    int answer = 0;
};
} // namespace

// Follows one timer through start, tick, new period and stop, then checks that deleting the window
// also takes the handle out of the application's list.
TEST_F(FwTest, TheTimerTicksTheHandleAndZeroStopsIt)
{
    Ticking widget;
    // On the heap because the window has to be deleted before the handle, in the middle of the
    // test, for the last check.
    auto *window = new LcCWnd;
    widget.SetWindow(window);
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    EXPECT_EQ(widget.EnableTimer(250), 0u);
    // Kept because the next EnableTimer replaces the id; the late event further down is built from
    // this one.
    const int timer = window->TimerId();
    ASSERT_NE(timer, 0);
    // A tick, delivered as the timer delivers it: the handle's hook runs.
    QTimerEvent tick(timer);
    // sendEvent delivers at once, so the counters can be read on the next line without running an
    // event loop or waiting 250 ms.
    QCoreApplication::sendEvent(window, &tick);
    EXPECT_EQ(widget.ticks, 1);
    EXPECT_EQ(window->TimerTicks(), 1);
    // A new period replaces the old timer; 0 stops it and starts none.
    EXPECT_EQ(widget.EnableTimer(100), 0u);
    // Only tested for not being 0: Qt may give a freed timer id out again, so a comparison with
    // the old id would prove nothing.
    EXPECT_NE(window->TimerId(), 0);
    EXPECT_EQ(widget.EnableTimer(0), 0u);
    EXPECT_EQ(window->TimerId(), 0);
    // A tick of the first timer that arrives after the stop. The window's id is 0 by now, so the
    // event matches no timer of its own and the count must stay at 1.
    QTimerEvent stale(timer);
    QCoreApplication::sendEvent(window, &stale);
    EXPECT_EQ(widget.ticks, 1);
    delete window;
    EXPECT_EQ(LfApp()->WidgetCount(), 0);
}

// Every text is changed, replaced or destroyed at its source and then read again from the record,
// which would show a record that had kept only the caller's pointer.
TEST_F(FwTest, AButtonRecordKeepsItsOwnCopiesOfItsTexts)
{
    // A writable array, so the caller's text can be altered after SetLabel; the record must still
    // say "first" and not "First".
    char label[] = "first";
    auto config = std::make_unique<LcButtonConfig>();
    EXPECT_EQ(config->GetLabel(), nullptr);
    EXPECT_EQ(config->GetID(), 0);
    config->SetLabel(label);
    label[0] = 'F';
    EXPECT_STREQ(config->GetLabel(), "first");
    // The second label replaces (and frees) the first: LeakSanitizer sees
    // a lost copy, ASan a double free.
    config->SetLabel("second");
    config->SetToolTip("tip");
    config->SetID(7);
    config->SetStyle(3);
    LcRect padding(1, 2, 3, 4);
    config->SetPadding(padding);
    LcButtonConfig copy(*config);
    // The source goes before the copy is read, so texts shared between the two would be read after
    // they were freed.
    config.reset();
    EXPECT_STREQ(copy.GetLabel(), "second");
    EXPECT_STREQ(copy.GetToolTip(), "tip");
    EXPECT_EQ(copy.GetID(), 7);
    EXPECT_EQ(copy.GetStyle(), 3u);
    EXPECT_EQ(copy.GetPadding().bottom, 4);
    LcButtonConfig assigned;
    // Gives the target a label of its own, so that the assignment has an old text to replace and
    // not just an empty place to fill.
    assigned.SetLabel("old");
    assigned = copy;
    // Null takes the label away. The assigned record must keep "second", since it has its own copy
    // and does not share the one just dropped.
    copy.SetLabel(nullptr);
    EXPECT_EQ(copy.GetLabel(), nullptr);
    EXPECT_STREQ(assigned.GetLabel(), "second");
}

// Covers the handles first without windows and then over a real tab widget. The sheet answers 2
// where other handles raise an error, while a page without a window still gives 0x40000082.
TEST_F(FwTest, SheetOperationsWithoutASheetAnswerTwoAndPagesStayWhereTheSheetPutsThem)
{
    LcWidgetPropertySheet sheet;
    LcWidgetPropertyPage page;
    EXPECT_EQ(sheet.SetActivePage(1), 2u);
    EXPECT_EQ(sheet.RemovePage(0), 2u);
    // This 2 is the answer for a missing sheet and not a page number; with a window the same call
    // returns a zero-based index.
    EXPECT_EQ(sheet.GetPageIndex(&page), 2);
    EXPECT_EQ(page.MoveWindow(0, 0, 10, 10, 1), 0x40000082u);

    QTabWidget tabs;
    auto *one = new QWidget, *two = new QWidget;
    // addTab makes the tab widget the owner of the page, so the page that stays in it needs no
    // delete.
    tabs.addTab(one, "one");
    tabs.addTab(two, "two");
    sheet.SetWindow(&tabs);
    page.SetWindow(two);
    two->setGeometry(5, 6, 70, 80);
    // Reports success but must leave the geometry set just above alone, because the place of a
    // page belongs to its sheet.
    EXPECT_EQ(page.MoveWindow(100, 100, 10, 10, 1), 0u);
    EXPECT_EQ(two->geometry(), QRect(5, 6, 70, 80));
    EXPECT_EQ(sheet.GetPageIndex(&page), 1);
    EXPECT_EQ(sheet.SetActivePage(1), 0u);
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_EQ(sheet.RemovePage(0), 0u);
    EXPECT_EQ(tabs.count(), 1);
    // With page 0 removed, the second page moves up from index 1 to 0.
    EXPECT_EQ(sheet.GetPageIndex(&page), 0);
    // Removing a tab takes the page out of the tab widget without deleting it, so this one is
    // deleted by hand.
    delete one;
}

// This call works on a handle that has no window, where the setters above fail: it supplies the
// window itself, so it returns 0 and raises no notice.
TEST_F(FwTest, TheWrappingHandleTakesItsWindowBeforeAnyExists)
{
    LcWidgetAnyWindow widget;
    QWidget own;
    m_callBack.notices.clear();
    EXPECT_EQ(widget.SetWidgetWindow(&own), 0u);
    EXPECT_EQ(widget.GetWindow(), &own);
    EXPECT_TRUE(m_callBack.notices.empty());
}

// A buttons handle is type 19. Asking the basic creation call for 19 with that handle is refused
// as a bad first argument, with a single notice, while 11 goes through.
TEST_F(FwTest, AWrapperAskingForItsOwnTypeIsSentToCreate)
{
    QWidget parent;
    LcWidgetButtons buttons;
    m_callBack.notices.clear();
    EXPECT_EQ(LfCreateWidgetBasic(19, &buttons, &parent, "", 0, 0), 0x40000082u);
    // Stops the test here if the notice is missing, before notices[0] is read.
    ASSERT_EQ(m_callBack.notices.size(), 1u);
    EXPECT_EQ(m_callBack.notices[0].id, 8021u);
    EXPECT_EQ(m_callBack.notices[0].argument, 1);
    EXPECT_EQ(m_callBack.notices[0].text, "Bad argument 1 in LfCreateWidgetBasic");
    // Another type's window is made; the handle keeps its own type.
    EXPECT_EQ(LfCreateWidgetBasic(11, &buttons, &parent, "plain", 0, 0), 0u);
    EXPECT_NE(buttons.GetWindow(), nullptr);
    EXPECT_EQ(buttons.GetType(), 19);
}

namespace
{
// A drop zone that overrides nothing.
class PlainZone : public LcWidgetDropZone
{};
} // namespace

// Walks the default hooks through three states: no window, a window, and a changed type. With a
// window, the hooks for entering and moving return the window's own drop parent, and dropping and
// leaving answer 0.
TEST_F(FwTest, ADropZoneThatOverridesNothingAcceptsADropAndDoesNothing)
{
    PlainZone zone;
    EXPECT_EQ(zone.DZHInDragDrop(QPoint(1, 1)), nullptr); // no window yet
    // Declared after the zone, so the window is destroyed while the handle that refers to it still
    // exists.
    auto window = std::make_unique<LcCWnd>();
    zone.SetWindow(window.get());
    _LtEntity *parent = window->DragDropParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(zone.DZHDragEnter(QPoint(1, 1)), parent);
    EXPECT_EQ(zone.DZHInDragDrop(QPoint(1, 1)), parent);
    EXPECT_EQ(zone.DZHDropEntity(parent, nullptr, 1), 0u);
    EXPECT_EQ(zone.DZHDragDrop(), 0u);
    EXPECT_EQ(zone.DZHDragLeave(), 0u);
    // Starts at 1 so that the check below can tell an untouched value from one that was cleared.
    unsigned effect = 1;
    // The three override hooks answer 2 by default and leave the effect as they found it, in
    // contrast to the 0 of the ordinary hooks.
    EXPECT_EQ(zone.DZHInDragDropOverride(QPoint(1, 1), &effect, 0), 2u);
    EXPECT_EQ(zone.DZHDragEnterOverride(QPoint(1, 1), &effect, 0), 2u);
    EXPECT_EQ(zone.DZHOverrideStandardDrop(parent, nullptr, nullptr, 1, 0), 2u);
    EXPECT_EQ(effect, 1u);
    EXPECT_EQ(zone.GetWidget(), &zone);
    // A class that changed its type is told the defaults do not apply.
    zone.SetType(40);
    EXPECT_EQ(zone.DZHDropEntity(parent, nullptr, 1), 0x40000002u);
    EXPECT_EQ(zone.DZHDragLeave(), 0x40000002u);
    // The window is still set, so this null comes from the changed type and not from a missing
    // window as at the start.
    EXPECT_EQ(zone.DZHInDragDrop(QPoint(1, 1)), nullptr);
}

// The choice is made on the handle but read back through the window, by asking which cursor a drag
// over it would show for the keys held.
TEST_F(FwTest, ADropZoneChoosesWhetherAFrameworkDragShowsItsOwnCursorsOverIt)
{
    LcWidgetDropZone zone;
    EXPECT_EQ(zone.AllowCursorModification(1), 0u); // no window yet
    LcCWnd window;
    zone.SetWindow(&window);
    struct Case
    {
        int allow;
        Qt::KeyboardModifiers keys;
        unsigned cursor;
    };
    // Allowed, the cursor follows the keys: none gives 585, Ctrl 586, Ctrl with Shift 587. Not
    // allowed, it is 0 whatever is held. The rows with 0 come last, so they also show that a
    // permission given earlier is taken back.
    const Case cases[] = {
        {1, Qt::NoModifier, 585},
        {1, Qt::ControlModifier, 586},
        {1, Qt::ControlModifier | Qt::ShiftModifier, 587},
        {0, Qt::NoModifier, 0},
        {0, Qt::ControlModifier, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zone.AllowCursorModification(c.allow), 0u);
        EXPECT_EQ(LfDragCursorFor(&window, c.keys), c.cursor) << c.allow << " " << c.keys;
    }
    // The window is declared after the zone and so is destroyed first; the handle lets go of it
    // before that happens.
    zone.SetWindow(nullptr);
}
