#pragma once
// LcArchiveIcons: the 16 x 16 bitmaps of the archive manager's tool bar,
// drawn in code (a page, a folder, a cross, a disk, a copy, a list, a
// tree, an arrow up and a globe), so that the bar needs no image files.
#include <QIcon>

class LcArchiveIcons
{
public:
    // The bitmap of a command id 1525-1533; an empty icon for any other.
    static QIcon Icon(unsigned id);
};
