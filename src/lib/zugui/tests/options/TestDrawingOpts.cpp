// The page of typed properties (over a plug-in's parameters or a host's
// vector), the element record page and the enable-list dialog, driven
// through their controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "OptionsTestSupport.h"
#include "name/LcOaName.h"
#include "options/LcOmDrawingOpts.h"
#include "options/LcOmElementRecordOpts.h"
#include "options/LcOmEnableListDialog.h"
#include "plugin/LcOpPlugin.h"
#include "property/LcOaPropertyVector.h"
#include "registry/LcOpRegistryEnableList.h"
#include "registry/LcOpRegistryItemInterface.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmUtils.h"
#include "viewpoints/LcOmViewerSettingsPanel.h"
#include "../DisplayWait.h"

namespace
{

// Exercises the typed-property page, the element record page and the enable-list dialog, checking
// that edits reach a vector, plug-in or settings store only when they should. Row controls are
// numbered upward from eIDC_FIRST_VALUE in parameter order, so a test reaches row n by adding n. A
// page over a vector writes to it in OnKillActive, while plug-in parameters are checked after OnOK
// as well. Where a call opens a modal dialog, the test registers its handler through WhenModal
// first, because the call returns only once the dialog has closed.
const unsigned short *W(const char16_t *text)
{
    // Only the pointer type changes, as both types are 16 bits wide on Windows. Nothing is copied,
    // so the result is valid just as long as the text passed in.
    return reinterpret_cast<const unsigned short *>(text);
}

// Takes the internal name first, whereas the LcOaName constructor wants the user's text first, so
// the two are swapped here. Callers pass the result straight to an Add call and keep no pointer to
// it.
LcOaName *MakeName(const char *internal, const char16_t *user)
{
    return new LcOaName(W(user), internal);
}

// A plug-in whose parameters are booleans and one integer; the parameter
// at m_disabled reports itself disabled, with m_disabled_value as the
// plug-in's value.
class ParameterPlugin : public LcOpPlugin
{
public:
    explicit ParameterPlugin(unsigned bits = 0) : LcOpPlugin(ePLUGIN_GUI, bits, "zuptestparameters", 1)
    {
        // The order of these calls fixes the indexes used by the tests and by m_disabled: first is
        // 0, second is 1, count is 2.
        EditParameters().AddBoolean(MakeName("first", u"First"), 0);
        EditParameters().AddBoolean(MakeName("second", u"Second"), 1);
        EditParameters().AddInt32(MakeName("count", u"Count"), 7);
    }
    // Index 1 is the parameter stored as 1 by the constructor, while m_disabled_value starts at 0.
    // The two differ so that a test can tell which of them a page shows.
    int m_disabled = 1;
    int m_disabled_value = 0;
    int m_custom_calls = 0;

protected:
    void IDoCustomOption() override { ++m_custom_calls; }
    int IHelpParameters() override { return 7; }
    // The base runs first and its return value is dropped, so this override alone decides. For the
    // index in m_disabled it replaces the value and returns 0; other indexes keep what the base
    // left and return 1. The caller may pass a null value when it wants only the state.
    int IGetParameterEnabled(int index, LcOaData *value) override
    {
        LcOpPlugin::IGetParameterEnabled(index, value);
        if (index != m_disabled)
            return 1;
        if (value)
            value->SetBoolean(m_disabled_value);
        return 0;
    }
    void IGetDisplayName(LcUWideStringBuffer *out) override { out->SetString(W(u"Test Parameters")); }
};

class DrawingOptsPages : public optionstest::OptionsFixture
{};

// Builds switches with alternating values: for i = 3 the internal name is "switch3", the user's
// text "Switch D" and the value 1. The letter is counted up from A, so counts above 26 would run
// past Z.
LcOaPropertyVector Booleans(int count)
{
    LcOaPropertyVector values;
    for (int i = 0; i < count; ++i) {
        const std::string internal = "switch" + std::to_string(i);
        const std::u16string user = u"Switch " + std::u16string(1, char16_t(u'A' + i));
        values.AddBoolean(MakeName(internal.c_str(), user.c_str()), i % 2);
    }
    return values;
}

// The rows' extent inside the container: top of the first control and
// bottom of the last.
void RowExtent(QWidget *page, int count, int *top, int *bottom)
{
    *top = ControlOf<QWidget>(page, LcOmDrawingOpts::eIDC_FIRST_VALUE)->geometry().top();
    // The bottom is top plus height because QRect::bottom() is one less: a row at 40 with height
    // 20 gives 60 here but 59 there, and the tests compare the result exactly with the container's
    // height.
    const QRect last = ControlOf<QWidget>(page, LcOmDrawingOpts::eIDC_FIRST_VALUE + count - 1)->geometry();
    *bottom = last.top() + last.height();
}

} // namespace

