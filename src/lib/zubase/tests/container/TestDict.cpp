/*
 * Checks the hash dictionaries that map pointers or narrow and wide texts to void pointers, some
 * owning copies of their text keys and others borrowing the caller's. Small integers cast to
 * pointers stand for keys and values, which makes the bucket of a pointer key predictable: its
 * value modulo the bucket count. The tests use this, and texts built to share one hash, to force
 * collisions, growth and a known walking order. Entries are entered, found and removed by key, and
 * iterators from Begin walk them bucket by bucket.
 */
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ContainerTestEnv.h"
#include "container/LcUStrVoidPtrDict.h"
#include "container/LcUTempStrVoidPtrDict.h"
#include "container/LcUVoidPtrDict.h"
#include "container/LcUWideStrVoidPtrDict.h"
#include "container/LcUWideTempStrVoidPtrDict.h"
#include "string/LcUString.h"

namespace
{

// The pointers are compared and stored but not dereferenced, so an integer will do; P(0) is the
// null pointer.
void *P(std::uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

// A wide text made from ASCII.
struct W
{
    // Holds the text and its closing zero. The pointer handed out by the conversion lives as long
    // as this object, so a temporary W lasts just for the call it is passed to, which suits
    // lookups and dictionaries that copy their keys.
    std::vector<unsigned short> m_units;
    explicit W(const std::string &text)
    {
        for (unsigned char c : text)
            m_units.push_back(c);
        m_units.push_back(0);
    }
    operator const unsigned short *() const { return m_units.data(); }
};

// Keeps the low byte of each unit, which is enough for the ASCII texts used here; null gives an
// empty string.
std::string Narrow(const unsigned short *text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(static_cast<char>(*text));
    return s;
}

// The keys of a pointer dictionary in walking order.
std::vector<const void *> WalkKeys(const LcUVoidPtrDict &d)
{
    std::vector<const void *> keys;
    for (LcUVoidPtrDictIt it = d.Begin(); it.IsValid(); it.Next())
        keys.push_back(it.GetKey());
    return keys;
}

// Works for dictionaries with narrow text keys. A null key is a legal key but cannot be made into
// a std::string, so it is shown as a marker text.
template <class Dict>
std::vector<std::string> WalkTextKeys(const Dict &d)
{
    std::vector<std::string> keys;
    for (auto it = d.Begin(); it.IsValid(); it.Next())
        keys.push_back(it.GetKey() ? it.GetKey() : "(null)");
    return keys;
}

// 2^blocks distinct texts with one and the same hash: the two-character
// blocks "ab" and "b]" add the same amount (5 * 97 + 98 = 5 * 98 + 93).
std::vector<std::string> CollidingTexts(int blocks)
{
    std::vector<std::string> texts;
    // Each bit of the counter picks one block, lowest bit first: with two blocks, 1 gives "b]ab"
    // and 2 gives "abb]". Equal block lengths keep the blocks aligned, so the equal sums carry
    // through the whole text.
    for (int bits = 0; bits < (1 << blocks); ++bits) {
        std::string s;
        for (int b = 0; b < blocks; ++b)
            s += (bits >> b & 1) ? "b]" : "ab";
        texts.push_back(s);
    }
    return texts;
}

} // namespace

class LcUDictTest : public LcUContainerTest
{};

TEST_F(LcUDictTest, EnterTwiceReplacesTheValue)
{
    LcUVoidPtrDict d;
    // Enter answers 1 for a new key and 0 when the key was present and its value was replaced.
    EXPECT_EQ(1, d.Enter(P(8), P(1)));
    EXPECT_EQ(0, d.Enter(P(8), P(2)));
    EXPECT_EQ(1, d.Size());
    void *value = nullptr;
    EXPECT_EQ(1, d.Find(P(8), &value));
    EXPECT_EQ(P(2), value);

    LcUStrVoidPtrDict s;
    EXPECT_EQ(1, s.Enter("key", P(1)));
    EXPECT_EQ(0, s.Enter("key", P(2)));
    EXPECT_EQ(1, s.Size());
    EXPECT_EQ(P(2), *s.Find("key"));

    LcUWideStrVoidPtrDict w;
    EXPECT_EQ(1, w.Enter(W("key"), P(1)));
    EXPECT_EQ(0, w.Enter(W("key"), P(2)));
    EXPECT_EQ(1, w.Size());
}

TEST_F(LcUDictTest, FindAndRemoveOnPresentAndAbsentKeys)
{
    LcUTempStrVoidPtrDict d;
    d.Enter("a", P(1));
    d.Enter("b", P(2));
    // Starts as a value that is not in the dictionary, so that a write by the failed lookup would
    // show.
    void *value = P(99);
    EXPECT_EQ(0, d.Find("c", &value));
    EXPECT_EQ(P(99), value); // untouched
    EXPECT_EQ(nullptr, d.Find("c"));
    EXPECT_EQ(nullptr, d.FindAndRemove("c"));
    EXPECT_EQ(0, d.Remove("c"));
    EXPECT_EQ(2, d.Size());

    EXPECT_EQ(P(1), d.FindAndRemove("a"));
    EXPECT_EQ(1, d.Remove("b"));
    EXPECT_EQ(0, d.Remove("b"));
    EXPECT_EQ(1, d.IsEmpty());

    // A stored null value looks like absence to FindAndRemove only.
    d.Enter("n", nullptr);
    EXPECT_EQ(1, d.Find("n", &value));
    EXPECT_EQ(nullptr, value);
    // The null returned here is the stored value, as the size of 0 afterwards proves; callers that
    // store nulls need Find or Remove to tell the cases apart.
    EXPECT_EQ(nullptr, d.FindAndRemove("n"));
    EXPECT_EQ(0, d.Size());
}

TEST_F(LcUDictTest, EnterWithoutValueMakesANullSlot)
{
    LcUVoidPtrDict d;
    // Enter without a value returns a reference to the entry's value, which the caller fills in
    // afterwards.
    void *&slot = d.Enter(P(4));
    EXPECT_EQ(nullptr, slot);
    slot = P(5);
    EXPECT_EQ(P(5), *d.Find(P(4)));
    d.Enter(P(4)) = P(6); // existing: same slot
    EXPECT_EQ(1, d.Size());
    EXPECT_EQ(P(6), *d.Find(P(4)));

    LcUWideStrVoidPtrDict w;
    w.Enter(W("x")) = P(7);
    void *value = nullptr;
    EXPECT_EQ(1, w.Find(W("x"), &value));
    EXPECT_EQ(P(7), value);
}

TEST_F(LcUDictTest, BucketCountGrowsPastOneEntryPerBucket)
{
    LcUVoidPtrDict d;
    EXPECT_EQ(193u, d.GetBucketCount());
    // 193 entries in 193 buckets are still allowed; the next new key takes the table to 389.
    for (std::uintptr_t i = 1; i <= 193; ++i)
        d.Enter(P(i * 16), P(i));
    EXPECT_EQ(193u, d.GetBucketCount());
    d.Enter(P(194 * 16), P(194));
    EXPECT_EQ(389u, d.GetBucketCount());
    // Removing the entries does not shrink the table.
    d.RemoveAll();
    EXPECT_EQ(0, d.Size());
    EXPECT_EQ(389u, d.GetBucketCount());

    // The table grows before it looks for the key, so entering a present
    // key into a full table grows it too.
    LcUStrVoidPtrDict s;
    // These 193 keys fill the text table exactly, so the repeated "k0" below is what makes it grow
    // while the size stays 193.
    std::vector<std::string> keys;
    for (int i = 0; i < 193; ++i)
        keys.push_back("k" + std::to_string(i));
    for (const std::string &k : keys)
        s.Enter(k.c_str(), nullptr);
    EXPECT_EQ(193u, s.GetBucketCount());
    EXPECT_EQ(0, s.Enter("k0", P(1)));
    EXPECT_EQ(389u, s.GetBucketCount());
    EXPECT_EQ(193, s.Size());
}

TEST_F(LcUDictTest, BucketCountsFollowThePrimes)
{
    struct Case
    {
        unsigned entries;
        unsigned buckets;
    };
    // The count is the first listed prime that is not below the number of entries: 53 stays 53 and
    // 54 goes to 97. Past the last prime the answer is capped, so 4294967295 entries get
    // 4294967291 buckets.
    const Case cases[] = {{0, 53},
                          {53, 53},
                          {54, 97},
                          {100, 193},
                          {194, 389},
                          {50000, 98317},
                          {98317, 98317},
                          {98318, 196613},
                          {3221225474u, 4294967291u},
                          {4294967295u, 4294967291u}};
    for (Case c : cases)
        EXPECT_EQ(c.buckets, LcUVoidPtrDictTable::BucketCountFor(c.entries)) << c.entries;

    LcUVoidPtrDict d;
    // Key 0 is the null pointer, which a pointer dictionary takes as an ordinary key.
    for (std::uintptr_t i = 0; i < 1000; ++i)
        d.Enter(P(i), nullptr);
    EXPECT_EQ(1543u, d.GetBucketCount());
}

TEST_F(LcUDictTest, NullAndEmptyTextsAreDifferentKeys)
{
    LcUStrVoidPtrDict s;
    EXPECT_EQ(1, s.Enter(nullptr, P(1)));
    EXPECT_EQ(1, s.Enter("", P(2)));
    EXPECT_EQ(2, s.Size());
    EXPECT_EQ(P(1), *s.Find(nullptr));
    EXPECT_EQ(P(2), *s.Find(""));
    // Removing the null key must leave the entry of the empty text in place.
    EXPECT_EQ(1, s.Remove(nullptr));
    EXPECT_EQ(nullptr, s.Find(nullptr));
    EXPECT_EQ(P(2), *s.Find(""));

    LcUWideTempStrVoidPtrDict w;
    const unsigned short empty[] = {0};
    EXPECT_EQ(1, w.Enter(nullptr, P(1)));
    EXPECT_EQ(1, w.Enter(empty, P(2)));
    EXPECT_EQ(2, w.Size());
    EXPECT_EQ(P(1), *w.Find(nullptr));
}

TEST_F(LcUDictTest, TextKeysAreCaseSensitive)
{
    LcUTempStrVoidPtrDict s;
    s.Enter("Name", P(1));
    s.Enter("name", P(2));
    s.Enter("NAME", P(3));
    EXPECT_EQ(3, s.Size());
    EXPECT_EQ(P(2), *s.Find("name"));
    EXPECT_EQ(nullptr, s.Find("nAme"));

    LcUWideStrVoidPtrDict w;
    w.Enter(W("Box"), P(1));
    EXPECT_EQ(nullptr, w.Find(W("box")));
    EXPECT_EQ(1, w.Enter(W("box"), P(2)));
}

TEST_F(LcUDictTest, OwnedKeysOutliveTheCallersTexts)
{
    LcUStrVoidPtrDict owned;
    LcUTempStrVoidPtrDict borrowed;
    // A writable array, so that the text can be changed in place after both dictionaries have seen
    // its address.
    char text[] = "alpha";
    owned.Enter(text, P(1));
    borrowed.Enter(text, P(1));
    LcUStrVoidPtrDictIt ownedIt = owned.Begin();
    LcUStrVoidPtrDictIt borrowedIt = borrowed.Begin();
    EXPECT_NE(text, ownedIt.GetKey());    // a copy of its own
    EXPECT_EQ(text, borrowedIt.GetKey()); // the caller's text

    std::strcpy(text, "omega");
    EXPECT_EQ(P(1), *owned.Find("alpha"));
    EXPECT_STREQ("alpha", owned.Begin().GetKey());
    // The borrowed key changed under the dictionary: it is now stored in the
    // wrong bucket and found under neither name.
    EXPECT_STREQ("omega", borrowed.Begin().GetKey());
    // The lookup goes by the hash of "alpha", but the key text it would have to match now reads
    // "omega". A borrowed text must therefore stay alive and unchanged while it is a key.
    EXPECT_EQ(nullptr, borrowed.Find("alpha"));

    LcUWideStrVoidPtrDict wide;
    {
        // This text is gone at the closing brace, so the later lookup works only from the
        // dictionary's own copy.
        W temporary("beta");
        wide.Enter(temporary, P(2));
    }
    EXPECT_EQ(P(2), *wide.Find(W("beta")));
    EXPECT_EQ("beta", Narrow(wide.Begin().GetKey()));
}

TEST_F(LcUDictTest, OwnedKeyCopiesGoBackToTheMemoryManager)
{
    {
        // The inner scope ends the dictionaries before the last count, so that entries, key copies
        // and buckets have all been given back by then.
        LcUStrVoidPtrDict s;
        LcUWideStrVoidPtrDict w;
        for (int i = 0; i < 500; ++i) {
            std::string k = "key number " + std::to_string(i);
            s.Enter(k.c_str(), P(i));
            s.Enter(k.c_str(), P(i + 1)); // present: no second copy kept
            w.Enter(W(k), P(i));
        }
        s.Enter(nullptr, P(1));
        // The first 100 keys leave one at a time through both removal calls; the rest of s goes
        // with RemoveAll, and the rest of w with its destructor.
        for (int i = 0; i < 100; ++i) {
            std::string k = "key number " + std::to_string(i);
            EXPECT_EQ(1, s.Remove(k.c_str()));
            EXPECT_EQ(P(i), w.FindAndRemove(W(k)));
        }
        s.RemoveAll();
        EXPECT_EQ(0, s.Size());
        EXPECT_GT(AllocatedSinceSetUp(), 0); // buckets and w's entries
    }
    EXPECT_EQ(0, AllocatedSinceSetUp());
}

TEST_F(LcUDictTest, WalkVisitsEveryEntryOnce)
{
    LcUVoidPtrDict empty;
    EXPECT_FALSE(empty.Begin().IsValid());
    LcUStrVoidPtrDict emptyText;
    EXPECT_FALSE(emptyText.Begin().IsValid());

    // 193 and 194 lie on either side of the first growth, and 5000 takes several, so the walk is
    // also checked over rehashed tables.
    for (int n : {1, 2, 193, 194, 5000}) {
        LcUVoidPtrDict d;
        for (std::uintptr_t i = 1; i <= static_cast<std::uintptr_t>(n); ++i)
            d.Enter(P(i * 8), P(i));
        // The set and the counter work together: a repeated visit would raise the counter above
        // the set's size, and a skipped entry would leave both short.
        std::set<const void *> seen;
        int visits = 0;
        for (LcUVoidPtrDictIt it = d.Begin(); it.IsValid(); it.Next()) {
            seen.insert(it.GetKey());
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(it.GetKey()) / 8,
                      reinterpret_cast<std::uintptr_t>(it.GetValue()));
            ++visits;
        }
        EXPECT_EQ(n, visits);
        EXPECT_EQ(static_cast<std::size_t>(n), seen.size());
    }
}

