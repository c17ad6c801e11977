#pragma once
// ZurenderRulesPage: the rules page of the module's sheet. It hosts the
// options layer's rule list for the module's rule type, fed with one rule
// of each of the module's rule plug-ins, with the new, edit, delete and
// apply buttons and three check boxes whose states become the apply
// options. The page is enabled only while the review has a model.
#include "dialog/LcOmResizablePropertyPage.h"
#include "rules/LcOmNotifyRulesChanged.h"
#include "watcher/LcOpStateWatcher.h"

#include <vector>

class QCheckBox;
class QPushButton;
class LcOmRuleList;
class LcOpRulePlugin;
class LcOpRuleVec;
class ZurenderPropertySheet;

class ZurenderRulesPage : public LcOmResizablePropertyPage,
                          public LcOpStateWatcher,
                          public LcOmNotifyRulesChanged
{
public:
    static constexpr int kTemplate = 913;
    static constexpr unsigned kList = 15146, kNew = 23069, kEdit = 23070, kDelete = 23068, kApply = 23040,
                              kKeepBox = 15150, kOverwriteBox = 15151, kFirstBox = 15152;
    // The watcher's events: the model came or went.
    static constexpr unsigned kWatchMask = 0x10000;
    // The help topic of the rule editor.
    static constexpr int kHelpTopic = 975;

    ZurenderRulesPage(LcOpState *state, QWidget *parent = nullptr);
    ~ZurenderRulesPage() override;
    ZurenderRulesPage(const ZurenderRulesPage &) = delete;
    ZurenderRulesPage &operator=(const ZurenderRulesPage &) = delete;

    void SetSheet(ZurenderPropertySheet *sheet) { m_sheet = sheet; }
    int OnInitDialog();

    LcOmRuleList *List() const { return m_list; }
    QCheckBox *Box(unsigned id) const;
    QPushButton *Button(unsigned id) const;

    // The apply options of the three boxes: 1 with 15152 checked, 2 with
    // 15150 not checked, 4 with 15151 checked.
    int ApplyOptions() const;
    void OnNewRule();
    void OnEditRule();
    void OnDeleteRule();
    void OnApply();

    // One rule of each plug-in of the module's rule type whose rule text
    // can be had (the others give none), named by its formatted sentence.
    static void CollectRules(LcOpState *state, const std::vector<LcOpRulePlugin *> &plugins,
                             LcOpRuleVec *rules);
    // The module's rule plug-ins of the plug-in database.
    static std::vector<LcOpRulePlugin *> ModulePlugins();

    void RulesChanged() override;
    void InitialiseRules(LcOpState *state) override;
    void Notify(unsigned parts, Access access) override;

private:
    void RunEditor(void (LcOmRuleList::*command)());
    LcOpState *m_state;
    LcOmRuleList *m_list = nullptr;
    QCheckBox *m_first = nullptr;
    QCheckBox *m_keep = nullptr;
    QCheckBox *m_overwrite = nullptr;
    ZurenderPropertySheet *m_sheet = nullptr;
    int m_rebuilding = 0;
};