TEST_F(DrawingOptsPages, RowsThatDoNotFitGetAScrollBarOfTheirHeightAndFewRowsAreCentred)
{
    struct Case
    {
        int m_count;
        bool m_scrolls;
    };
    for (const Case &c : {Case{20, true}, Case{3, false}}) {
        SCOPED_TRACE(c.m_count);
        LcOaPropertyVector values = Booleans(c.m_count);
        LcOmDrawingOpts page(W(u"Switches"), &values, nullptr, nullptr);
        page.Create();
        EXPECT_EQ(page.windowTitle(), QStringLiteral("Switches"));
        int top = 0, bottom = 0;
        RowExtent(&page, c.m_count, &top, &bottom);
        const int content = bottom - top;
        QWidget *container = ControlOf<QWidget>(&page, LcOmDrawingOpts::eIDC_CONTAINER);
        auto *bar = page.findChild<QScrollBar *>(QString::number(LcOmDrawingOpts::eIDC_SCROLL));
        // Checked before the split on scrolling, so it holds for three rows too, and the range is
        // not clamped at zero: content of 60 on a page of 200 gives -140.
        EXPECT_EQ(page.GetScrollRange(), content - page.GetPageHeight());
        if (!c.m_scrolls) {
            EXPECT_EQ(bar, nullptr);
            // As much room above the rows as below them.
            EXPECT_LE(std::abs(top - (container->height() - bottom)), 1);
            continue;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->minimum(), 0);
        // The bar's maximum is the full content height and not, as is usual in Qt, the content
        // less one page. The reachable position is smaller and is given by GetScrollRange.
        EXPECT_EQ(bar->maximum(), content);
        EXPECT_EQ(bar->pageStep(), page.GetPageHeight());
        EXPECT_EQ(top, 0);
        // A line down moves the rows up by one toggle row; the end of the
        // range stops at the last row's bottom.
        const int rowHeight = ControlOf<QWidget>(&page, LcOmDrawingOpts::eIDC_FIRST_VALUE)->height();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(page.GetScrollPos(), rowHeight);
        EXPECT_EQ(ControlOf<QWidget>(&page, LcOmDrawingOpts::eIDC_FIRST_VALUE)->y(), -rowHeight);
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_EQ(page.GetScrollPos(), rowHeight) << "an action the page ignores";
        // Forty page steps are far more than twenty rows can need, so the position has to stop at
        // the range by itself, whatever the row height.
        for (int i = 0; i < 40; ++i)
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(page.GetScrollPos(), page.GetScrollRange());
        RowExtent(&page, c.m_count, &top, &bottom);
        EXPECT_EQ(bottom, container->height());
    }
}

