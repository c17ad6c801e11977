// The rule edit and parameter dialogs over the tests' templates: a new
// rule's sentence with its two links, OK waiting for both values and the
// name box showing the filled sentence; clicks on and beside the links;
// values that do not read as their type keeping the parameter dialog open
// with the message of their type; list entries by index; switching the
// template of a rule whose values were set asking first.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <cstring>
#include <memory>

#include "../dialog/DialogTestSupport.h"
#include "RuleTestSupport.h"
#include "container/LcUPtrVector.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "rule/LcOpRule.h"
#include "rules/LcOmRuleEditDlg.h"
#include "rules/LcOmRuleListBox.h"
#include "rules/LcOmRuleParamDlg.h"
#include "rules/LcOmRuleRichEditCtrl.h"
#include "text/LcOmString.h"
#include "unit/LcOaUnit.h"
#include "../DisplayWait.h"

namespace
{

using ruletest::Q;
using ruletest::StringOf;
using ruletest::W;

// Keeps the templates in a fixed order that the tests use as list rows: row 0 is the pair
// template, row 1 the other one, row 2 the one named twelve. Changing that order breaks the row
// numbers in the tests below.
class RuleDialogs : public ruletest::RuleFixture
{
protected:
    void SetUp() override
    {
        RuleFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the loop would go on and could put null templates into the list.
        if (HasFatalFailure())
            return;
        for (const char *name : {ruletest::kPair, ruletest::kOther, ruletest::kTwelve})
            m_templates.PushBack(Template(name));
    }
    // Clicks the link of parameter index in the shown dialog; the step runs
    // on the parameter dialog that opens.
    void ClickLink(LcOmRuleEditDlg *dialog, int index, std::function<void(QDialog *)> step)
    {
        // The step is armed before the click because the tests read the sentence straight after
        // ClickLink returns, so the parameter dialog has to open, be answered and close within the
        // click. The click point is worked out from the links as they stand now, so a link that
        // moved after an earlier value is still hit.
        auto *sentence = dialog->Control<LcOmRuleRichEditCtrl>(LcOmRuleEditDlg::eIDC_DESCRIPTION);
        ASSERT_NE(sentence, nullptr);
        // The cast also catches a negative index: -1 becomes the largest size_t and fails the
        // comparison.
        ASSERT_LT(size_t(index), dialog->GetLinks().size());
        WhenModal("13466", step);
        QTest::mouseClick(sentence->viewport(), Qt::LeftButton, {},
                          ruletest::LinkPoint(sentence, dialog->GetLinks()[size_t(index)]));
    }
    QString Sentence(LcOmRuleEditDlg *dialog)
    {
        return dialog->Control<LcOmRuleRichEditCtrl>(LcOmRuleEditDlg::eIDC_DESCRIPTION)->toPlainText();
    }
    QString NameBox(LcOmRuleEditDlg *dialog)
    {
        return dialog->Control<QLineEdit>(LcOmRuleEditDlg::eIDC_NAME)->text();
    }
    LcUPtrVector<LcOpRulePlugin> m_templates;
};

TEST_F(RuleDialogs, ANewRuleShowsItsTwoLinksAndOKWaitsForBothValues)
{
    LcOmRuleEditDlg dialog(m_kernel.get(), nullptr, m_templates);
    dialog.show();
    // The link points below come from the laid-out text and the viewport's size, so the window has
    // to be up before they are worked out.
    ASSERT_TRUE(displaywait::Exposed(&dialog));
    // No template is chosen yet, so the box shows a numbered string; the fixture gives that number
    // the text [61413].
    EXPECT_EQ(NameBox(&dialog), StringOf(61413));
    EXPECT_FALSE(dialog.GetOKButton()->isEnabled());
    auto *list = dialog.Control<LcOmRuleListBox>(LcOmRuleEditDlg::eIDC_TEMPLATES);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("tk_rule_pair"));

    list->setCurrentRow(0);
    EXPECT_TRUE(m_messages.empty());
    // A new rule of the template is named as the template names it.
    EXPECT_EQ(NameBox(&dialog), QStringLiteral("tk_rule_pair"));
    const QString unset = QStringLiteral("Colour items named 'a name' with a value");
    EXPECT_EQ(Sentence(&dialog), unset);
    // Half-open character ranges into the sentence. The first covers 'a name' with both its
    // quotes, characters 19 to 26; the second covers "a value", characters 33 to 39.
    const std::vector<LcOmRuleText::Range> links = {{19, 27}, {33, 40}};
    EXPECT_EQ(dialog.GetLinks(), links);
    EXPECT_FALSE(dialog.GetOKButton()->isEnabled());
    EXPECT_EQ(dialog.GetRule().GetCreator(), std::string(ruletest::kPair));

