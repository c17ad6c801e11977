#pragma once
// LcOmRuleListBox: the list of rule templates in the rule edit dialog, one
// row per template's display name, in the order of the rule list's
// templates.

#include <QListWidget>

class LcOmRuleListBox : public QListWidget
{
public:
    using QListWidget::QListWidget;
};
