#pragma once
// LfCreateWidgetBasic: builds, for widget, the window of another registered
// widget type (an editor widget that shows itself as a property sheet, say).
class LcWidget;

// The creator's status; 0x40000100 when type id has no creator (notice
// 8018); 0x40000082 without a widget (8021, 2) or a parent (8021, 3), or
// when the widget is of type id itself (8021, 1).
unsigned LfCreateWidgetBasic(unsigned short id, LcWidget *widget, void *parent, const char *title,
                             unsigned long long style, unsigned number);