TEST_F(DrawingOptsPages, APageOpenedOnTheScreenShowsItsRowsAndButtons)
{
    LcOaPropertyVector values = Booleans(20);
    LcOaPropertyVector defaults = Booleans(20);
    LcOmDrawingOpts page(W(u"Switches"), &values, &defaults, nullptr);
    // The scroll bar is among the controls expected below, so the page must stay too low for
    // twenty rows.
    page.resize(400, 320);
    // There is no Create call here: showing the page has to build its controls.
    page.show();
    ASSERT_TRUE(displaywait::Exposed(&page));
    for (int id : {int(LcOmDrawingOpts::eIDC_AREA), int(LcOmDrawingOpts::eIDC_DEFAULTS),
                   int(LcOmDrawingOpts::eIDC_CONTAINER), int(LcOmDrawingOpts::eIDC_SCROLL),
                   int(LcOmDrawingOpts::eIDC_FIRST_VALUE)})
        EXPECT_TRUE(ControlOf<QWidget>(&page, id)->isVisible()) << id;
    EXPECT_TRUE(page.GetDlgItem(LcOmDrawingOpts::eIDC_DEFAULTS)->isEnabled());
    EXPECT_TRUE(page.findChild<QLabel *>(QString::number(LcOmDrawingOpts::eIDC_LABEL))->isVisible());
}

TEST_F(DrawingOptsPages, ADisabledParameterIsShownDisabledAndNotWrittenBackButDefaultsReplaceIt)
{
    ParameterPlugin plugin;
    plugin.m_disabled_value = 0;
    LcOaPropertyVector defaults;
    // The defaults start as a copy of the plug-in's parameters, which gives them the same three
    // entries in the same order. Editing the copy leaves the plug-in alone: its second parameter
    // is still 1 when it is checked after the first OnOK.
    plugin.GetParameters(&defaults, nullptr);
    defaults[1]->EditValue().SetBoolean(0);
    defaults[2]->EditValue().SetInt32(11);
    auto page = std::make_unique<LcOmDrawingOpts>(&plugin, &defaults, nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Test Parameters"));
    page->Create();
    auto *first = ControlOf<QCheckBox>(page.get(), LcOmDrawingOpts::eIDC_FIRST_VALUE);
    auto *second = ControlOf<QCheckBox>(page.get(), LcOmDrawingOpts::eIDC_FIRST_VALUE + 1);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(second->isEnabled());
    // The plug-in's value of the disabled parameter, not the stored one.
    EXPECT_FALSE(second->isChecked());
    // The page is not on the screen, so isVisible would be false for every control. isVisibleTo
    // asks whether the button would appear if the page were shown.
    EXPECT_FALSE(page->GetDlgItem(LcOmDrawingOpts::eIDC_CUSTOM)->isVisibleTo(page.get()));

    first->setChecked(true);
    // A disabled box refuses the user's clicks but not setChecked, so the test can still change
    // its state.
    second->setChecked(true);
    // As in an MFC property sheet, the page is left first, which lets it refuse bad input, and
    // only then receives OnOK.
    ASSERT_TRUE(page->OnKillActive());
    page->OnOK();
    EXPECT_EQ(plugin.GetParameterVector().GetSafeBoolean(0), 1);
    EXPECT_EQ(plugin.GetParameterVector().GetSafeBoolean(1), 1) << "the plug-in's own value stays";
    EXPECT_EQ(page->GetValues()->GetSafeBoolean(1), 1);

    // Up to here the plug-in holds 1, 1 and 7. Loading the defaults and confirming again turns the
    // second parameter to 0 and the count to 11, although the second row belongs to a disabled
    // parameter.
    page->OnDefaults();
    EXPECT_EQ(ControlOf<QLineEdit>(page.get(), LcOmDrawingOpts::eIDC_FIRST_VALUE + 2)->text(),
              QStringLiteral("11"));
    ASSERT_TRUE(page->OnKillActive());
    page->OnOK();
    EXPECT_EQ(plugin.GetParameterVector().GetSafeBoolean(1), 0) << "defaults reach disabled parameters";
    EXPECT_EQ(plugin.GetParameterVector().GetSafeInt32(2), 11);
}

TEST_F(DrawingOptsPages, AnIntegerRowTakesTheLeadingNumberAndRefusesText)
{
    struct Case
    {
        const char *m_text;
        bool m_ok;
        int m_stored;
    };
    // Leading blanks and a sign are accepted and whatever follows the digits is ignored. A number
    // too large for 32 bits is refused rather than wrapped. In refused rows the stored 7 is the
    // value the vector started with. The smallest integer is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const Case cases[] = {{"42", true, 42},
                          {"  -3 mm", true, -3},
                          {"12abc", true, 12},
                          {"abc", false, 7},
                          {"+5", true, 5},
                          {"99999999999", false, 7},
                          {"-2147483648", true, -2147483647 - 1},
                          {"", false, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_text);
        // The recorded messages belong to the fixture and outlive one pass of the loop, so they
        // are emptied for each case.
        m_messages.clear();
        LcOaPropertyVector values;
        values.AddInt32(MakeName("count", u"Count"), 7);
        LcOmDrawingOpts page(W(u"Numbers"), &values, nullptr, nullptr);
        page.Create();
        ControlOf<QLineEdit>(&page, LcOmDrawingOpts::eIDC_FIRST_VALUE)->setText(QString::fromUtf8(c.m_text));
        EXPECT_EQ(page.OnKillActive(), c.m_ok ? 1 : 0);
        // The page writes into the caller's vector when it is left, with no OnOK, and a refusal
        // must leave the old number there.
        EXPECT_EQ(values.GetSafeInt32(0), c.m_stored);
        if (c.m_ok)
            EXPECT_TRUE(m_messages.empty());
        else
            EXPECT_EQ(m_messages, std::vector<QString>{QStringLiteral("Please enter an integer.")});
    }
}

