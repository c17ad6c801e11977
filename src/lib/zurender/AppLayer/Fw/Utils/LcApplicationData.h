#pragma once
// LcApplicationData: what the framework remembers of how the user left its
// windows: the main window's placement and, per container data key, the
// split history and placement (up to 99 containers), plus one global
// value. The base keeps all of it in memory only: its storage operations
// store nothing and answer 2. A subclass the application installs names a
// persistent store behind the same calls, keys and order.
#include "Utils/LcAppDataContainerDataChunk.h"
#include "Utils/LcWindowPlacement.h"

#include "lisystem.h"

#include <cstddef>

class LcContainerHistory;

class LcApplicationData
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    static constexpr int kMaxContainers = 99;
    static constexpr unsigned kNoRoom = 18;
    static constexpr unsigned kNotStored = 2;

    LcApplicationData();
    virtual ~LcApplicationData();
    LcApplicationData(const LcApplicationData &) = delete;
    LcApplicationData &operator=(const LcApplicationData &) = delete;

    virtual const char *GetAppKeyName() { return nullptr; }
    virtual const char *GetGlobalKeyName() { return nullptr; }
    virtual unsigned DeleteData(char *key, int index, char *subKey);
    virtual unsigned DeleteGlobalData(char *key, int index, char *subKey);
    virtual unsigned BeginWriteData(int global);
    virtual unsigned EndWriteData(int global);
    virtual unsigned WriteGenericData(LtData *value, char *key, int index, char *subKey, int global);
    virtual unsigned ReadGenericData(LtData *value, char *key, int index, char *subKey, int global);
    virtual unsigned WriteWindowData(LcWindowPlacement &placement, char *key, int index, char *subKey);
    virtual unsigned ReadWindowData(LcWindowPlacement &placement, char *key, int index, char *subKey);
    virtual unsigned WriteContainerHistory(LcContainerHistory *history, char *key, int index, char *subKey);
    virtual LcContainerHistory *ReadContainerHistory(char *key, int index, char *subKey);

    // The names of the ten placement values (0 to 9); null above.
    const char *GetSubKeyString(int i) const;
    const char *GetDataKeyString(int i) const;
    const char *GetGlobalDataKeyString() const { return m_globalKey; }
    int IsGlobalDataValid(int i) const;
    unsigned SetGlobalDataValid(int i, int valid);
    unsigned DeleteGlobalDataKey(int i);
    int IsDataValid(int i) const;
    unsigned SetDataValid(int i, int valid);
    unsigned DeleteDataKey(int i);
    LtData &GlobalData() { return m_globalData; }

    unsigned GetMainWindowPlacement(LcWindowPlacement &placement);
    unsigned SetMainWindowPlacement(LcWindowPlacement &placement);
    unsigned AddContainerWindowPlacement(LcWindowPlacement &placement, unsigned key);
    unsigned GetContainerWindowPlacement(LcWindowPlacement &placement, unsigned key);
    // The handler owns the history from then on; 18 for none or no room.
    unsigned AddContainerHistory(LcContainerHistory *history, unsigned key);
    // Still owned by the handler; null when there is none.
    LcContainerHistory *GetContainerHistory(unsigned key);
    int ContainerCount() const { return m_count; }

    unsigned WriteValidData();
    unsigned WriteValidGlobalData();

private:
    LcAppDataContainerDataChunk *Find(unsigned key);
    LcAppDataContainerDataChunk *Append(unsigned key);

    int m_globalValid = 0;
    char *m_globalKey = nullptr;
    LtData m_globalData{};
    int m_dataValid[4] = {};
    char *m_dataKeys[4] = {};
    char *m_subKeys[10] = {};
    LcAppDataContainerDataChunk m_records[kMaxContainers + 1];
    int m_count = 0;
    LcWindowPlacement m_main;
};