    // Beside the links (the space before the first, past the end of the
    // text, below it) no dialog opens.
    auto *sentence = dialog.Control<LcOmRuleRichEditCtrl>(LcOmRuleEditDlg::eIDC_DESCRIPTION);
    {
        // If a click did open a dialog, the catcher would reject it from its timer, so the test
        // fails on the count instead of hanging in a modal loop.
        ruletest::ModalCatcher catcher(&dialog);
        const QPoint first = ruletest::LinkPoint(sentence, links[0]);
        // LinkPoint reads just the first number of the range, so this point lies in the middle of
        // character 17, two before the link's start at 19.
        const QPoint space = ruletest::LinkPoint(sentence, {17, 18});
        // The last two points lie inside the viewport but away from the text.
        // QTextEdit::cursorForPosition gives the nearest position for such points, so a hit test
        // resting on that alone could take them for a link.
        for (QPoint at : {space, QPoint(sentence->viewport()->width() - 3, first.y()),
                          QPoint(first.x(), sentence->viewport()->height() - 3)})
            QTest::mouseClick(sentence->viewport(), Qt::LeftButton, {}, at);
        // Gives the catcher's zero-interval timer a turn, so a dialog that was opened without
        // blocking the click is counted too.
        QApplication::processEvents();
        EXPECT_EQ(catcher.Seen(), 0);
        // HitTestLink answers the index of the link, so 0 is the first link and a miss has to be
        // -1.
        EXPECT_EQ(sentence->HitTestLink(first.x(), first.y(), false), 0);
        EXPECT_EQ(sentence->HitTestLink(space.x(), space.y(), false), -1);
    }