TEST_F(DrawingOptsPages, AnEnumeratedParameterListsEveryIndexWithATextAndStoresTheChoice)
{
    const char16_t *texts[] = {u"Flat", u"Smooth", u"Hidden line", u"Wireframe"};
    for (int i = 0; i < 4; ++i) {
        LcUStringBuffer key;
        // The key joins the type's name and the index, as in "zuptestshade:1", and a user text is
        // registered under it. Index 4 gets no text, and the list is expected to have exactly four
        // entries.
        LcOaName::MakeEnumName("zuptestshade", i, &key);
        LcOaName::AddOverride(key.GetString(), W(texts[i]));
    }
    LcOaPropertyVector values;
    // The number after the colon selects the row, so this value opens the list at Smooth. Choosing
    // row 2 must then store a name ending in ":2".
    values.AddName(MakeName("shade", u"Shading"), MakeName("zuptestshade:1", u"Smooth"));
    LcOmDrawingOpts page(W(u"Shading"), &values, nullptr, nullptr);
    page.Create();
    auto *list = ControlOf<QComboBox>(&page, LcOmDrawingOpts::eIDC_FIRST_VALUE);
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->itemText(i), QString::fromUtf16(texts[i]));
    EXPECT_EQ(list->currentIndex(), 1);
    list->setCurrentIndex(2);
    ASSERT_TRUE(page.OnKillActive());
    const LcOaName *stored = values.GetSafeName(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->GetInternalName(), "zuptestshade:2");
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(stored->GetUserNameA())),
              QStringLiteral("Hidden line"));
}

