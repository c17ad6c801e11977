#pragma once
// LcAppDataContainerDataChunk: the application data's record of one
// container window: its data key, which of its split history and
// placement are valid, the history (owned while valid) and the placement.
#include "Utils/LcWindowPlacement.h"

class LcContainerHistory;

class LcAppDataContainerDataChunk
{
public:
    static constexpr unsigned kHistoryValid = 0x1, kPlacementValid = 0x2;

    LcAppDataContainerDataChunk() = default;
    ~LcAppDataContainerDataChunk();
    LcAppDataContainerDataChunk(const LcAppDataContainerDataChunk &) = delete;
    LcAppDataContainerDataChunk &operator=(const LcAppDataContainerDataChunk &) = delete;

    int IsHistoryValid() const { return (m_flags & kHistoryValid) != 0; }
    void SetHistoryValid() { m_flags |= kHistoryValid; }
    int IsWinPlacementValid() const { return (m_flags & kPlacementValid) != 0; }
    void SetWinPlacementValid() { m_flags |= kPlacementValid; }
    // Deletes an owned history and forgets it; the flag stays.
    void DeleteHistory();

    unsigned m_key = 0;
    unsigned m_flags = 0;
    LcContainerHistory *m_history = nullptr;
    LcWindowPlacement m_placement;
};
