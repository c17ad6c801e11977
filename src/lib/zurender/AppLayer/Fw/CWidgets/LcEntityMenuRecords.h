#pragma once
// LcEntityMenuRecords: a widget's own commands in the right-click menu of
// the entity tree and list. Each record's item goes at the end of the popup
// with the menu id 11500 + its index (its sub-menu's ids moved up by
// 11500), enabled by what its enable function answers. A chosen id reaches
// the select function of the record that holds it, with the record's own
// id. While the records are up they answer the framework's menu prompts
// with their item texts; at the end each record's clean-up runs and its
// entry leaves the popup.
#include "Utils/LfAppHelpers.h"
#include "Widgets/LtRClickMenu.h"

#include <vector>

class QMenu;
struct _LtEntityRef;

class LcEntityMenuRecords
{
public:
    static constexpr unsigned kFirstId = 11500;
    using Func = unsigned (*)(_rclickmenu **records, void *control);

    // Inserts count records into popup; notice is raised for a record
    // whose item cannot go in (it is still enabled, dispatched and cleaned
    // up). The records' menu ids start at firstId (the preview's menu
    // starts them at 10000).
    LcEntityMenuRecords(QMenu *popup, _rclickmenu *records, unsigned count, _LtEntityRef *targets,
                        void *control, unsigned notice, unsigned firstId = kFirstId);
    ~LcEntityMenuRecords();
    LcEntityMenuRecords(const LcEntityMenuRecords &) = delete;
    LcEntityMenuRecords &operator=(const LcEntityMenuRecords &) = delete;

    unsigned Count() const { return static_cast<unsigned>(m_ids.size()); }
    // Calls the select function of the record the menu id belongs to;
    // false when no record holds it. With targetsForSubMenus the targets
    // go only with a choice inside a record's sub-menu (the preview's
    // menu), else with every choice.
    bool Dispatch(unsigned command, bool targetsForSubMenus = false);
    // The menu prompt of a record's id: its item text, 0; else 0x40000002.
    unsigned StatusMessage(unsigned id, char *buffer, int size) const;
    // Whether the menu or any of its sub-menus holds the id.
    static bool MenuItemContainsID(const QMenu *menu, unsigned id);

private:
    static void ShiftIds(QMenu *menu, int by);
    static int Prompt(int id, char *buffer, int size);

    QMenu *m_popup;
    unsigned m_firstId;
    _rclickmenu *m_records;
    _LtEntityRef *m_targets;
    void *m_control;
    std::vector<unsigned> m_ids; // each record's own id
    LtStatusMessageHook m_previousHook = nullptr;
};
