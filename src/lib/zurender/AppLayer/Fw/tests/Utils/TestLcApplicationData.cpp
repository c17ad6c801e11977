// The application data handler: records per container key (99 at most),
// the main placement, the reads that fill the cache, and the writes in
// their order, through a recording subclass standing for the host's store.
#include "FwTestSupport.h"

#include "Api/LcContainerHistory.h"
#include "Utils/LcApplicationData.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Notes every storage call as "name key index sub-key"; reads answer from
// what the test put in.
class RecordingStore : public LcApplicationData
{
public:
    unsigned BeginWriteData(int global) override
    {
        calls.push_back("begin " + std::to_string(global));
        // A test sets this to a nonzero code to play a store that refuses to start.
        return beginAnswer;
    }
    unsigned EndWriteData(int global) override
    {
        calls.push_back("end " + std::to_string(global));
        return 0;
    }
    unsigned WriteWindowData(LcWindowPlacement &placement, char *key, int index, char *subKey) override
    {
        // Only the left edge is noted, which is enough to tell placements apart when each test
        // value has its own.
        calls.push_back("window " + Address(key, index, subKey) + " " + std::to_string(placement.left));
        return 0;
    }
    unsigned ReadWindowData(LcWindowPlacement &placement, char *key, int index, char *subKey) override
    {
        calls.push_back("read window " + Address(key, index, subKey));
        // With nothing stored the placement is left untouched, which callers count on after a
        // failed read.
        if (!stored)
            return 2;
        placement = *stored;
        return 0;
    }
    unsigned WriteContainerHistory(LcContainerHistory *history, char *key, int index, char *subKey) override
    {
        // to_string prints six decimals, so a split of 0.5 is noted as "0.500000".
        calls.push_back("history " + Address(key, index, subKey) + " " +
                        std::to_string(history->GetSplitVal()));
        return 0;
    }
    LcContainerHistory *ReadContainerHistory(char *key, int index, char *subKey) override
    {
        calls.push_back("read history " + Address(key, index, subKey));
        // A new object is made for each read and handed over to the handler. A split of 0 stands
        // for no stored history.
        return storedSplit > 0 ? new LcContainerHistory(storedSplit) : nullptr;
    }
    unsigned WriteGenericData(LtData *value, char *key, int index, char *subKey, int global) override
    {
        calls.push_back("generic " + Address(key, index, subKey) + " " + std::to_string(global) + " " +
                        std::to_string(value->value.d));
        return 0;
    }
    static std::string Address(const char *key, int index, const char *subKey)
    {
        // A null key or sub-key is noted as "-", so the main window, with no key and index -1,
        // reads "- -1 Main Window".
        return std::string(key ? key : "-") + " " + std::to_string(index) + " " + (subKey ? subKey : "-");
    }
    std::vector<std::string> calls;
    // Points at a placement owned by the test, which must outlive the reads.
    const LcWindowPlacement *stored = nullptr;
    double storedSplit = 0;
    unsigned beginAnswer = 0;
};

LcWindowPlacement At(int left)
{
    LcWindowPlacement p;
    // Left and right alone are set and the rest keeps its defaults: At(10) spans 10 to 110.
    p.left = left;
    p.right = left + 100;
    return p;
}
} // namespace

TEST_F(FwTest, TheApplicationKeepsADefaultDataHandlerAndTheHostsOwn)
{
    LcApplication *app = LfApp();
    LcApplicationData *own = app->GetDefApplicationDataHandler();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(app->GetApplicationDataHandler(), own);
    RecordingStore store;
    // The answer is the host's previous handler. There was none, so it is null even though the
    // default was in use.
    EXPECT_EQ(app->SetApplicationDataHandler(&store), nullptr);
    EXPECT_EQ(app->GetApplicationDataHandler(), &store);
    EXPECT_EQ(app->GetDefApplicationDataHandler(), own);
    // Hands the store back and unhooks it before it goes out of scope.
    EXPECT_EQ(app->SetApplicationDataHandler(nullptr), &store);
    // The base stores nothing.
    LcWindowPlacement placement = At(5);
    // The base handler has no store behind it, so a key not in memory answers 2.
    EXPECT_EQ(own->GetContainerWindowPlacement(placement, 42), 2u);
    EXPECT_EQ(placement, At(5)) << "a failed read leaves the placement";
    EXPECT_EQ(own->GetContainerHistory(42), nullptr);
    EXPECT_EQ(own->GetMainWindowPlacement(placement), 2u);
    EXPECT_EQ(own->GetAppKeyName(), nullptr);
}

