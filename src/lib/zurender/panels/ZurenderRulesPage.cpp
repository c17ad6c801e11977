#include "panels/ZurenderRulesPage.h"

#include "panels/ZurenderPropertySheet.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRulePlugin.h"
#include "rule/LcOpRuleVec.h"
#include "rules/LcOmRuleEditDlg.h"
#include "rules/LcOmRuleList.h"
#include "scope/ZurenderHelp.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
struct ButtonRow
{
    unsigned id;
    const char *text;
};
constexpr ButtonRow kButtons[] = {{ZurenderRulesPage::kNew, "&New..."},
                                  {ZurenderRulesPage::kEdit, "&Edit..."},
                                  {ZurenderRulesPage::kDelete, "&Delete"},
                                  {ZurenderRulesPage::kApply, "&Apply"}};
} // namespace

ZurenderRulesPage::ZurenderRulesPage(LcOpState *state, QWidget *parent)
    : LcOmResizablePropertyPage(kTemplate, parent), m_state(state)
{
    m_list = new LcOmRuleList(state, LcOpRulePlugin::eRULE_VISTREL, kEdit, kNew, kDelete, kApply, this);
    m_list->setObjectName(QString::number(kList));
    // The list with the buttons in a column at its right, the boxes under
    // both: stacked in one column the list had no height left in the bar's
    // usual size.
    auto *column = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    column->addLayout(top, 1);
    top->addWidget(m_list, 1);
    auto *buttons = new QVBoxLayout;
    top->addLayout(buttons);
    for (const ButtonRow &row : kButtons) {
        auto *button = new QPushButton(QString::fromUtf8(row.text), this);
        button->setObjectName(QString::number(row.id));
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    m_first = new QCheckBox(QStringLiteral("Only items without a material"), this);
    m_keep = new QCheckBox(QStringLiteral("Keep the materials of items no rule matches"), this);
    m_overwrite = new QCheckBox(QStringLiteral("Replace assigned materials"), this);
    m_first->setObjectName(QString::number(kFirstBox));
    m_keep->setObjectName(QString::number(kKeepBox));
    m_overwrite->setObjectName(QString::number(kOverwriteBox));
    // The defaults: 15152 off, 15150 and 15151 on.
    m_keep->setChecked(true);
    m_overwrite->setChecked(true);
    for (QCheckBox *box : {m_first, m_keep, m_overwrite})
        column->addWidget(box);
    connect(Button(kNew), &QPushButton::clicked, this, [this] { OnNewRule(); });
    connect(Button(kEdit), &QPushButton::clicked, this, [this] { OnEditRule(); });
    connect(Button(kDelete), &QPushButton::clicked, this, [this] { OnDeleteRule(); });
    connect(Button(kApply), &QPushButton::clicked, this, [this] { OnApply(); });
    if (state)
        BeginWatch(state, kWatchMask);
    setEnabled(state && state->GetPartition());
}

ZurenderRulesPage::~ZurenderRulesPage()
{
    EndWatch();
}

QCheckBox *ZurenderRulesPage::Box(unsigned id) const
{
    return findChild<QCheckBox *>(QString::number(id));
}

QPushButton *ZurenderRulesPage::Button(unsigned id) const
{
    return findChild<QPushButton *>(QString::number(id));
}

int ZurenderRulesPage::OnInitDialog()
{
    // The page's layout keeps the list filling the page, the buttons at its
    // right and the boxes under it as the page is resized. The resizer is
    // not given them as well: it kept the places they had when the page was
    // first made, hidden and small, and so left the list without height.
    m_list->SetNotifyCB(this);
    m_list->InitDlg();
    return 1;
}

int ZurenderRulesPage::ApplyOptions() const
{
    return (m_first->isChecked() ? 1 : 0) | (m_keep->isChecked() ? 0 : 2) |
           (m_overwrite->isChecked() ? 4 : 0);
}

void ZurenderRulesPage::RunEditor(void (LcOmRuleList::*command)())
{
    LcUWideStringBuffer help;
    ZurenderGetHelpFile(&help);
    const bool helped = !help.IsEmpty();
    if (helped)
        LcOmGUIPlugin::OverrideHelp(help.GetString(), kHelpTopic);
    (m_list->*command)();
    if (helped)
        LcOmGUIPlugin::UndoOverrideHelp();
}

void ZurenderRulesPage::OnNewRule()
{
    RunEditor(&LcOmRuleList::CmdNewRule);
}

void ZurenderRulesPage::OnEditRule()
{
    RunEditor(&LcOmRuleList::CmdEditRule);
}

void ZurenderRulesPage::OnDeleteRule()
{
    m_list->CmdDeleteRule();
}

void ZurenderRulesPage::OnApply()
{
    m_list->CmdApplyRules(m_state, ApplyOptions());
    // The assigned materials show in the viewer's render style 0.
    if (m_sheet)
        m_sheet->SetNavigatorRenderStyle(0);
}

std::vector<LcOpRulePlugin *> ZurenderRulesPage::ModulePlugins()
{
    std::vector<LcOpRulePlugin *> plugins;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!plugin || plugin->GetType() != LcOpPlugin::ePLUGIN_RULE)
            continue;
        auto *rule = static_cast<LcOpRulePlugin *>(plugin);
        if (rule->GetRuleType() == LcOpRulePlugin::eRULE_VISTREL)
            plugins.push_back(rule);
    }
    return plugins;
}

void ZurenderRulesPage::CollectRules(LcOpState *state, const std::vector<LcOpRulePlugin *> &plugins,
                                     LcOpRuleVec *rules)
{
    for (LcOpRulePlugin *plugin : plugins) {
        LcUWideStringBuffer text;
        if (!plugin || plugin->GetFormatString(&text) != 0)
            continue;
        LcOpRule *rule = plugin->RuleFactory(state);
        if (!rule)
            continue;
        LcUWideStringBuffer sentence;
        LcOmRuleEditDlg::FormatRuleDescription(state, plugin, rule, &sentence);
        rule->SetName(sentence.GetString());
        rules->PushBackOwn(rule);
    }
}

void ZurenderRulesPage::RulesChanged()
{
    // The user's change stands: the list shows it and writes it into the
    // rules file once this returns. Building the module's rules again here
    // put every rule back unticked and dropped the rules the user made or
    // edited, so no rule could ever be ticked and applied.
}

void ZurenderRulesPage::InitialiseRules(LcOpState *)
{
    // No rules file yet: one rule of each of the module's plug-ins.
    if (m_rebuilding)
        return;
    ++m_rebuilding;
    LcOpRuleVec rules;
    CollectRules(m_state, ModulePlugins(), &rules);
    m_list->SetRuleVec(rules);
    m_list->Refresh(false);
    --m_rebuilding;
}

void ZurenderRulesPage::Notify(unsigned parts, Access)
{
    if (!(parts & kWatchMask))
        return;
    setEnabled(m_state && m_state->GetPartition());
    // The list is shown again only: refreshing it as a change would rebuild
    // the module's rules over the user's and write them into the user's
    // rules file, so each model opened replaced the user's rules.
    m_list->Refresh(false);
}
