#pragma once
// LcOmRuleParamDlg: the value of one parameter of a rule (template 13466),
// typed into an edit box or chosen from the template's value list, as the
// template's parameter definition asks.
//
// The dialog works on a copy of the rule; after OK, GetRule gives the rule
// with the new value. A typed text that does not read as the parameter's
// type (a float, a whole 32-bit integer, a length or an angle in the user's
// display unit) shows its message box and keeps the dialog open with the
// control active, so nothing but a value of the right type is taken.
//
// A name value is entered by half: its user name, or with flag 8 its
// internal name; the half not given keeps the value chosen from the list,
// or a marker text (LcOmRuleText) that the sentence shows as empty.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include "container/LcUOwnPtrVector.h"
#include "dialog/LcOmWin32LocaleDlg.h"
#include "rule/LcOpRule.h"
#include "rule/LcOpRulePlugin.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

class LcOpState;

class LcOmRuleParamDlg : public LcOmWin32LocaleDlg
{
public:
    enum
    {
        eTEMPLATE = 13466,
        eIDC_EDIT = 13467,
        eIDC_LIST = 13468,
        eIDC_COMBO = 13469,
        eIDC_LABEL = 13470
    };

    LcOmRuleParamDlg(LcOpState *state, LcOpRule *rule, int index, QWidget *owner = nullptr);

    const LcOpRule &GetRule() const { return m_rule; }

protected:
    void OnOK() override;

private:
    // Loading fills the controls from the rule; saving stores the control's
    // text into the rule and answers 0 (after its message) when it does not
    // read as the parameter's type.
    int DoDataExchange(bool save);
    int DoDataExchangeEdit(bool save, const LcOpRulePlugin::ParamDef &def, QWidget *control);
    int DoDataExchangeEnum(bool save, const LcOpRulePlugin::ParamDef &def);
    int DoDataExchangeCombo(bool save, const LcOpRulePlugin::ParamDef &def);
    // The text of an edit or of the list's edit field.
    static QString TextOf(QWidget *control);
    static void SetTextOf(QWidget *control, const QString &text);
    // Shows the message of the string, activates the control and answers 0.
    int Fail(unsigned message, QWidget *control);
    LcOaData &Value();

    LcOpRule m_rule;
    int m_index;
    QComboBox *m_list = nullptr;
    QComboBox *m_fixed_list;
    QComboBox *m_typed_list;
    QLineEdit *m_edit;
    QLabel *m_label;
    LcUOwnPtrVector<LcOaData> m_values;
    LcUWideString m_user_name;
    LcUString m_internal_name;
    LcOpState *m_state;
    QString m_shown;
    LcOaData m_scratch;
};