TEST_F(DrawingOptsPages, LengthsShowTheUserUnitAndStoreMetres)
{
    LcOpGlobalProps globals;
    globals.m_unit_props.m_linear_unit = LcOaUnit::eMILLIMETRES;
    LcOaPropertyVector values;
    values.AddLinearFloat(MakeName("gap", u"Gap"), 0.25);
    values.AddFloat(MakeName("ratio", u"Ratio"), 2.0);
    // The abbreviation the string tables would give; emptied again after.
    LcOaName::AddOverride("LcOaUnitMillimetresAbbrev", W(u"mm"));
    LcOmDrawingOpts page(W(u"Lengths"), &values, nullptr, &globals);
    page.Create();
    // The labels take their text while Create runs, so the override can be emptied before they are
    // read.
    LcOaName::AddOverride("LcOaUnitMillimetresAbbrev", W(u""));
    const QList<QLabel *> labels = page.findChildren<QLabel *>(QString::number(LcOmDrawingOpts::eIDC_LABEL));
    // Row labels share one id, so the search returns a list and the rows are told apart by
    // position.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Gap (mm)"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Ratio"));
    // Typed in millimetres and stored in metres, so 1500 becomes 1.5. The ratio beside it has no
    // unit, in its label or its value.
    ControlOf<QLineEdit>(&page, LcOmDrawingOpts::eIDC_FIRST_VALUE)->setText(QStringLiteral("1500"));
    ASSERT_TRUE(page.OnKillActive());
    EXPECT_DOUBLE_EQ(values.GetSafeLinearFloat(0), 1.5);
    // A number row that is no number fails rather than storing a NaN.
    ControlOf<QLineEdit>(&page, LcOmDrawingOpts::eIDC_FIRST_VALUE + 1)->setText(QStringLiteral("wide"));
    EXPECT_EQ(page.OnKillActive(), 0);
    EXPECT_DOUBLE_EQ(values.GetSafeLinearFloat(1), 2.0);
}

TEST_F(DrawingOptsPages, ElementRecordDefaultsRestoreTheRecordGivenAndTheViewerComesBack)
{
    LcOpElementRecordProps current, defaults;
    // Each record sets a different flag, so loading the defaults has to clear one box and tick the
    // other.
    current.m_hide_required = 1;
    defaults.m_override_material = 1;
    LcOpDefaultViewerProps viewer;
    viewer.SetDefaults();
    LcOmElementRecordOpts page;
    page.SetValues(current, defaults, viewer, viewer, nullptr);
    page.Create();
    auto *hide = ControlOf<QCheckBox>(&page, LcOmElementRecordOpts::eIDC_HIDE_REQUIRED);
    auto *over = ControlOf<QCheckBox>(&page, LcOmElementRecordOpts::eIDC_OVERRIDE_MATERIAL);
    EXPECT_TRUE(hide->isChecked());
    EXPECT_FALSE(over->isChecked());
    EXPECT_FALSE(page.GetDlgItem(LcOmElementRecordOpts::eIDC_COLLISION)->isEnabled()) << "no state";
    page.OnDefaults();
    EXPECT_FALSE(hide->isChecked());
    EXPECT_TRUE(over->isChecked());
    ASSERT_TRUE(page.OnKillActive());
    LcOpElementRecordProps out;
    LcOpDefaultViewerProps viewerOut;
    page.GetValues(&out, &viewerOut, nullptr);
    EXPECT_EQ(out, defaults);
    // The casts select the base class's comparison, so just the LcNvViewer part of the two records
    // is compared.
    EXPECT_TRUE(static_cast<const LcNvViewer &>(viewerOut) == static_cast<const LcNvViewer &>(viewer));
}

namespace
{

// Three items: the first two editable, the third fixed on.
class ThreeItems : public LcOpRegistryItemInterface
{
public:
    // Items 0 and 2 start on and item 1 off, so with item 2 fixed the test can turn one editable
    // switch each way.
    int GetDefault(int item) override { return item != 1; }
    int CanEdit(int item) override { return item != 2; }
    void GetRegistryName(int item, LcUStringBuffer *name) override { name->Format("item%d", item); }
    void GetUserName(int item, LcUWideStringBuffer *name) override
    {
        const char16_t *names[] = {u"Alpha", u"Beta", u"Gamma"};
        name->SetString(W(names[item]));
    }
};

} // namespace

