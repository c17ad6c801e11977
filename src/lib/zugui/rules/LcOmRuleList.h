#pragma once
// LcOmRuleList: the rules of one rule type as a list of checkable items, the
// check box being the rule's enabled flag, kept in that type's rules file and
// offered the commands new, edit, delete and apply.
//
// Item i shows rule i: its name, checked as the rule is enabled, when its
// template is loaded; otherwise string 61420 before its name, unchecked, and
// the item cannot be checked, so the rule keeps the flag it was saved with
// and is neither edited nor applied.
//
// Every change made through the list (a check box, new, edit, delete) is
// written to the rules file at once and reported to the owner's callback
// (RulesChanged); SetRuleVec and MergeRuleVec wait for the next such change.
// The rules file is "<type folder>/rules" of the data search path: read from
// the first user folder that has one, written under the user's data folder,
// and only ever replaced whole. A file that is missing or does not read
// whole leaves the list as it was and the owner is asked for the first rules
// (InitialiseRules).
//
// The owner's buttons live in the list's parent window and are found by
// their control ids (the object names); an id of 0 means no such button.

#include <QListWidget>

#include "container/LcUPtrVector.h"
#include "rule/LcOpRulePlugin.h"
#include "rule/LcOpRuleVec.h"

class LcOmNotifyRulesChanged;
class LcOpState;
class LcUWideStringBuffer;

class LcOmRuleList : public QListWidget
{
public:
    // The data search folders a rules file is read from: the user's own and
    // the one inherited from an older version.
    static constexpr unsigned kReadMask = 17;

    LcOmRuleList(LcOpState *state, LcOpRulePlugin::ERuleType type, unsigned editId, unsigned newId,
                 unsigned deleteId, unsigned applyId, QWidget *parent = nullptr);

    void SetNotifyCB(LcOmNotifyRulesChanged *callback) { m_callback = callback; }
    const LcOpRuleVec &GetRuleVec() const { return m_rules; }
    LcUPtrVector<LcOpRulePlugin> &GetTemplates() { return m_templates; }
    // The rules become copies of the given ones (or take them in), shown and
    // not yet written.
    void SetRuleVec(const LcOpRuleVec &rules);
    void MergeRuleVec(const LcOpRuleVec &rules);

    // Reads the rules file; without one that reads whole, the callback's
    // InitialiseRules.
    void InitDlg();
    // Fills the list from the rules; with save, reports the change and
    // writes the rules file. Then RefreshCmds.
    void Refresh(bool save);
    // Enables the owner's buttons: edit while the selected rule's template
    // is loaded, new always, apply while a rule is checked, delete while a
    // rule is selected.
    void RefreshCmds();
    // Carries out every enabled rule whose template is loaded, in order.
    void CmdApplyRules(LcOpState *state, int option);
    void CmdEditRule();
    void CmdNewRule();
    void CmdDeleteRule();

    // The rules file of a rule type: for reading the one found along the
    // data search path (1 when found); for writing the one in the user's
    // data folder, whose type folder is made when missing (0 when there is
    // no user data folder or the folder cannot be made).
    static int GetContentsFileName(bool forReading, LcOpRulePlugin::ERuleType type,
                                   LcUWideStringBuffer *path);
    // The folder of a rule type's file; null for an unknown type.
    static const char *GetContentsFolder(LcOpRulePlugin::ERuleType type);

protected:
    // 1 when a rules file was found and read whole; the rules are then the
    // file's. Otherwise 0 and the rules stay as they were.
    int ReadContentsFile();
    // 1 when the rules file was replaced by the rules.
    int WriteContentsFile();

    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The check boxes' states taken into the rules' enabled flags; when any
    // changed, reported, written and the commands refreshed.
    void TakeChecks();
    void ChangedAndSaved();

    LcOmNotifyRulesChanged *m_callback = nullptr;
    LcOpRulePlugin::ERuleType m_rule_type;
    LcOpRuleVec m_rules;
    unsigned m_edit_id;
    unsigned m_new_id;
    unsigned m_delete_id;
    unsigned m_apply_id;
    LcUPtrVector<LcOpRulePlugin> m_templates;
    LcOpState *m_state;
    int m_filling = 0;
};