    // Every link underlined in the highlight colour; the one under the
    // pointer in red.
    const QPoint over = ruletest::LinkPoint(sentence, links[1]);
    // A hover without buttons, sent straight to the viewport; the real pointer stays where it is,
    // so the result does not depend on the display.
    QMouseEvent move(QEvent::MouseMove, over, sentence->viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sentence->viewport(), &move);
    // extraSelections returns a copy, so it is read after the move has been handled. The marks are
    // expected in the order of the links: entry 1 is the hovered one.
    const QList<QTextEdit::ExtraSelection> marks = sentence->extraSelections();
    ASSERT_EQ(marks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(marks[i].cursor.selectionStart(), links[size_t(i)].first);
        EXPECT_EQ(marks[i].cursor.selectionEnd(), links[size_t(i)].second);
        EXPECT_TRUE(marks[i].format.fontUnderline());
    }
    EXPECT_EQ(marks[0].format.foreground().color(), sentence->palette().color(QPalette::Highlight));
    EXPECT_EQ(marks[1].format.foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(sentence->viewport()->cursor().shape(), Qt::ArrowCursor);

    // The quoted text: the dialog's edit starts empty (no placeholder).
    ClickLink(&dialog, 0, [](QDialog *param) {
        EXPECT_EQ(ControlOf<QLineEdit>(param, LcOmRuleParamDlg::eIDC_EDIT)->text(), QString());
        EXPECT_TRUE(ControlOf<QLineEdit>(param, LcOmRuleParamDlg::eIDC_EDIT)->isVisibleTo(param));
        Type(param, LcOmRuleParamDlg::eIDC_EDIT, QStringLiteral("Pipe"));
        Click(param, LcOmWin32LocaleDlg::eIDOK);
    });
    EXPECT_EQ(Sentence(&dialog), QStringLiteral("Colour items named 'Pipe' with a value"));
    // One of the two values is still missing, so OK stays disabled and the name box keeps the
    // template's name instead of a half-filled sentence.
    EXPECT_FALSE(dialog.GetOKButton()->isEnabled());
    EXPECT_EQ(NameBox(&dialog), QStringLiteral("tk_rule_pair"));
    // The second link moved with the first text.
    EXPECT_EQ(dialog.GetLinks()[1], LcOmRuleText::Range(31, 38));

    ClickLink(&dialog, 1, [](QDialog *param) {
        Type(param, LcOmRuleParamDlg::eIDC_EDIT, QStringLiteral("2.5"));
        Click(param, LcOmWin32LocaleDlg::eIDOK);
    });
    const QString filled = Sentence(&dialog);
    // Compared by its start because the number may be shown with more decimals; the template test
    // below sees a float of 1 as 1.00.
    EXPECT_TRUE(filled.startsWith(QStringLiteral("Colour items named 'Pipe' with 2.5")))
        << filled.toStdString();
    EXPECT_TRUE(dialog.GetOKButton()->isEnabled());
    // With both values set, the name box changes from the template's name to the whole sentence.
    EXPECT_EQ(NameBox(&dialog), filled);
    EXPECT_EQ(dialog.GetRule().GetParam(0)->GetValue().GetType(), LcOaData::eTYPE_WIDE_STRING);
    EXPECT_EQ(Q(dialog.GetRule().GetParam(0)->GetValue().GetWideString()), QStringLiteral("Pipe"));
    EXPECT_EQ(dialog.GetRule().GetParam(1)->GetValue().GetType(), LcOaData::eTYPE_FLOAT);
    EXPECT_EQ(dialog.GetRule().GetParam(1)->GetValue().GetFloat(), 2.5);

    // A name the user types stays, whatever values follow.
    Type(&dialog, LcOmRuleEditDlg::eIDC_NAME, QStringLiteral("Pipes"));
    ClickLink(&dialog, 1, [](QDialog *param) {
        Type(param, LcOmRuleParamDlg::eIDC_EDIT, QStringLiteral("4"));
        Click(param, LcOmWin32LocaleDlg::eIDOK);
    });
    EXPECT_EQ(NameBox(&dialog), QStringLiteral("Pipes"));
    // Cancel in the parameter dialog keeps the value.
    ClickLink(&dialog, 1, [](QDialog *param) {
        Type(param, LcOmRuleParamDlg::eIDC_EDIT, QStringLiteral("9"));
        Click(param, LcOmWin32LocaleDlg::eIDCANCEL);
    });
    // The value is the 4 accepted in the step before; the 9 was typed but dropped with the
    // cancelled dialog.
    EXPECT_EQ(dialog.GetRule().GetParam(1)->GetValue().GetFloat(), 4.0);
    QApplication::processEvents();
    dialog.grab().save(QString::fromStdString(m_dir + "/rule-edit.png"));
    // The variable names a folder that receives a second copy of the picture; the first lies in
    // the test's scratch folder.
    if (std::getenv("TK_KEEP_SCREENSHOTS"))
        dialog.grab().save(QString::fromUtf8(std::getenv("TK_KEEP_SCREENSHOTS")) +
                           QStringLiteral("/rule-edit.png"));
    Click(&dialog, LcOmWin32LocaleDlg::eIDOK);
    EXPECT_EQ(dialog.result(), LcOmWin32LocaleDlg::eIDOK);
    EXPECT_EQ(Q(dialog.GetRule().GetName()), QStringLiteral("Pipes"));
    EXPECT_TRUE(m_messages.empty());
}

// One text the parameter dialog has to refuse: the index of the rule's parameter, the text typed
// and the number of the message expected.
struct BadValue
{
    int m_index;
    const char *m_text;
    unsigned m_message;
};

TEST_F(RuleDialogs, TextsThatDoNotReadAsTheTypeKeepTheDialogOpen)
{
    LcOpRulePlugin *twelve = Template(ruletest::kTwelve);
    std::unique_ptr<LcOpRule> rule(twelve->RuleFactory(m_kernel.get()));
    // Parameter 0 is a float, 1 an integer, 2 a length and 3 an angle, each with a message of its
    // own. Some texts begin or read as numbers and still have to fail: "1.5x" and "12abc" have
    // characters left over, "inf" and "nan" are not finite, and 99999999999 is beyond the 32-bit
    // maximum of 2147483647.
    const BadValue cases[] = {
        {0, "abc", 61416},         {0, "", 61416},    {0, "1.5x", 61416},  {0, "inf", 61416},
        {1, "abc", 61417},         {1, "", 61417},    {1, "12abc", 61417}, {1, "1.5", 61417},
        {1, "99999999999", 61417}, {2, "abc", 61418}, {2, " ", 61418},     {3, "abc", 61419},
        {3, "nan", 61419},
    };
    for (const BadValue &c : cases) {
        m_messages.clear();
        // A fresh dialog for each case, so no text or state carries over from the case before.
        LcOmRuleParamDlg dialog(m_kernel.get(), rule.get(), c.m_index);
        dialog.show();
        Type(&dialog, LcOmRuleParamDlg::eIDC_EDIT, QString::fromUtf8(c.m_text));
        Click(&dialog, LcOmWin32LocaleDlg::eIDOK);
        EXPECT_TRUE(dialog.isVisible()) << c.m_text;
        EXPECT_EQ(m_messages, std::vector<QString>{StringOf(c.m_message)}) << c.m_index << " " << c.m_text;
        // The dialog edits its own copy of the rule; a refused text must leave that copy equal to
        // the rule it was given.
        EXPECT_EQ(dialog.GetRule(), *rule) << c.m_text;
        dialog.reject();
    }

    // Good texts: the values in their types; a length and an angle typed in
    // the user's display units are kept in the model's.
    const LcOpGlobalProps *props = m_kernel->GetGlobalProps();
    ASSERT_NE(props, nullptr);
    const LcOaPartition *root = m_kernel->GetPartition();
    ASSERT_NE(root, nullptr);
    struct Good
    {
        int m_index;
        const char *m_text;
        int m_type;
        double m_value;
    };
    // The expected values come from the same unit settings the dialog has to use, so the test
    // holds whatever units are set. With degrees for the user and radians in the model, 90 would
    // be kept as about 1.5708.
    const double length =
        LcOaUnit::Convert(2.0, props->m_unit_props.m_linear_unit, LcOaUnit::Linear(root->GetLinearUnits()));
    const double angle = LcOaUnit::Convert(90.0, props->m_unit_props.m_angular_unit,
                                           LcOaUnit::Angular(root->GetAngularUnits()));
    // Blanks around a number are allowed, and the largest 32-bit integer is still accepted, the
    // counterpart of the overflowing text above.
    const Good good[] = {{0, " 2.5 ", LcOaData::eTYPE_FLOAT, 2.5},
                         {1, "-42", LcOaData::eTYPE_INT32, -42},
                         {1, "2147483647", LcOaData::eTYPE_INT32, 2147483647.0},
                         {2, "2", LcOaData::eTYPE_LINEAR_FLOAT, length},
                         {3, "90", LcOaData::eTYPE_ANGULAR_FLOAT, angle}};
    for (const Good &g : good) {
        m_messages.clear();
        LcOmRuleParamDlg dialog(m_kernel.get(), rule.get(), g.m_index);
        dialog.show();
        Type(&dialog, LcOmRuleParamDlg::eIDC_EDIT, QString::fromUtf8(g.m_text));
        Click(&dialog, LcOmWin32LocaleDlg::eIDOK);
        EXPECT_FALSE(dialog.isVisible()) << g.m_text;
        EXPECT_EQ(dialog.result(), LcOmWin32LocaleDlg::eIDOK);
        EXPECT_TRUE(m_messages.empty()) << g.m_text;
        const LcOaData &value = dialog.GetRule().GetParam(g.m_index)->GetValue();
        EXPECT_EQ(value.GetType(), g.m_type) << g.m_text;
        // Lengths and angles are read through GetFloat like plain floats. A double holds every
        // 32-bit integer exactly, so one comparison serves all the types.
        const double read = g.m_type == LcOaData::eTYPE_INT32 ? value.GetInt32() : value.GetFloat();
        EXPECT_NEAR(read, g.m_value, 1e-12) << g.m_text;
    }
    // The user's unit shows beside the label of a length and of an angle
    // (metres in decimals have no abbreviation), none beside a float's.
    LcOaName::AddOverride("LcOaUnitDegreesAbbrev", W(u"deg"));
    LcOaName::AddOverride("LcOaUnitRadiansAbbrev", W(u"rad"));
    QString linear, angular;
    LcOmString::GetUserLinearUnitAbbreviation(&linear, props);
    LcOmString::GetUserAngularUnitAbbreviation(&angular, props);
    ASSERT_FALSE(angular.isEmpty());
    // Without an abbreviation the label has to be plain "Value", not "Value ()". The linear one
    // may be empty here; the angular one was just checked not to be.
    const std::pair<int, QString> labels[] = {
        {0, QStringLiteral("Value")},
        {2, linear.isEmpty() ? QStringLiteral("Value") : QStringLiteral("Value (%1)").arg(linear)},
        {3, QStringLiteral("Value (%1)").arg(angular)}};
    for (const auto &[index, label] : labels) {
        LcOmRuleParamDlg labelled(m_kernel.get(), rule.get(), index);
        EXPECT_EQ(labelled.Control<QLabel>(LcOmRuleParamDlg::eIDC_LABEL)->text(), label) << index;
    }
    // The overrides are set through static calls and outlive the dialogs, so they are set to empty
    // texts once the labels have been read.
    LcOaName::AddOverride("LcOaUnitDegreesAbbrev", W(u""));
    LcOaName::AddOverride("LcOaUnitRadiansAbbrev", W(u""));
}

TEST_F(RuleDialogs, AListEntryIsTakenByItsIndex)
{
    LcOpRulePlugin *other = Template(ruletest::kOther);
    std::unique_ptr<LcOpRule> rule(other->RuleFactory(m_kernel.get()));
    // Starts at entry 1 and later picks entry 0, so the test sees both that the dialog opens on
    // the stored index and that a new choice replaces it.
    rule->GetParam(0)->EditValue().SetInt32(1);
    LcOmRuleParamDlg dialog(m_kernel.get(), rule.get(), 0);
    dialog.show();
    auto *list = dialog.Control<QComboBox>(LcOmRuleParamDlg::eIDC_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(dialog.Control<QLineEdit>(LcOmRuleParamDlg::eIDC_EDIT)->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("left"));
    EXPECT_EQ(list->currentIndex(), 1);
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        dialog.grab().save(QString::fromUtf8(keep) + QStringLiteral("/rule-param-list.png"));
    list->setCurrentIndex(0);
    Click(&dialog, LcOmWin32LocaleDlg::eIDOK);
    EXPECT_EQ(dialog.result(), LcOmWin32LocaleDlg::eIDOK);
    // What is kept is the entry's index as an integer, not its text "left".
    EXPECT_EQ(dialog.GetRule().GetParam(0)->GetValue().GetType(), LcOaData::eTYPE_INT32);
    EXPECT_EQ(dialog.GetRule().GetParam(0)->GetValue().GetInt32(), 0);
}

TEST_F(RuleDialogs, NamesAreChosenOrTypedByTheirUserOrInternalName)
{
    LcOpRulePlugin *names = Template(ruletest::kNames);
    // One way to give a name: an entry picked, a text typed, or both. A typed text fills either
    // the user or the internal name, depending on the parameter; the other name then holds a fixed
    // filler text. m_shown is the value as the sentence shows it, in quotes.
    struct Case
    {
        int m_index;
        int m_pick; // the entry chosen, or -1 for a typed text
        const char *m_typed;
        const char *m_user;
        const char *m_internal;
        const char *m_shown;
    };
    const Case cases[] = {
        {0, 1, "", "Size", "lc_size", "'Size'"},
        {0, -1, "Weight", "Weight", "LcOmRuleParam_InternalName", "'Weight'"},
        // A typed text that differs from the entry still chosen is the user's.
        {0, 0, "Colours", "Colours", "LcOmRuleParam_InternalName", "'Colours'"},
        {1, 1, "", "Size", "lc_size", "'lc_size'"},
        {1, -1, "lc_weight", "LcOmRuleParam_UserName", "lc_weight", "'lc_weight'"},
    };
    // The same two names in the same order, listed by user name for parameter 0 and by internal
    // name for parameter 1. Picking entry 1 therefore gives Size with lc_size in both.
    const QStringList entries[] = {{QStringLiteral("Colour"), QStringLiteral("Size")},
                                   {QStringLiteral("lc_colour"), QStringLiteral("lc_size")}};
    for (const Case &c : cases) {
        std::unique_ptr<LcOpRule> rule(names->RuleFactory(m_kernel.get()));
        LcOmRuleParamDlg dialog(m_kernel.get(), rule.get(), c.m_index);
        dialog.show();
        auto *combo = dialog.Control<QComboBox>(LcOmRuleParamDlg::eIDC_COMBO);
        ASSERT_TRUE(combo->isVisible() && combo->isEditable());
        EXPECT_FALSE(dialog.Control<QComboBox>(LcOmRuleParamDlg::eIDC_LIST)->isVisible());
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        EXPECT_EQ(shown, entries[c.m_index]);
        // A QComboBox selects its first entry by itself when filled, so the dialog has to clear
        // the choice while the value is unset.
        EXPECT_EQ(combo->currentIndex(), -1);
        if (c.m_pick >= 0)
            combo->setCurrentIndex(c.m_pick);
        // Typed after the pick, because choosing an entry replaces the edit text, while
        // setEditText leaves the chosen index as it was.
        if (*c.m_typed)
            combo->setEditText(QString::fromUtf8(c.m_typed));
        Click(&dialog, LcOmWin32LocaleDlg::eIDOK);
        ASSERT_EQ(dialog.result(), LcOmWin32LocaleDlg::eIDOK) << c.m_typed;
        // A copy of the edited rule: the value reference below points into it, and the second
        // dialog is opened on it.
        LcOpRule edited = dialog.GetRule();
        const LcOaData &value = edited.GetParam(c.m_index)->GetValue();
        ASSERT_EQ(value.GetType(), LcOaData::eTYPE_NAME);
        EXPECT_EQ(Q(value.GetName()->GetUserNameA()).toStdString(), c.m_user) << c.m_typed;
        EXPECT_EQ(std::string(value.GetName()->GetInternalName()), c.m_internal) << c.m_typed;
        EXPECT_EQ(LcOmRuleText::FormatRuleParam(m_kernel.get(), names, &edited, c.m_index, 1).toStdString(),
                  c.m_shown);
        // Opened again, the dialog shows the value and its entry.
        LcOmRuleParamDlg again(m_kernel.get(), &edited, c.m_index);
        auto *back = again.Control<QComboBox>(LcOmRuleParamDlg::eIDC_COMBO);
        // The index comes back just for an entry picked and left alone. "Colours" typed over entry
        // 0 gives -1, since it matches no entry.
        EXPECT_EQ(back->currentIndex(), c.m_pick >= 0 && !*c.m_typed ? c.m_pick : -1) << c.m_typed;
        // Cuts the quotes off the expected text: 'Size' has 6 characters, so 4 are taken from
        // position 1.
        EXPECT_EQ(back->currentText().toStdString(), std::string(c.m_shown).substr(1, strlen(c.m_shown) - 2));
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(RuleDialogs, SwitchingTheTemplateOfASetRuleAsksAndCancelKeepsIt)
{
    LcOpRulePlugin *pair = Template(ruletest::kPair);
    std::unique_ptr<LcOpRule> rule(pair->RuleFactory(m_kernel.get()));
    rule->GetParam(0)->EditValue().SetWideString(W(u"Pipe"));
    rule->GetParam(1)->EditValue().SetFloat(1);
    rule->SetName(W(u"Pipes"));
    LcOmRuleEditDlg dialog(m_kernel.get(), rule.get(), m_templates);
    dialog.show();
    auto *list = dialog.Control<LcOmRuleListBox>(LcOmRuleEditDlg::eIDC_TEMPLATES);
    EXPECT_EQ(list->currentRow(), 0);
    // Both values were set before the dialog opened, so OK is enabled from the start, unlike for a
    // new rule.
    EXPECT_TRUE(dialog.GetOKButton()->isEnabled());
    EXPECT_EQ(NameBox(&dialog), QStringLiteral("Pipes"));
    EXPECT_EQ(Sentence(&dialog), QStringLiteral("Colour items named 'Pipe' with 1.00"));

    // The answer has to be in place before the row changes, because the question is asked and
    // answered while setCurrentRow runs.
    m_answer = LcUError::eID_CANCEL;
    list->setCurrentRow(1);
    // Exactly one message: putting the list back on row 0 after the cancel is a row change too and
    // must not ask again.
    EXPECT_EQ(m_messages, std::vector<QString>{StringOf(61414)});
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog.GetSelectedTemplate(), 0);
    // Cancel leaves the dialog's copy equal to the rule passed in, values and name included.
    EXPECT_EQ(dialog.GetRule(), *rule);
    EXPECT_EQ(Sentence(&dialog), QStringLiteral("Colour items named 'Pipe' with 1.00"));

    m_messages.clear();
    m_answer = LcUError::eID_OK;
    list->setCurrentRow(1);
    EXPECT_EQ(m_messages, std::vector<QString>{StringOf(61414)});
    EXPECT_EQ(dialog.GetSelectedTemplate(), 1);
    EXPECT_EQ(dialog.GetRule().GetCreator(), std::string(ruletest::kOther));
    EXPECT_EQ(Sentence(&dialog), QStringLiteral("Turn a side by an angle"));
    // The new template brings its own unset values, so OK is disabled again although the old rule
    // was complete.
    EXPECT_FALSE(dialog.GetOKButton()->isEnabled());
    // The user's name stays with the new template.
    EXPECT_EQ(NameBox(&dialog), QStringLiteral("Pipes"));
    // A new rule whose values are still unset switches without asking.
    m_messages.clear();
    // Relies on the switch just before: the rule now belongs to the other template and none of its
    // values has been set, so nothing would be lost.
    list->setCurrentRow(2);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(dialog.GetRule().GetCreator(), std::string(ruletest::kTwelve));
}

} // namespace
