#pragma once
// LcOmRuleEditDlg: chooses the template of a rule and its name, and shows
// the template's sentence with each parameter as a link that opens the
// parameter dialog (template 13465).
//
// The dialog works on a copy of the rule; after OK, GetRule gives the
// edited rule. OK is enabled only while every parameter has a value. While
// the user has not typed a name, a rule whose parameters are all set is
// named by its filled sentence. Choosing another template for a rule whose
// parameters were set asks first (string 61414), and Cancel keeps the
// former template.
//
// The sentence's links are the character ranges LcOmRuleText gives, one per
// parameter that the template's sentence names.

#include <QLineEdit>

#include <vector>

#include "container/LcUPtrVector.h"
#include "dialog/LcOmWin32LocaleDlg.h"
#include "rule/LcOpRule.h"
#include "rules/LcOmRuleText.h"

class LcOmRuleListBox;
class LcOmRuleRichEditCtrl;
class LcOpRulePlugin;
class LcOpState;
class LcUWideStringBuffer;

class LcOmRuleEditDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 13465,
        eIDC_NAME = 13471,
        eIDC_TEMPLATES = 13472,
        eIDC_DESCRIPTION = 13473
    };

    // With a rule, a copy of it is edited; without one, a new rule of the
    // template the user chooses.
    LcOmRuleEditDlg(LcOpState *state, LcOpRule *rule, LcUPtrVector<LcOpRulePlugin> &templates,
                    QWidget *owner = nullptr);

    const LcOpRule &GetRule() const { return m_rule; }
    const std::vector<LcOmRuleText::Range> &GetLinks() const { return m_links; }
    int GetSelectedTemplate() const { return m_selected_template; }

    void Refresh();
    // Runs the parameter dialog for parameter index on a copy of the rule;
    // on OK the rule takes its value.
    void EditParameter(int index);

    // The sentence of a rule: the template's format string with every
    // placeholder replaced by its parameter's text; answers 1.
    static int FormatRuleDescription(LcOpState *state, LcOpRulePlugin *plugin, LcOpRule *rule,
                                     LcUWideStringBuffer *sentence);

protected:
    void OnOK() override;
    void OnInitDialog() override;

private:
    void OnListSelChange();
    void OnNameEdit();
    void SetRuleNameEditBox(const unsigned short *name);
    LcOpRulePlugin *SelectedPlugin() const;

    LcOpRule m_rule;
    LcOpState *m_state;
    LcOmRuleRichEditCtrl *m_description;
    LcOmRuleListBox *m_template_list;
    LcUPtrVector<LcOpRulePlugin> *m_templates;
    int m_new_rule_due = 0;
    int m_selected_template = -1;
    int m_params_set = 0;
    int m_num_params = 0;
    std::vector<LcOmRuleText::Range> m_links;
    int m_name_edited = 0;
    int m_setting_name = 0;
    QLineEdit *m_name;
};
