/*
 * Edits a private copy of one rule, m_rule, and redraws everything from it in Refresh. Choosing a
 * template raises m_new_rule_due, so the next Refresh replaces m_rule with a fresh rule from that
 * plugin; EditParameter replaces m_rule with the parameter dialog's result and refreshes too.
 * m_setting_name is raised while the code itself changes the list or the name box, so
 * OnListSelChange and OnNameEdit act only on the user's changes. OnOK settles the name last.
 */
#include "rules/LcOmRuleEditDlg.h"

#include <QLabel>

#include <memory>

#include "error/LcUError.h"
#include "rule/LcOpRulePlugin.h"
#include "rules/LcOmRuleListBox.h"
#include "rules/LcOmRuleParamDlg.h"
#include "rules/LcOmRuleRichEditCtrl.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"

namespace
{

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The result points into the string's own buffer, so it is valid only while that QString lives
// unchanged. A temporary lasts to the end of the full expression, long enough for the call it is
// passed to.
const unsigned short *W(const QString &text)
{
    return reinterpret_cast<const unsigned short *>(text.utf16());
}

} // namespace

LcOmRuleEditDlg::LcOmRuleEditDlg(LcOpState *state, LcOpRule *rule, LcUPtrVector<LcOpRulePlugin> &templates,
                                 QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_state(state), m_templates(&templates)
{
    if (rule) {
        m_rule = *rule;
        // An existing name counts as typed, so the filled sentence does not replace it.
        m_name_edited = 1;
    } else {
        m_rule.SetName(W(LcOmRuleText::ResString(LcOmRuleText::kNewRuleName)));
        m_new_rule_due = 1;
    }
    SetTitleKey("IDD_RULE_EDIT_DLG");
    setWindowTitle(QStringLiteral("Rule"));
    m_template_list = MakeControl<LcOmRuleListBox>(eIDC_TEMPLATES);
    m_description = MakeControl<LcOmRuleRichEditCtrl>(eIDC_DESCRIPTION);
    m_description->SetOwner(this);
    m_name = MakeControl<QLineEdit>(eIDC_NAME);
    struct Label
    {
        const char *m_text;
        const char *m_key;
        QWidget *m_control;
    };
    const Label labels[] = {
        {"Kind of rule:", "IDC_RULE_EDIT_TEMPLATES_STATIC", m_template_list},
        {"Rule (click an underlined value to set it):", "IDC_RULE_EDIT_DESCRIPTION_STATIC", m_description},
        {"Name:", "IDC_RULE_EDIT_NAME_STATIC", m_name}};
    QGridLayout *grid = GetGrid();
    int row = 0;
    // Each label takes one grid row and its control the next: the template list lands in row 1,
    // the description in row 3 and the name in row 5.
    for (const Label &l : labels) {
        auto *label = new QLabel(QString::fromUtf8(l.m_text), this);
        SetTextKey(label, l.m_key);
        grid->addWidget(label, row++, 0);
        grid->addWidget(l.m_control, row++, 0);
    }
    resize(460, 360);

    // The templates by display name; the rule's own one chosen.
    LcOpRulePlugin *own = LcOpRulePlugin::FindPlugin(&m_rule);
    for (int i = 0; i < m_templates->Size(); ++i) {
        LcUWideStringBuffer name;
        (*m_templates)[i]->GetDisplayName(&name);
        m_template_list->addItem(FromWide(name.GetString()));
    }
    // When the rule's plugin is not among the templates, the selection stays at -1: Refresh then
    // shows the name, an empty sentence and a disabled OK until a template is picked.
    for (int i = 0; own && i < m_templates->Size(); ++i)
        if ((*m_templates)[i] == own) {
            m_setting_name = 1;
            m_template_list->setCurrentRow(i);
            m_setting_name = 0;
            m_selected_template = i;
            m_params_set = 1;
            break;
        }
    // Connected only after the list is filled and its first row chosen, so the setup above does
    // not reach the handlers.
    connect(m_template_list, &QListWidget::currentRowChanged, this, [this] { OnListSelChange(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { OnNameEdit(); });
    Refresh();
}

LcOpRulePlugin *LcOmRuleEditDlg::SelectedPlugin() const
{
    if (m_selected_template < 0 || m_selected_template >= m_templates->Size())
        return nullptr;
    return (*m_templates)[m_selected_template];
}

void LcOmRuleEditDlg::OnInitDialog()
{
    // Laid out now: the links are drawn for where the pointer is.
    Refresh();
}

void LcOmRuleEditDlg::Refresh()
{
    // Reset first, so that the early return without a template leaves OK disabled and no stale
    // links.
    GetOKButton()->setEnabled(false);
    m_description->setReadOnly(true);
    m_description->setLineWrapMode(QTextEdit::WidgetWidth);
    m_description->clear();
    m_links.clear();
    LcOpRulePlugin *plugin = SelectedPlugin();
    if (!plugin) {
        SetRuleNameEditBox(m_rule.GetName());
        return;
    }
    if (m_new_rule_due) {
        // The name is saved before the factory's rule overwrites m_rule, and put back only if the
        // user typed it.
        const LcUWideString typed(m_rule.GetName());
        std::unique_ptr<LcOpRule> made(plugin->RuleFactory(m_state));
        m_rule = *made;
        if (m_name_edited)
            m_rule.SetName(typed.GetString());
        m_new_rule_due = 0;
        m_params_set = 0;
    }
    const QString sentence = LcOmRuleText::RuleSentence(m_state, plugin, &m_rule, &m_links);
    m_num_params = int(m_links.size());
    m_description->setPlainText(sentence);
    SetRuleNameEditBox(m_rule.GetName());
    m_description->HighlightAtCursor();
    // The sentence goes into the name box only; with m_setting_name raised, OnNameEdit neither
    // stores it nor marks the name as typed. It therefore keeps following later parameter changes.
    if (m_rule.AllParamsSet() && !m_name_edited)
        SetRuleNameEditBox(W(sentence));
    GetOKButton()->setEnabled(m_rule.AllParamsSet() != 0);
}

void LcOmRuleEditDlg::SetRuleNameEditBox(const unsigned short *name)
{
    m_setting_name = 1;
    m_name->setText(FromWide(name));
    m_setting_name = 0;
}

void LcOmRuleEditDlg::OnNameEdit()
{
    if (m_setting_name)
        return;
    m_name_edited = 1;
    m_rule.SetName(W(m_name->text()));
}

void LcOmRuleEditDlg::OnListSelChange()
{
    if (m_setting_name)
        return;
    const int row = m_template_list->currentRow();
    if (row == m_selected_template)
        return;
    // One confirmed parameter dialog is enough to make a switch ask, even if other parameters are
    // still unset.
    if (m_new_rule_due || !m_params_set ||
        LcOmString::AfxMessageBox(W(LcOmRuleText::ResString(LcOmRuleText::kAskSwitchTemplate)),
                                  LcUError::eMB_OKCANCEL | LcUError::eMB_ICONQUESTION) == LcUError::eID_OK) {
        m_new_rule_due = 1;
        m_selected_template = row;
        Refresh();
        return;
    }
    // On Cancel the list goes back: with template 1 in use and row 3 clicked, row 1 is current
    // again and m_rule is untouched. Without the guard this would re-enter the handler.
    m_setting_name = 1;
    m_template_list->setCurrentRow(m_selected_template);
    m_setting_name = 0;
}

void LcOmRuleEditDlg::EditParameter(int index)
{
    if (index < 0 || index >= m_rule.GetNumParams())
        return;
    LcOmRuleParamDlg dialog(m_state, &m_rule, index, this);
    if (dialog.DoModal() != eIDOK)
        return;
    m_rule = dialog.GetRule();
    Refresh();
    // Set after Refresh, which clears the flag whenever it makes a new rule.
    m_params_set = 1;
}

void LcOmRuleEditDlg::OnOK()
{
    if (!m_rule.AllParamsSet())
        return;
    // Read from the box, because a name generated from the sentence exists only there.
    m_rule.SetName(W(m_name->text()));
    done(eIDOK);
}

int LcOmRuleEditDlg::FormatRuleDescription(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule,
                                           LcUWideStringBuffer *sentence)
{
    if (sentence)
        sentence->SetString(W(LcOmRuleText::RuleSentence(state, plugin, rule, nullptr)));
    return 1;
}