TEST_F(LcUDictTest, WalkOrderIsBucketThenNewestFirst)
{
    // Keys 1, 194 and 387 share bucket 1 of 193; key 5 is alone in bucket 5.
    LcUVoidPtrDict d;
    // Entered first but walked last, because bucket 5 comes after bucket 1. Within bucket 1 the
    // newest entry is in front, which gives 387, 194, 1.
    d.Enter(P(5), nullptr);
    d.Enter(P(1), nullptr);
    d.Enter(P(194), nullptr);
    d.Enter(P(387), nullptr);
    EXPECT_EQ((std::vector<const void *>{P(387), P(194), P(1), P(5)}), WalkKeys(d));

    // After a rehash, keys that stay together come out in reverse order:
    // 1 and 1 + 193 * 389 share bucket 1 with 193 and with 389 buckets.
    const std::uintptr_t partner = 1 + 193 * 389;
    LcUVoidPtrDict g;
    g.Enter(P(1), nullptr);
    g.Enter(P(partner), nullptr);
    EXPECT_EQ((std::vector<const void *>{P(partner), P(1)}), WalkKeys(g));
    // The 192 added keys bring the size to 194, which triggers growth to 389 buckets. They start
    // at 1000 * 389 + 2, above both earlier keys, so none of them replaces an entry.
    for (std::uintptr_t i = 1000; g.Size() < 194; ++i)
        g.Enter(P(i * 389 + 2), nullptr); // all in bucket 2 after growth
    EXPECT_EQ(389u, g.GetBucketCount());
    std::vector<const void *> keys = WalkKeys(g);
    // Bucket 0 is empty and the added keys are in bucket 2, so the pair from bucket 1 fills the
    // first two places.
    EXPECT_EQ(P(1), keys[0]);
    EXPECT_EQ(P(partner), keys[1]);
}

