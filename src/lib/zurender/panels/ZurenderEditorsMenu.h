#pragma once
// ZurenderEditorsMenu: the dock bar's Editors menu. It lists every widget
// type the editor library registered, by its display name, in the order
// of registration; choosing one opens that editor in a framework dialog of
// its own, showing the entity it is given (the bar's session view, or the
// entity selected in a page).
#include <memory>
#include <string>
#include <vector>

struct OpenEditor;
class QMenu;
class QWidget;
struct _LtEntity;

class ZurenderEditorsMenu
{
public:
    struct Entry
    {
        unsigned short type;
        std::string name;
    };

    ZurenderEditorsMenu();
    ~ZurenderEditorsMenu();
    ZurenderEditorsMenu(const ZurenderEditorsMenu &) = delete;
    ZurenderEditorsMenu &operator=(const ZurenderEditorsMenu &) = delete;

    // The registered widget types with their display names.
    static std::vector<Entry> Entries();
    // A menu (owned by parent) with one action per entry; choosing one
    // calls Open with the entity target() answers then.
    QMenu *BuildMenu(QWidget *parent, _LtEntity *(*target)(void *), void *data);
    // Opens the type's editor in a modeless framework dialog showing
    // entity: 0, or the framework's error bits (nothing is left open).
    unsigned Open(unsigned short type, const char *title, _LtEntity *entity);
    int GetOpenCount() const { return int(m_open.size()); }

private:
    std::vector<std::unique_ptr<OpenEditor>> m_open;
};