TEST_F(FwTest, ContainerRecordsAreOnePerKeyAndNinetyNineAtMost)
{
    LcApplicationData data;
    LcWindowPlacement first = At(1), second = At(2), out;
    EXPECT_EQ(data.AddContainerWindowPlacement(first, 7), 0u);
    // The same key overwrites its record, so the count stays at 1 and the later placement is read
    // back.
    EXPECT_EQ(data.AddContainerWindowPlacement(second, 7), 0u);
    EXPECT_EQ(data.ContainerCount(), 1);
    EXPECT_EQ(data.GetContainerWindowPlacement(out, 7), 0u);
    EXPECT_EQ(out, second);
    // A history replaces the one of the same key (the old one is freed).
    EXPECT_EQ(data.AddContainerHistory(new LcContainerHistory(0.25), 7), 0u);
    EXPECT_EQ(data.AddContainerHistory(new LcContainerHistory(0.75), 7), 0u);
    ASSERT_NE(data.GetContainerHistory(7), nullptr);
    EXPECT_EQ(data.GetContainerHistory(7)->GetSplitVal(), 0.75);
    // A null history is refused with the same code as a full table, and the history of key 7
    // stays.
    EXPECT_EQ(data.AddContainerHistory(nullptr, 7), 18u);
    // Keys 100 to 197 are 98 new records, which with key 7 make 99.
    for (unsigned key = 100; key < 198; ++key)
        ASSERT_EQ(data.AddContainerWindowPlacement(first, key), 0u) << key;
    EXPECT_EQ(data.ContainerCount(), 99) << "the 99th key is stored";
    EXPECT_EQ(data.AddContainerWindowPlacement(first, 500), 18u);
    auto *history = new LcContainerHistory(0.5);
    EXPECT_EQ(data.AddContainerHistory(history, 501), 18u);
    // A refused history still belongs to the caller; an accepted one belongs to the handler.
    delete history;
    EXPECT_EQ(data.ContainerCount(), 99);
    // The refused add left nothing behind for key 500.
    EXPECT_EQ(data.GetContainerWindowPlacement(out, 500), 2u);
    // A known key still takes a new placement.
    EXPECT_EQ(data.AddContainerWindowPlacement(second, 150), 0u);
}

TEST_F(FwTest, ValidityIndexesOutsideTheirRangeAreRefused)
{
    LcApplicationData data;
    struct Case
    {
        int index;
        unsigned set;
        // The global data has index 0 only, the plain data 0 to 3. Each table tries values just
        // outside its range on both sides.
        int is;
    } global[] = {{0, 0, 1}, {1, 2, 0}, {-1, 2, 0}}, plain[] = {{0, 0, 1}, {3, 0, 1}, {4, 2, 0}, {-1, 2, 0}};
    for (const Case &c : global) {
        EXPECT_EQ(data.SetGlobalDataValid(c.index, 1), c.set) << c.index;
        EXPECT_EQ(data.IsGlobalDataValid(c.index), c.is) << c.index;
        // Deleting answers the same code as setting did, 0 inside the range and 2 outside.
        EXPECT_EQ(data.DeleteGlobalDataKey(c.index), c.set) << c.index;
    }
    EXPECT_STREQ(data.GetGlobalDataKeyString(), "Gamma");
    for (const Case &c : plain) {
        EXPECT_EQ(data.SetDataValid(c.index, 1), c.set) << c.index;
        EXPECT_EQ(data.IsDataValid(c.index), c.is) << c.index;
        EXPECT_EQ(data.DeleteDataKey(c.index), c.set) << c.index;
    }
    const char *names[] = {"x", "y", "width", "height", "flags", "minx", "miny", "maxx", "maxy", "showcmd"};
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(data.GetSubKeyString(i), names[i]);
    // One past the last name answers null.
    EXPECT_EQ(data.GetSubKeyString(10), nullptr);
    EXPECT_STREQ(data.GetDataKeyString(3), "Container Window Placement");
}

