// The rename of several entities: every occurrence of the find text
// replaced once, names that do not hold it left alone, the dialog open
// after Replace; the fuzz target's seeds and their damaged forms.
#include "../../fuzz/EntityRenameFuzz.h"
#include "Dialogs/LcMultipleEntityRenameDlg.h"
#include "Api/LcWidget.h"
#include "FwTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Drives the multiple rename on three levels: through the dialog on a chain of real entities,
// through ReplaceAll on plain strings, and through the fuzz entry point on stored inputs.
// ChangeListener is put behind a widget handle registered with the application and keeps the
// change notices in the order they arrive. The handle has to be taken out of the application
// before the test's locals go.
class ChangeListener : public RecordingWnd
{
public:
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override
    {
        changed.push_back({entity, flags});
        return 0;
    }
    std::vector<std::pair<_LtEntity *, unsigned>> changed;
};
} // namespace

TEST_F(FwTest, ReplacingRedByBlueRenamesTheTwoNamesThatHoldIt)
{
    const char *names[] = {"Red", "Dark Red", "Green"};
    _LtEntity *entities[3];
    _LtEntityRef chain[3];
    for (int i = 0; i < 3; ++i) {
        entities[i] = LiEntityCreateDirectory(names[i], nullptr);
        ASSERT_NE(entities[i], nullptr);
        // Each link points at the next array element, which may still be unfilled; the chain is
        // complete once the loop ends, and the third link closes it with null.
        chain[i] = {entities[i], i < 2 ? &chain[i + 1] : nullptr};
    }
    ChangeListener listener;
    LcWidget handle(11);
    handle.SetWindow(&listener);
    ASSERT_EQ(LfApp()->AddWidget(&handle), 0u);
    {
        LcMultipleEntityRenameDlg dialog(chain, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Rename Entities");
        dialog.show();
        dialog.FindEdit()->setText("Red");
        dialog.ReplaceEdit()->setText("Blue");
        dialog.ReplaceButton()->click();
        EXPECT_EQ(dialog.Changed(), 2);
        // Replace and Enter keep the dialog open; Close ends it.
        EXPECT_TRUE(dialog.isVisible());
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.CloseButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Read after the dialog is gone, so the new names are those of the entities and not of the
    // dialog's state.
    EXPECT_EQ(FwFuzzEntityName(entities[0]), "Blue");
    EXPECT_EQ(FwFuzzEntityName(entities[1]), "Dark Blue");
    EXPECT_EQ(FwFuzzEntityName(entities[2]), "Green");
    // The application heard of each name change.
    using Change = std::pair<_LtEntity *, unsigned>;
    // Comparing the whole list checks three things at once: the notices follow the chain's order,
    // each renamed entity gives one notice, and "Green" gives none.
    EXPECT_EQ(listener.changed, (std::vector<Change>{{entities[0], 2u}, {entities[1], 2u}}));
    LfApp()->DestroyWidget(&handle);
    for (_LtEntity *e : entities)
        LiEntityDestroy(e);
}

TEST(LcMultipleEntityRename, EveryOccurrenceIsReplacedOnceLeftToRight)
{
    struct Case
    {
        const char *name, *find, *replacement, *expected;
        bool changed;
    };
    // Replaced text is not searched again, or "a" to "aa" would never end. In "aaa" with "aa" to
    // "b", the match at 0 gives "b", the search goes on at 2, and the single "a" left makes "ba".
    // An empty find text changes nothing.
    const Case cases[] = {
        {"Red", "Red", "Blue", "Blue", true},
        {"a", "a", "aa", "aa", true},
        {"aaa", "a", "aa", "aaaaaa", true},
        {"aaa", "aa", "b", "ba", true},
        {"abab", "ab", "", "", true},
        {"abc", "", "x", "abc", false},
        {"Green", "Red", "Blue", "Green", false},
        {"caf\xc3\xa9", "\xc3\xa9", "e", "cafe", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name + std::string(" / ") + c.find);
        std::string name = c.name;
        EXPECT_EQ(LcMultipleEntityRenameDlg::ReplaceAll(name, c.find, c.replacement), c.changed);
        EXPECT_EQ(name, c.expected);
        // The fuzz target's own replacement has to meet the same table, so that both agree on what
        // is right.
        EXPECT_EQ(FwFuzzReplaceByScan(c.name, c.find, c.replacement), c.expected);
    }
}

TEST_F(FwTest, EntityRenameFuzzSeedsAndTheirDamagedFormsPass)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(FW_FUZZ_CORPUS "/FuzzEntityRename")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        // The cut runs up to and including the full size, so a seed of n bytes gives n + 1 runs,
        // from empty input to the whole seed.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(FwFuzzEntityRename(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        // The damage adds up: bytes are not restored, so after step i all of bytes 0 to i are
        // changed.
        for (std::size_t i = 0; i < damaged.size(); ++i) {
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x5B);
            EXPECT_EQ(FwFuzzEntityRename(damaged.data(), damaged.size()), 0) << entry.path() << " byte " << i;
        }
    }
    // Without this count an empty corpus folder would pass, since the loop would check nothing.
    EXPECT_EQ(seeds, 5);
}