TEST_F(DrawingOptsPages, EnableListShowsTheSwitchesAndOkWritesThemCancelNothing)
{
    ThreeItems items;
    // Cancel has to come first. Both passes use the same section, so after a confirmed pass Alpha
    // would open unchecked and the checks on the starting state would fail.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        LcOpRegistryEnableList list("Enable Tests", 3, &items);
        LcOmEnableListDialog dialog(QStringLiteral("Modules"), "EnableTests", &list);
        dialog.show();
        QListWidget *box = dialog.GetList();
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modules"));
        EXPECT_EQ(box->item(0)->text(), QStringLiteral("Alpha"));
        EXPECT_EQ(box->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(box->item(1)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(box->item(1)->flags() & Qt::ItemIsEnabled);
        EXPECT_FALSE(box->item(2)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(dialog.minimumSize(),
                  QSize(LcOmEnableListDialog::kMinWidth, LcOmEnableListDialog::kMinHeight));
        box->item(0)->setCheckState(Qt::Unchecked);
        box->item(1)->setCheckState(Qt::Checked);
        if (confirm)
            dialog.accept();
        else
            dialog.reject();
        // A second list over the same section shows what was stored, independently of the switches
        // held by the dialog's own list.
        LcOpRegistryEnableList again("Enable Tests", 3, &items);
        EXPECT_EQ(again.IsEnabled(0), confirm ? 0 : 1);
        EXPECT_EQ(again.IsEnabled(1), confirm ? 1 : 0);
        EXPECT_EQ(again.IsEnabled(2), 1);
    }
}

TEST_F(DrawingOptsPages, APluginsEnableListRequestRunsTheDialog)
{
    ThreeItems items;
    LcOpRegistryEnableList list("Enable Requests", 3, &items);
    LcOmEnableListDialog::InstallForPlugins();
    QString title;
    // Registered before the request below, which blocks until this handler has accepted the
    // dialog.
    WhenModal("13134", [&title](QDialog *dialog) {
        title = dialog->windowTitle();
        auto *box = ControlOf<QListWidget>(dialog, LcOmEnableListDialog::eIDC_LIST);
        box->item(1)->setCheckState(Qt::Checked);
        dialog->accept();
    });
    LcOpPlugin::InvokeEnableListDialog(&list, W(u"Readers"));
    // The callback is set through a static function and would outlive this test, so it is removed
    // again.
    LcOpPlugin::SetEnableListDialogCB(nullptr, nullptr);
    EXPECT_EQ(title, QStringLiteral("Readers"));
    // Two results are wanted: the caller's own list has the new switch, and so does a list built
    // afresh from the section.
    EXPECT_EQ(list.IsEnabled(1), 1);
    EXPECT_EQ(LcOpRegistryEnableList("Enable Requests", 3, &items).IsEnabled(1), 1);
}

TEST_F(DrawingOptsPages, TheDefaultViewerDialogWritesThePagesCopyOnlyOnOk)
{
    LcOmWin32KernelEx kernel;
    LcOpDefaultViewerProps viewer;
    viewer.SetDefaults();
    const double radius = viewer.GetRadius();
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        LcOmElementRecordOpts page;
        // The collision button is disabled on a page without document state, as the element record
        // test shows, so the kernel is handed over before Create.
        page.SetDocState(&kernel);
        page.SetValues(LcOpElementRecordProps(), LcOpElementRecordProps(), viewer, viewer,
                       kernel.GetGlobalProps());
        page.Create();
        ASSERT_TRUE(page.GetDlgItem(LcOmElementRecordOpts::eIDC_COLLISION)->isEnabled());
        WhenModal("VPCollisionSettings", [confirm](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(
                QStringLiteral("edit%1").arg(LcOmViewerSettingsPanel::eIDC_RADIUS));
            ASSERT_NE(edit, nullptr);
            edit->setText(QStringLiteral("0.75"));
            const int button =
                confirm ? LcOmViewerSettingsPanel::eIDC_OK : LcOmViewerSettingsPanel::eIDC_CANCEL;
            auto *push = qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(dialog, button));
            ASSERT_NE(push, nullptr);
            QTest::mouseClick(push, Qt::LeftButton);
        });
        page.OnCollision();
        LcOpDefaultViewerProps out;
        page.GetValues(nullptr, &out, nullptr);
        // The page itself is not confirmed: accepting the dialog is enough to change the copy that
        // GetValues returns. Cancel leaves the radius read before the loop.
        EXPECT_DOUBLE_EQ(out.GetRadius(), confirm ? 0.75 : radius);
    }
}

