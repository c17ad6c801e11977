#pragma once
// LcOmRuleListDlg: a host's window of a rule list (template 13464): the
// rules of one rule type with the buttons new, edit, delete and apply, which
// the list enables as its selection and check boxes allow. Apply carries
// the checked rules out on the state with option 0. The list is started
// (its rules file read, or the owner asked for the first rules) when the
// dialog opens, so the owner may reach the list from its callback.

#include <QPushButton>

#include "dialog/LcOmWin32LocaleDlg.h"
#include "rule/LcOpRulePlugin.h"

class LcOmNotifyRulesChanged;
class LcOmRuleList;
class LcOpState;

class LcOmRuleListDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 13464,
        eIDC_LIST = 1001,
        eIDC_NEW = 1002,
        eIDC_EDIT = 1003,
        eIDC_DELETE = 1004,
        eIDC_APPLY = 1005
    };

    LcOmRuleListDlg(LcOpState *state, LcOpRulePlugin::ERuleType type, LcOmNotifyRulesChanged *callback,
                    QWidget *owner = nullptr);

    LcOmRuleList *GetList() const { return m_list; }

protected:
    void OnInitDialog() override;

private:
    LcOpState *m_state;
    LcOmRuleList *m_list;
};
