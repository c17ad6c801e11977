// ZuglTypeEntry: one class of the drawing layer's type table: its type
// number, registered name, parent, archive class entries and how many
// components registered it.
#pragma once

struct ZuglTypeEntry
{
    int m_type = 0;
    // The registered name: a static string, not copied.
    const char *m_name = nullptr;
    ZuglTypeEntry *m_parent = nullptr;
    // Archive class entry of the current layout: 0 abstract, -1 no
    // registration callback, negative when the registry refused the class.
    int m_persistent_entry = 0;
    // Archive class entry of the old (TK3) layout, 0 when there is none.
    int m_tk3_entry = 0;
    int m_count = 0;
};