TEST_F(DrawingOptsPages, TheCustomButtonFollowsThePluginsCapability)
{
    for (const unsigned bits : {0u, unsigned(LcOpPlugin::eCAP_CUSTOM_OPTION)}) {
        SCOPED_TRACE(bits);
        ParameterPlugin plugin(bits);
        LcOmDrawingOpts page(&plugin, nullptr, nullptr);
        page.Create();
        QWidget *custom = page.GetDlgItem(LcOmDrawingOpts::eIDC_CUSTOM);
        EXPECT_EQ(custom->isVisibleTo(&page), bits != 0);
        EXPECT_EQ(custom->isEnabled(), bits != 0);
        EXPECT_FALSE(page.GetDlgItem(LcOmDrawingOpts::eIDC_DEFAULTS)->isEnabled()) << "no defaults given";
        // Called directly, past the disabled button, so the page has to respect the missing
        // capability itself: the plug-in's counter stays 0 without the bit and reaches 1 with it.
        page.OnCustom();
        EXPECT_EQ(plugin.m_custom_calls, bits != 0 ? 1 : 0);
        EXPECT_EQ(page.HelpParameters(), 7);
    }
    LcOaPropertyVector values;
    // The 7 above is the plug-in's answer. A page over a plain vector has no plug-in to ask and
    // gives 0.
    EXPECT_EQ(LcOmDrawingOpts(W(u"None"), &values, nullptr, nullptr).HelpParameters(), 0);
}

TEST_F(DrawingOptsPages, ConfirmingUntouchedRowsKeepsEveryValue)
{
    LcOaPropertyVector values;
    values.AddFloat(MakeName("ratio", u"Ratio"), 2.5);
    values.AddInt32(MakeName("count", u"Count"), -12);
    values.AddBoolean(MakeName("on", u"On"), 1);
    values.AddWideString(MakeName("label", u"Label"), W(u"Pump \u00b0 B"));
    values.AddTime(MakeName("when", u"When"), 1700000000);
    values.AddLinearFloat(MakeName("gap", u"Gap"), 0.125);
    values.AddAngularFloat(MakeName("turn", u"Turn"), 0.5);
    // Copied before the page gets its pointer to values, since leaving the page writes into that
    // same vector. The comparison is exact, so each type has to survive the trip through its
    // control, including the label's non-ASCII character.
    const LcOaPropertyVector before = values;
    LcOmDrawingOpts page(W(u"Values"), &values, nullptr, nullptr);
    page.Create();
    ASSERT_TRUE(page.OnKillActive());
    for (int i = 0; i < before.Size(); ++i)
        EXPECT_TRUE(*values[i] == *before[i]) << i;
}

TEST_F(DrawingOptsPages, EachPageIsMadeByItsClassName)
{
    for (const char *name : {"LcOmDrawingOpts", "LcOmElementRecordOpts", "LcOmSmartTagsOpts"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<LcOmPropertyPage> page(LcOmPageClass::CreateObject(name));
        ASSERT_NE(page, nullptr);
        EXPECT_STREQ(page->GetRuntimeClass()->GetName(), name);
        EXPECT_TRUE(page->IsKindOf(&LcOmPropertyPage::kClass));
        // A page made by name opens with nothing to show and keeps its template.
        page->Create();
        // Leaving must succeed as well, although no record, vector or plug-in was ever given to
        // the page.
        EXPECT_TRUE(page->OnKillActive());
    }
}