TEST_F(LcUDictTest, ValuesCanBeEditedAndOtherEntriesRemovedWhileWalking)
{
    LcUTempStrVoidPtrDict d;
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back("entry" + std::to_string(i));
    // The vector is complete before the first Enter. Growing it later could move the strings and
    // leave the dictionary with dangling key pointers.
    for (const std::string &k : keys)
        d.Enter(k.c_str(), P(1));

    for (LcUStrVoidPtrDictIt it = d.Begin(); it.IsValid(); it.Next())
        it.EditValue() = P(2);
    for (const std::string &k : keys)
        EXPECT_EQ(P(2), *d.Find(k.c_str()));

    // Step past an entry, then remove it: every entry goes, each once.
    int removed = 0;
    LcUStrVoidPtrDictIt it = d.Begin();
    while (it.IsValid()) {
        // The key points into the strings of the vector, not into the entry, so it stays valid
        // while Remove takes the entry away.
        const char *key = it.GetKey();
        it.Next();
        removed += d.Remove(key);
    }
    EXPECT_EQ(300, removed);
    EXPECT_EQ(0, d.Size());
}

TEST_F(LcUDictTest, ManyKeysWithOneHash)
{
    std::vector<std::string> texts = CollidingTexts(10);
    ASSERT_EQ(1024u, texts.size());
    // Confirms that the hash really collides for these texts; without that the rest would test
    // ordinary lookups.
    for (const std::string &t : texts)
        ASSERT_EQ(LcUString::Hash(texts[0].c_str()), LcUString::Hash(t.c_str()));

    LcUStrVoidPtrDict d;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(1, d.Enter(texts[i].c_str(), P(i + 1)));
    EXPECT_EQ(1024, d.Size());
    // Taking out every second text unlinks entries all along one chain, and the odd ones must
    // still be reachable across the gaps.
    for (std::size_t i = 0; i < texts.size(); i += 2)
        EXPECT_EQ(1, d.Remove(texts[i].c_str()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        void *value = nullptr;
        // Find answers 1 or 0, which equals i % 2 because the even positions were removed.
        EXPECT_EQ(i % 2, static_cast<std::size_t>(d.Find(texts[i].c_str(), &value)));
        if (i % 2) {
            EXPECT_EQ(P(i + 1), value);
        }
    }
    EXPECT_EQ(512u, WalkTextKeys(d).size());

    // Colliding pointer keys: multiples of the bucket count.
    LcUVoidPtrDict p;
    // The 100 keys stay below the growth limit of 193, so they all remain in bucket 0.
    for (std::uintptr_t i = 1; i <= 100; ++i)
        p.Enter(P(i * 193), P(i));
    for (std::uintptr_t i = 1; i <= 100; ++i)
        EXPECT_EQ(P(i), *p.Find(P(i * 193)));
    // 101 * 193 also falls in bucket 0, so the search has to run through the whole chain before it
    // reports absence.
    EXPECT_EQ(nullptr, p.Find(P(101 * 193)));
}

TEST_F(LcUDictTest, CopyKeepsBucketsAndChainOrder)
{
    LcUVoidPtrDict d;
    // 7 and 1000 have no common factor, so the 300 keys are distinct although they wrap: i = 143
    // gives 1001 % 1000 = 1. Entry 5 has key 35, which is looked up in the copy.
    for (std::uintptr_t i = 1; i <= 300; ++i)
        d.Enter(P(i * 7 % 1000), P(i));
    LcUVoidPtrDict copy(d);
    EXPECT_EQ(d.GetBucketCount(), copy.GetBucketCount());
    EXPECT_EQ(WalkKeys(d), WalkKeys(copy));
    EXPECT_EQ(P(5), *copy.Find(P(35)));

    // Entering into the copy must not reach the original, so the two share no table.
    copy.Enter(P(2000), nullptr);
    EXPECT_EQ(nullptr, d.Find(P(2000)));

    LcUVoidPtrDict small;
    small.Enter(P(5000), P(1));
    // Assignment drops the old entry, key 5000, and takes over the bucket count and order of d.
    small = d;
    EXPECT_EQ(d.GetBucketCount(), small.GetBucketCount());
    EXPECT_EQ(WalkKeys(d), WalkKeys(small));
    EXPECT_EQ(nullptr, small.Find(P(5000)));
    // Assigning through a second name makes a self-assignment; the entries must not be cleared
    // before they are copied.
    LcUVoidPtrDict &self = small;
    small = self;
    EXPECT_EQ(300, small.Size());

    // Borrowed text keys are shared, not copied.
    char text[] = "shared";
    LcUTempStrVoidPtrDict t;
    t.Enter(text, nullptr);
    LcUTempStrVoidPtrDict tc(t);
    EXPECT_EQ(text, tc.Begin().GetKey());
}

TEST_F(LcUDictTest, SwapExchangesTables)
{
    LcUVoidPtrDict a, b;
    a.Enter(P(1), P(10));
    b.Enter(P(2), P(20));
    b.Enter(P(3), P(30));
    a.Swap(b);
    EXPECT_EQ(2, a.Size());
    EXPECT_EQ(1, b.Size());
    EXPECT_EQ(P(10), *b.Find(P(1)));

    LcUWideStrVoidPtrDict x, y;
    x.Enter(W("k"), P(1));
    // Swapping with an empty dictionary hands the entry over together with its owned key text.
    x.Swap(y);
    EXPECT_EQ(0, x.Size());
    EXPECT_EQ(P(1), *y.Find(W("k")));
}

TEST_F(LcUDictTest, IteratorCopiesAndMoves)
{
    LcUVoidPtrDict d;
    for (std::uintptr_t i = 1; i <= 3; ++i)
        d.Enter(P(i), P(i));
    LcUVoidPtrDictIt a = d.Begin();
    LcUVoidPtrDictIt b(a); // independent position
    b.Next();
    EXPECT_NE(a.GetKey(), b.GetKey());
    LcUVoidPtrDictIt c;
    EXPECT_FALSE(c.IsValid());
    // c starts at the second of three entries, so two steps take it past the end while b stays
    // where it was.
    c = b;
    c.Next();
    c.Next();
    EXPECT_FALSE(c.IsValid());
    EXPECT_TRUE(b.IsValid());
    c.Swap(a);
    EXPECT_TRUE(c.IsValid());
    EXPECT_FALSE(a.IsValid());

    LcUStrVoidPtrDict s;
    s.Enter("one", P(1));
    LcUStrVoidPtrDictIt first = s.Begin();
    // Unlike the pointer iterator above, copying this one empties its source. Pass it by reference
    // where the original is still needed.
    LcUStrVoidPtrDictIt taken(first); // takes the position over
    EXPECT_FALSE(first.IsValid());
    ASSERT_TRUE(taken.IsValid());
    EXPECT_STREQ("one", taken.GetKey());
    taken.Next();
    EXPECT_FALSE(taken.IsValid());
}
