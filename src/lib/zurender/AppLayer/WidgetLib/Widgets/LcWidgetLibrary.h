#pragma once
// LcWidgetLibrary (widget type 64): the library browser, a container that
// shows the session's archives through an entity explorer.
#include "lisystem.h"

#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetEntityExplorer;

class LcWidgetLibrary : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 64;

    LcWidgetLibrary() { SetType(kType); }
    ~LcWidgetLibrary() override = default;

    unsigned SetLibraryMask(_LtEntityMask *mask) { return LfWidgetCode(*this, 0x400000, mask); }
    // The window's entity explorer (its value 1000), or null when it does
    // not answer.
    LcWidgetEntityExplorer *GetWidgetEntityExplorer() const
    {
        LtData value{};
        if (!HasWindow() || GetValue(1000, &value) != 0)
            return nullptr;
        return static_cast<LcWidgetEntityExplorer *>(value.value.ptr);
    }
};
