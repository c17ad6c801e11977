#pragma once
// LcOmWin32Cursor: the mouse cursors of a viewer window, one per cursor the
// kernel and its navigation ask for (LcOpInputEnum::Cursor).
//
// LoadCursors fills the table from a resource module's cursor images (PNG
// files, their hot spot in the text keys "HotSpotX" and "HotSpotY", the
// image's centre without them); a cursor the module lacks becomes the system
// arrow, and the arrow entry is always the system arrow. Entry 0 (no
// cursor) stays empty. Loaded cursors are kept for the life of the table;
// the table is a value and copies share nothing but Qt's cursor data.
// Needs the application object (cursors are pixmaps).

#include <QCursor>

#include "tool/LcOpInputEnum.h"

class LcOmResourceModule;

class LcOmWin32Cursor
{
public:
    static constexpr int kNumCursors = 21;
    // The module resource of each cursor; 0 for the two without one.
    static constexpr unsigned kCursorResource[kNumCursors] = {
        0,   181, 187,   182,   184,   185,   186,   183,   193,   192,  0,
        194, 195, 13137, 13138, 13140, 13139, 13134, 13133, 13127, 13073};

    LcOmWin32Cursor() = default;

    // Clears every entry and loads them from module (null: every entry the
    // system arrow but entry 0).
    void LoadCursors(const LcOmResourceModule *module);
    // Nothing: the loaded cursors are never destroyed.
    void UnloadCursors() {}

    // The cursor of an entry; null for entry 0, before LoadCursors, and for
    // a number outside the table.
    const QCursor *GetCursor(LcOpInputEnum::Cursor cursor) const;

    // The cursor of one module resource; the system arrow when the module
    // has no readable image for it.
    static QCursor LoadCursor(const LcOmResourceModule *module, unsigned resource);

private:
    QCursor m_cursors[kNumCursors];
    bool m_loaded[kNumCursors] = {};
};
