#pragma once
// LcApplicationFriend: the operations the application trusts with its
// lists of live windows. Destroying a handle's window goes through here:
// the handle is reset (and deleted when its style asks for that), its
// record leaves the list, and a destruction started inside another of the
// same kind does nothing, so no handle is destroyed twice. A widget going
// while the application walks its widgets is only marked, for the walk to
// skip and remove.
//
// It also shows the online-help pop-up: a frameless 200 by 200 dialog at
// the point asked, holding the help text and an OK button.
#include <cstddef>

class LcApplication;
class QPoint;
class QWidget;

class LcApplicationFriend
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    static constexpr int kHelpSize = 200;

    // 0 (also when the window has no record or a destruction of the kind
    // runs), 0x40000082 before the framework starts, 0x40000002 for a null
    // window (notice 8021 for dialogs and frames).
    static unsigned DestroyDialog(LcApplication *application, QWidget *window);
    static unsigned DestroyFrame(LcApplication *application, QWidget *window);
    static unsigned DestroyWidget(LcApplication *application, QWidget *window);
    // Runs the help pop-up for text (the help text of id when null) with
    // its corner at point, until it is closed: 0.
    static unsigned ApplicationHelp(LcApplication *application, const QPoint *point, unsigned id,
                                    const char *text);

private:
    template <class Handle, class List>
    static unsigned DestroyTopLevel(LcApplication *application, List *list, QWidget *window, bool &busyFlag,
                                    unsigned long long autoDeleteBit, const char *who);

    LcApplicationFriend() = default;
    ~LcApplicationFriend() = default;
};
