/*
 * Keeps window placements, container split histories and one global value in memory, and passes
 * them to storage calls under string keys. The storage calls as written here keep nothing: reads
 * and writes answer kNotStored or null. Getters answer from memory first, and on a miss they read
 * from storage and remember a successful result. WriteValidData and WriteValidGlobalData send what
 * is marked valid, between BeginWriteData and EndWriteData. Container records are found by their
 * numeric key in a table of limited size, and a record owns the history added to it.
 */
#include "Utils/LcApplicationData.h"

#include "Api/LcContainerHistory.h"
#include "Utils/LfStrings.h"

#include "limemman.h"

#include <new>

namespace
{
constexpr const char *kGlobalKey = "Gamma";
constexpr const char *kDataKeys[4] = {"Main Window", "Containers", "Container Split",
                                      "Container Window Placement"};
constexpr const char *kSubKeys[10] = {"x",    "y",    "width", "height", "flags",
                                      "minx", "miny", "maxx",  "maxy",   "showcmd"};
} // namespace

void *LcApplicationData::operator new(std::size_t size)
{
    // Blocks come from the kit's allocator, so they must go back through LiDeallocate, as the
    // matching delete does. Its null becomes bad_alloc, since a plain operator new may not return
    // null.
    void *block = LiAllocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void LcApplicationData::operator delete(void *block)
{
    LiDeallocate(block);
}

void *LcApplicationData::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcApplicationData::operator delete[](void *block)
{
    LiDeallocate(block);
}

LcApplicationData::LcApplicationData()
{
    // Each instance holds its own copies of the key strings, which the destructor gives back with
    // LiDeallocate.
    m_globalKey = LfNewString(kGlobalKey);
    for (int i = 0; i < 4; ++i)
        m_dataKeys[i] = LfNewString(kDataKeys[i]);
    for (int i = 0; i < 10; ++i)
        m_subKeys[i] = LfNewString(kSubKeys[i]);
}

LcApplicationData::~LcApplicationData()
{
    LiDeallocate(m_globalKey);
    for (char *key : m_dataKeys)
        LiDeallocate(key);
    for (char *key : m_subKeys)
        LiDeallocate(key);
}

unsigned LcApplicationData::DeleteData(char *, int, char *)
{
    return kNotStored;
}

unsigned LcApplicationData::DeleteGlobalData(char *, int, char *)
{
    return kNotStored;
}

unsigned LcApplicationData::BeginWriteData(int)
{
    // Answers 0 rather than kNotStored: a status with bit 2 would make the two write passes stop
    // before their first write.
    return 0;
}

unsigned LcApplicationData::EndWriteData(int)
{
    return 0;
}

unsigned LcApplicationData::WriteGenericData(LtData *, char *, int, char *, int)
{
    return kNotStored;
}

unsigned LcApplicationData::ReadGenericData(LtData *, char *, int, char *, int)
{
    return kNotStored;
}

unsigned LcApplicationData::WriteWindowData(LcWindowPlacement &, char *, int, char *)
{
    return kNotStored;
}

unsigned LcApplicationData::ReadWindowData(LcWindowPlacement &, char *, int, char *)
{
    return kNotStored;
}

unsigned LcApplicationData::WriteContainerHistory(LcContainerHistory *, char *, int, char *)
{
    return kNotStored;
}

LcContainerHistory *LcApplicationData::ReadContainerHistory(char *, int, char *)
{
    return nullptr;
}

const char *LcApplicationData::GetSubKeyString(int i) const
{
    // An index outside 0 to 9 gives null, so callers must be ready for it.
    return i >= 0 && i < 10 ? m_subKeys[i] : nullptr;
}

const char *LcApplicationData::GetDataKeyString(int i) const
{
    return i >= 0 && i < 4 ? m_dataKeys[i] : nullptr;
}

int LcApplicationData::IsGlobalDataValid(int i) const
{
    // There is a single global entry, so any index but 0 reads as not valid.
    return i == 0 ? m_globalValid : 0;
}

unsigned LcApplicationData::SetGlobalDataValid(int i, int valid)
{
    if (i != 0)
        return kNotStored;
    m_globalValid = valid;
    return 0;
}

unsigned LcApplicationData::DeleteGlobalDataKey(int i)
{
    if (i != 0)
        return kNotStored;
    // The status of the delete is dropped: 0 from this method says that the index was in range,
    // not that stored data went away.
    DeleteGlobalData(m_globalKey, -1, nullptr);
    return 0;
}

int LcApplicationData::IsDataValid(int i) const
{
    return i >= 0 && i < 4 ? m_dataValid[i] : 0;
}

unsigned LcApplicationData::SetDataValid(int i, int valid)
{
    if (i < 0 || i >= 4)
        return kNotStored;
    // Entry 0 also decides whether GetMainWindowPlacement answers from m_main, so marking it valid
    // without a placement set hands out whatever m_main holds.
    m_dataValid[i] = valid;
    return 0;
}

unsigned LcApplicationData::DeleteDataKey(int i)
{
    if (i < 0 || i >= 4)
        return kNotStored;
    // Concerns the stored data only; the value in memory and its valid mark are not touched here.
    DeleteData(m_dataKeys[i], -1, nullptr);
    return 0;
}

unsigned LcApplicationData::GetMainWindowPlacement(LcWindowPlacement &placement)
{
    if (m_dataValid[0]) {
        placement = m_main;
        return 0;
    }
    // Reading into a copy leaves the caller's placement as it was on failure, and lets the read
    // start from the caller's values.
    LcWindowPlacement read = placement;
    const unsigned answer = ReadWindowData(read, nullptr, -1, m_dataKeys[0]);
    if (answer == 0) {
        placement = read;
        // This also marks the placement valid, so the next call answers from memory.
        SetMainWindowPlacement(read);
    }
    return answer;
}

unsigned LcApplicationData::SetMainWindowPlacement(LcWindowPlacement &placement)
{
    m_main = placement;
    m_dataValid[0] = 1;
    return 0;
}

LcAppDataContainerDataChunk *LcApplicationData::Find(unsigned key)
{
    // The first match wins, so a key must have at most one record.
    for (int i = 0; i < m_count; ++i)
        if (m_records[i].m_key == key)
            return &m_records[i];
    return nullptr;
}

LcAppDataContainerDataChunk *LcApplicationData::Append(unsigned key)
{
    // Callers try Find first, as a second record for the same key would stay hidden behind the
    // first. A full table gives null, which the Add methods turn into kNoRoom.
    if (m_count >= kMaxContainers)
        return nullptr;
    LcAppDataContainerDataChunk *record = &m_records[m_count++];
    record->m_key = key;
    return record;
}

unsigned LcApplicationData::AddContainerWindowPlacement(LcWindowPlacement &placement, unsigned key)
{
    LcAppDataContainerDataChunk *record = Find(key);
    if (!record)
        record = Append(key);
    if (!record)
        return kNoRoom;
    record->m_placement = placement;
    record->SetWinPlacementValid();
    return 0;
}

unsigned LcApplicationData::GetContainerWindowPlacement(LcWindowPlacement &placement, unsigned key)
{
    // A record may exist for its history alone, so finding one is not enough: the placement must
    // be marked valid too.
    if (LcAppDataContainerDataChunk *record = Find(key); record && record->IsWinPlacementValid()) {
        placement = record->m_placement;
        return 0;
    }
    // A failed read leaves the caller's placement as it was.
    LcWindowPlacement read = placement;
    const unsigned answer = ReadWindowData(read, m_dataKeys[1], static_cast<int>(key), m_dataKeys[3]);
    if (answer == 0) {
        placement = read;
        // The result is not needed: with a full table the caller still gets the placement, and the
        // next call simply reads it again.
        AddContainerWindowPlacement(read, key);
    }
    return answer;
}

unsigned LcApplicationData::AddContainerHistory(LcContainerHistory *history, unsigned key)
{
    // The record takes ownership only when the answer is 0. After kNoRoom the history still
    // belongs to the caller.
    if (!history)
        return kNoRoom;
    LcAppDataContainerDataChunk *record = Find(key);
    if (!record)
        record = Append(key);
    if (!record)
        return kNoRoom;
    // Adding the same history again must not delete it, or the record would keep a pointer to
    // freed memory.
    if (record->m_history != history)
        record->DeleteHistory();
    record->m_history = history;
    record->SetHistoryValid();
    return 0;
}

LcContainerHistory *LcApplicationData::GetContainerHistory(unsigned key)
{
    // The pointer is tested besides the flag, because DeleteHistory clears the pointer and leaves
    // the flag set.
    if (LcAppDataContainerDataChunk *record = Find(key);
        record && record->IsHistoryValid() && record->m_history)
        return record->m_history;
    LcContainerHistory *read = ReadContainerHistory(m_dataKeys[1], static_cast<int>(key), m_dataKeys[2]);
    if (!read)
        return nullptr;
    if (AddContainerHistory(read, key) != 0) {
        // Unlike a placement, a history that found no record has no owner, so it is deleted and
        // the caller gets null.
        delete read;
        return nullptr;
    }
    // The record owns this history; the caller only borrows it, and it goes away when another
    // history is added under the key.
    return read;
}

unsigned LcApplicationData::WriteValidData()
{
    // Bit 2 means the pass could not begin: nothing is written and EndWriteData is not called.
    if (const unsigned begun = BeginWriteData(0); begun & 2)
        return begun;
    unsigned answer = 0;
    if (m_dataValid[0])
        answer = WriteWindowData(m_main, nullptr, -1, m_dataKeys[0]);
    for (int i = 0; i < m_count; ++i) {
        LcAppDataContainerDataChunk &record = m_records[i];
        if (record.IsHistoryValid())
            WriteContainerHistory(record.m_history, m_dataKeys[1], static_cast<int>(record.m_key),
                                  m_dataKeys[2]);
        // History and placement are judged separately, so a record may write either, both or
        // neither.
        if (record.IsWinPlacementValid())
            WriteWindowData(record.m_placement, m_dataKeys[1], static_cast<int>(record.m_key), m_dataKeys[3]);
    }
    // EndWriteData runs before the return, and its status bits are joined to those of the main
    // window's write: 0 and 2 give 2.
    return answer | EndWriteData(0);
}

unsigned LcApplicationData::WriteValidGlobalData()
{
    if (const unsigned begun = BeginWriteData(1); begun & 2)
        return begun;
    unsigned answer = 0;
    // Without a valid global value the pass still begins and ends, with no write between. The
    // argument 1 marks the global pass, where WriteValidData gives 0.
    if (m_globalValid)
        answer = WriteGenericData(&m_globalData, nullptr, -1, m_globalKey, 1);
    return answer | EndWriteData(1);
}
