#pragma once
// The editor widget library's entry points: the registration of its widget
// types and of its menu function with the framework's application object,
// and the menu function, which builds the library's pop-up menus 12, 13,
// 14, 16 and 17 (the argument controls show menus 14 and 17).
#include <memory>

// The create routine of a widget type, as the framework calls it: the
// option object, the parent window, the window name, the two halves of the
// 64-bit widget style and the control id; 0 or a status with bit 1 set.
using LtWidgetCreateFunc = long (*)(class LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                    unsigned styleHigh, unsigned id);

// One row of the library's widget type table: the type number, the
// notify-resource string of its display name, and its create routine (null
// while the window of the type is not part of the library yet: the type is
// then not registered, and creating it answers the framework's 0x40000100).
struct LtWidgetLibType
{
    unsigned short type;
    int nameString;
    LtWidgetCreateFunc create;
};

// The rows in registration order, and their count.
const LtWidgetLibType *LfWidgetLibTypes(unsigned *count);

// Registers the menu function, then every type with a create routine:
// 0x40000082 without an application object, the menu function's failure,
// else the status of the last type registered (0 when none is).
unsigned LfWidgetLibRegister();

// A new menu (a QMenu holding one pop-up, owned by the caller) for menus
// 12, 13, 14, 16 and 17; null for any other number.
void *LfWidgetLibCreateMenu(int menu);

// A new handle for a widget of the type: the type's own option class when
// its create routine keeps its parts in it (the material, lighting, light,
// scene, scenery entity and texture-space sheets and switching editors),
// else a plain widget of the type. Null when memory runs out.
std::unique_ptr<class LcWidget> LfNewWidgetLibHandle(unsigned short type);
