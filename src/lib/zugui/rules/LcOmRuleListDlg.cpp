/*
 * Builds the window around one rule list: the constructor makes the list and the four buttons,
 * ties each click to a command of the list and hands it the callback, and the opening of the
 * dialog then loads the rules. The list looks the buttons up by control id in its parent window,
 * so both must live in this dialog.
 */
#include "rules/LcOmRuleListDlg.h"

#include <QHBoxLayout>

#include "rules/LcOmRuleList.h"

LcOmRuleListDlg::LcOmRuleListDlg(LcOpState *state, LcOpRulePlugin::ERuleType type,
                                 LcOmNotifyRulesChanged *callback, QWidget *owner)
    : LcOmWin32LocaleDlg(eTEMPLATE, owner), m_state(state)
{
    SetTitleKey("IDD_RULE_LIST_DLG");
    setWindowTitle(QStringLiteral("Rules"));
    m_list = new LcOmRuleList(state, type, eIDC_EDIT, eIDC_NEW, eIDC_DELETE, eIDC_APPLY, this);
    m_list->setObjectName(QString::number(eIDC_LIST));
    auto *buttons = new QHBoxLayout;
    struct Button
    {
        int m_id;
        const char *m_text;
        const char *m_key;
    };
    const Button kButtons[] = {{eIDC_NEW, "&New...", "IDC_RULE_LIST_NEW"},
                               {eIDC_EDIT, "&Edit...", "IDC_RULE_LIST_EDIT"},
                               {eIDC_DELETE, "&Delete", "IDC_RULE_LIST_DELETE"},
                               {eIDC_APPLY, "&Apply", "IDC_RULE_LIST_APPLY"}};
    for (const Button &b : kButtons) {
        auto *button = MakeControl<QPushButton>(b.m_id);
        button->setText(QString::fromUtf8(b.m_text));
        // Qt makes a push button in a dialog auto-default, and Return pressed elsewhere in the
        // window could then click it.
        button->setAutoDefault(false);
        SetTextKey(button, b.m_key);
        buttons->addWidget(button);
    }
    GetGrid()->addWidget(m_list, 0, 0);
    GetGrid()->addLayout(buttons, 1, 0);
    resize(420, 320);
    connect(Control<QPushButton>(eIDC_NEW), &QPushButton::clicked, this, [this] { m_list->CmdNewRule(); });
    connect(Control<QPushButton>(eIDC_EDIT), &QPushButton::clicked, this, [this] { m_list->CmdEditRule(); });
    connect(Control<QPushButton>(eIDC_DELETE), &QPushButton::clicked, this,
            [this] { m_list->CmdDeleteRule(); });
    connect(Control<QPushButton>(eIDC_APPLY), &QPushButton::clicked, this,
            [this] { m_list->CmdApplyRules(m_state, 0); });
    m_list->SetNotifyCB(callback);
    // Comes after the buttons are made, since RefreshCmds finds them by id.
    m_list->RefreshCmds();
}

void LcOmRuleListDlg::OnInitDialog()
{
    m_list->InitDlg();
    // InitDlg may have brought in rules, so the buttons' states are worked out again.
    m_list->RefreshCmds();
}