TEST_F(FwTest, WritesGoOutInOrderAndReadsFillTheCache)
{
    RecordingStore store;
    // Even with nothing to write, the start and end calls come as a pair.
    EXPECT_EQ(store.WriteValidData(), 0u);
    EXPECT_EQ(store.calls, (std::vector<std::string>{"begin 0", "end 0"})) << "nothing valid";
    store.calls.clear();
    LcWindowPlacement main = At(10), box = At(20), out;
    store.SetMainWindowPlacement(main);
    store.AddContainerWindowPlacement(box, 3);
    store.AddContainerHistory(new LcContainerHistory(0.5), 3);
    store.GlobalData().value.d = 2.2;
    // The global value is changed through a reference, so its validity is marked by hand. The main
    // and container records are written without such a call here.
    store.SetGlobalDataValid(0, 1);
    EXPECT_EQ(store.WriteValidData(), 0u);
    EXPECT_EQ(store.WriteValidGlobalData(), 0u);
    // The order is the handler's and not that of the calls above: the main window comes first, and
    // the container's history goes before its placement although it was added after it. The
    // container key 3 travels as the index.
    EXPECT_EQ(store.calls,
              (std::vector<std::string>{"begin 0", "window - -1 Main Window 10",
                                        "history Containers 3 Container Split 0.500000",
                                        "window Containers 3 Container Window Placement 20", "end 0",
                                        "begin 1", "generic - -1 Gamma 1 2.200000", "end 1"}));
    // A refused start writes nothing more.
    store.calls.clear();
    store.beginAnswer = 0x40000002;
    // The store's code is passed on unchanged, and no end call follows a start that was refused.
    EXPECT_EQ(store.WriteValidData(), 0x40000002u);
    EXPECT_EQ(store.calls, std::vector<std::string>{"begin 0"});
    // Reads for unknown keys ask the store once, then answer from memory.
    store.calls.clear();
    const LcWindowPlacement kept = At(77);
    store.stored = &kept;
    store.storedSplit = 0.3;
    EXPECT_EQ(store.GetContainerWindowPlacement(out, 9), 0u);
    EXPECT_EQ(out, kept);
    // This second read adds no call to the list checked below.
    EXPECT_EQ(store.GetContainerWindowPlacement(out, 9), 0u);
    // Knowing key 9's placement does not answer for its history, which is read from the store
    // separately, also once.
    ASSERT_NE(store.GetContainerHistory(9), nullptr);
    EXPECT_EQ(store.GetContainerHistory(9)->GetSplitVal(), 0.3);
    EXPECT_EQ(store.calls, (std::vector<std::string>{"read window Containers 9 Container Window Placement",
                                                     "read history Containers 9 Container Split"}));
}

TEST(LcWindowPlacementTest, ComesFromAndGoesBackToThePlatformRecord)
{
    LtPlatformPlacement record{44, 2, 3, -4, -5, 6, 7, 10, 20, 30, 40};
    const LcWindowPlacement placement(&record);
    EXPECT_EQ(placement.left, 10);
    EXPECT_EQ(placement.bottom, 40);
    EXPECT_EQ(placement.flags, 2);
    EXPECT_EQ(placement.showCmd, 3);
    EXPECT_EQ(placement.minX, -4);
    EXPECT_EQ(placement.maxY, 7);
    // The length starts at a value the placement cannot have supplied, which shows whether
    // AssignToHandle touches it.
    LtPlatformPlacement back{99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(placement.AssignToHandle(&back), 0u);
    EXPECT_EQ(back.length, 99u) << "the length is not written";
    // Evens out the one field that is meant to differ, so the comparison covers all the others at
    // once.
    record.length = 99;
    EXPECT_EQ(std::memcmp(&back, &record, sizeof back), 0);
    EXPECT_EQ(placement.AssignToHandle(nullptr), 0x40000002u);
    // A null record gives a default placement, while writing to a null one is refused with a code.
    EXPECT_EQ(LcWindowPlacement(nullptr), LcWindowPlacement());
}
