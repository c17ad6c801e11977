// Merging duplicate geometry and materials of a partition.
//
// Geometry: every distinct geometry reference of the runtime hierarchy is
// looked up by its checksum; two references with one checksum that do not
// share their geometry yet are compared, and equal ones come to share one
// geometry and page. Two paged-out references whose pages' stored forms
// are equal (the bytes their geometry is decoded from, under the same
// decoding settings) hold equal geometry: they share the page without
// either being paged in. Pages decoded alike from equal bytes of their
// files have equal forms without decoding either. Any other pair is compared in full, paged in
// through a fragment queue; so is a pair whose forms differ, since equal
// geometry may be stored in more than one way. Before the first pass each
// page file is asked at once which of its pairs are decoded alike from
// equal bytes, so that it may compare their bytes side by side, and told
// which forms the pass will read, in its order, so that it may decode them
// ahead on other threads, where it also compares the forms of the pairs
// whose bytes differ as soon as they are decoded.
// Fragments whose checksum matched a different geometry (aliases) are
// compared among themselves again, pass by pass, until none is left or 50
// passes are spent.
//
// Materials: a walk over the graph finds equal stored materials by value
// and makes every node hold the first of them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "attribute/LcOaExMaterial.h"
#include "chunk/LcUProgress.h"
#include "container/LcUPtrIdTable.h"
#include "error/LcUError.h"
#include "fragment/LcOaFragment.h"
#include "geometry/LcOaGeometryResult.h"
#include "geometry/ZuglGeometry.h"
#include "name/LcOaName.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "queue/LcOaFragmentQueue.h"
#include "registry/LcUSysRegistry.h"

namespace
{

int s_disable_merge = 0;

const char kMergeSection[] = "Merge Duplicate Geometry";
// Settings are read from the user's copy first, inherited from older
// versions, and defaults are written back, as the other options are.
constexpr LcUSysRegistry::Mode kRegistryMode = 11;
// Bounds the alias passes: k geometries with one checksum need k - 1.
constexpr int kMaxAliasPasses = 50;
// Fragments queued for comparison at most; beyond that the oldest pair is
// compared (paging its geometry in) before more are queued.
constexpr int kQueueLimit = 500;
// The queue pages geometry in with no page action of its own.
constexpr LcUPage::Action kNoPageAction = 0;
// Bytes of stored forms of the table's references kept at most.
constexpr std::size_t kKeptFormBudget = 64u << 20;

const LcUComponent *PartitionComponent()
{
    return LcUError::FindComponent("LcOaPartition");
}

// The merge state of one MergeDuplicateGeometry call.
class GeometryMerger
{
public:
    GeometryMerger(LcUProgress *progress, int regenerate)
        : m_progress(progress), m_regenerate(regenerate),
          m_queue(kNoPageAction, &CompareCallback, this, kQueueLimit)
    {}
    ~GeometryMerger()
    {
        Stop();
        EndExpectedReads();
    }

    void SetProgress(LcUProgress *progress) { m_progress = progress; }
    int IsRegenerating() const { return m_regenerate; }

    // Tells every page file which stored forms the first pass is about to
    // read, in the order it reads them, so that it may decode them ahead:
    // the pages of each pair under one checksum whose forms may be equal.
    // A guide only: a form reads the same whether it was expected or not.
    void ExpectFormReads(const std::vector<LcOaFragment *> &fragments)
    {
        // Checksums made afresh are known only as the pass goes.
        if (m_regenerate)
            return;
        // Only pairs of paged-out references are read: geometry held in
        // memory alone has nothing to expect.
        if (std::none_of(fragments.begin(), fragments.end(), [](const LcOaFragment *fragment) {
                const ZuglGeomRef *ref = fragment->GetGeomRef();
                return ref && IsPagedOut(ref);
            }))
            return;
        std::unordered_map<unsigned, ZuglGeomRef *> first;
        // The pairs whose forms may be equal: this page, the table's page.
        std::vector<std::pair<Page, Page>> pairs;
        for (LcOaFragment *fragment : fragments) {
            ZuglGeomRef *ref = fragment->GetGeomRef();
            if (!ref)
                continue;
            auto slot = first.try_emplace(ref->GetUserChecksum(), ref);
            if (slot.second)
                continue;
            ZuglGeomRef *stored = slot.first->second;
            if (ref->IsSameGeometry(stored) || !IsPagedOut(ref) || !IsPagedOut(stored))
                continue;
            const Page mine{ref->GetPageFile(), ref->GetPageId()};
            const Page theirs{stored->GetPageFile(), stored->GetPageId()};
            const std::uint64_t mine_length = KeyOf(mine).length;
            const std::uint64_t theirs_length = KeyOf(theirs).length;
            if (mine_length != 0 && theirs_length != 0 && mine_length != theirs_length)
                continue;
            pairs.emplace_back(mine, theirs);
        }
        // Pages decoded alike from equal bytes are not read (the answer is
        // kept for the pass). Their bytes are compared on other threads:
        // the pairs known to differ decode from now on, those still being
        // compared wait for SettleFormReads.
        const std::vector<unsigned char> known = StartSameRawForms(pairs);
        std::vector<std::pair<Page, Page>> differ;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (known[i] == 0) {
                ListExpected(pairs[i]);
                differ.push_back(pairs[i]);
            } else if (known[i] == 2) {
                m_unsettled.push_back(pairs[i]);
            }
        }
        for (auto &entry : m_expected)
            entry.first->ExpectStoredFormReads(entry.second);
        StartFormCompares(differ);
    }

    // Waits for the raw comparisons ExpectFormReads left running and tells
    // the files also the pages of the pairs that turned out to differ.
    void SettleFormReads()
    {
        if (m_unsettled.empty())
            return;
        std::vector<std::pair<Page, Page>> pairs;
        pairs.swap(m_unsettled);
        // Each asked alone: the files answer from the comparisons they
        // started, waiting for them on the first question.
        std::vector<ZuglGeomPageFile *> grown;
        std::vector<std::pair<Page, Page>> differ;
        for (const std::pair<Page, Page> &pair : pairs) {
            if (pair.first.file->IsSameRawStoredForm(pair.first.id, pair.second.file, pair.second.id))
                continue;
            differ.push_back(pair);
            for (ZuglGeomPageFile *file : ListExpected(pair))
                if (std::find(grown.begin(), grown.end(), file) == grown.end())
                    grown.push_back(file);
        }
        for (ZuglGeomPageFile *file : grown)
            file->ExpectStoredFormReads(ExpectedOf(file));
        StartFormCompares(differ);
    }

    // Enters one fragment's reference under its checksum; queues it with the
    // fragment already there when their geometry may be equal. 0 when the
    // progress object cancelled.
    int Check(LcOaFragment *fragment, double fraction)
    {
        if (m_progress) {
            if (!m_continue)
                return 0;
            m_continue = m_progress->Progress(fraction) != 0;
            if (!m_continue)
                return 0;
        }
        ZuglGeomRef *ref = fragment->GetGeomRef();
        if (!ref)
            return 1;
        if (m_regenerate)
            LcOaGeometryResult::MakeGeometryChecksum(ref);
        auto slot = m_table.try_emplace(ref->GetUserChecksum(), fragment);
        if (!slot.second) {
            LcOaFragment *stored = slot.first->second;
            if (ref->IsSameGeometry(stored->GetGeomRef()))
                return 1;
            if (SameStoredForm(ref, stored->GetGeomRef())) {
                ref->SharePage(stored->GetGeomRef());
                ++m_merged;
                return 1;
            }
            m_queue.Add(fragment, LcOaFragmentQueue::ePROCESS_WAIT, 0);
            m_queue.Add(stored, LcOaFragmentQueue::ePROCESS_WAIT, 0);
        }
        return 1;
    }

    // Compares every queued pair; 0 when the progress object cancelled.
    int Drain()
    {
        while (!m_queue.IsEmpty()) {
            if (m_progress) {
                if (!m_continue)
                    return 0;
                m_continue = m_progress->Progress(1.0) != 0;
                if (!m_continue)
                    return 0;
            }
            m_queue.Process(LcOaFragmentQueue::ePROCESS_WAIT, 0);
        }
        return 1;
    }

    // Compares the aliases among themselves until none is left or the passes
    // are spent; 0 when cancelled.
    int ResolveAliases()
    {
        if (!Drain())
            return 0;
        m_initial_aliases = (int)m_aliases.size();
        while (!m_aliases.empty() && m_passes < kMaxAliasPasses) {
            std::vector<LcOaFragment *> taken;
            taken.swap(m_aliases);
            m_table.clear();
            DropKeptForms();
            // A pair broken by an unreadable geometry may leave one
            // fragment pending; the new pass starts with none.
            UnlockPending();
            for (LcOaFragment *fragment : taken) {
                if (!Check(fragment, 1.0))
                    return 0;
            }
            if (!Drain())
                return 0;
            ++m_passes;
        }
        return 1;
    }

    void Report(double total) const
    {
        const LcUComponent *component = PartitionComponent();
        if (m_aliases.empty()) {
            if (m_merged <= 0)
                return;
            if (m_initial_aliases == 0)
                LcUError::Post(LcUError::eINFO, component, "Merged %d fragments out of %g", m_merged, total);
            else
                LcUError::Post(LcUError::eINFO, component,
                               "Merged %d fragments out of %g (%d aliases resolved in %d passes)", m_merged,
                               total, m_initial_aliases, m_passes);
            return;
        }
        LcUError::Post(LcUError::eWARNING, component,
                       "Merged %d fragments out of %g (%d of %d aliases unresolved after 50 passes)",
                       m_merged, total, (int)m_aliases.size(), m_initial_aliases);
    }

    // Cancels the queue and gives back the pending fragment's lock.
    void Stop()
    {
        m_queue.Cancel();
        UnlockPending();
    }

    int IsContinuing() const { return m_continue; }
    // Whether some geometry could not be read, so that it was never compared.
    int HadUnreadable() const { return m_unreadable != 0 || m_queue.GetDroppedCount() != 0; }

private:
    // Whether both references are paged out and their pages' stored forms
    // are equal. A pair the files compared on other threads takes their
    // answer. Otherwise each page's form is read at most once per merge:
    // what is learnt of it (its length from the file's table, whether it
    // has a form, a digest of the form) is kept, and pages whose lengths or
    // digests differ are told apart without reading again. Pages whose keys
    // match are compared byte for byte. The forms of references in the
    // table are kept while they fit the budget: a reference is often met
    // again by later equal ones, between which others are compared.
    int SameStoredForm(ZuglGeomRef *ref, ZuglGeomRef *stored)
    {
        if (!IsPagedOut(ref) || !IsPagedOut(stored))
            return 0;
        const Page mine{ref->GetPageFile(), ref->GetPageId()};
        const Page theirs{stored->GetPageFile(), stored->GetPageId()};
        FormKey &mine_key = KeyOf(mine);
        FormKey &theirs_key = KeyOf(theirs);
        if (mine_key.length != 0 && theirs_key.length != 0 && mine_key.length != theirs_key.length)
            return 0;
        if (mine_key.state == FormKey::eNONE || theirs_key.state == FormKey::eNONE)
            return 0;
        if (mine_key.state == FormKey::eREAD && theirs_key.state == FormKey::eREAD &&
            mine_key.digest != theirs_key.digest)
            return 0;
        // Pages decoded alike from equal bytes of their files hold equal
        // forms: neither needs decoding.
        if (ref->GetPageFile()->IsSameRawStoredForm(ref->GetPageId(), stored->GetPageFile(),
                                                    stored->GetPageId()))
            return 1;
        // Compared already, on another thread, from the segments decoded
        // ahead.
        const int compared = ref->GetPageFile()->ComparedStoredForms(ref->GetPageId(), stored->GetPageFile(),
                                                                     stored->GetPageId());
        if (compared >= 0)
            return compared;
        const std::vector<unsigned char> *theirs_form = KeptForm(theirs, &theirs_key);
        if (!theirs_form)
            return 0;
        // Its digest is known now.
        if (mine_key.state == FormKey::eREAD && theirs_key.digest != mine_key.digest)
            return 0;
        return ReadForm(mine, &mine_key, &m_form) && m_form == *theirs_form;
    }

    // The list of pages of file expected to be read; the file is held
    // until the merge ends.
    std::vector<unsigned> &ExpectedOf(ZuglGeomPageFile *file)
    {
        for (auto &entry : m_expected) {
            if (entry.first == file)
                return entry.second;
        }
        file->Ref();
        m_expected.emplace_back(file, std::vector<unsigned>());
        return m_expected.back().second;
    }

    void EndExpectedReads()
    {
        for (auto &entry : m_expected) {
            entry.first->ExpectStoredFormReads({});
            entry.first->Unref();
        }
        m_expected.clear();
        m_listed.clear();
        m_unsettled.clear();
    }

    // A page of a page file.
    struct Page
    {
        ZuglGeomPageFile *file;
        unsigned id;
        bool operator==(const Page &other) const { return file == other.file && id == other.id; }
    };
    struct PageHash
    {
        std::size_t operator()(const Page &page) const
        {
            return std::hash<const void *>()(page.file) ^ ((std::size_t)page.id * 0x9E3779B97F4A7C15ull);
        }
    };
    // Lists both pages of a pair as expected, the table's first, each page
    // once; the files whose lists grew.
    std::vector<ZuglGeomPageFile *> ListExpected(const std::pair<Page, Page> &pair)
    {
        std::vector<ZuglGeomPageFile *> grown;
        for (const Page &page : {pair.second, pair.first}) {
            if (m_listed.insert(page).second) {
                ExpectedOf(page.file).push_back(page.id);
                grown.push_back(page.file);
            }
        }
        return grown;
    }

    // What is known of a page's stored form.
    struct FormKey
    {
        enum State
        {
            eUNREAD,
            eREAD,
            eNONE // the file keeps no form for the page, or it could not be read
        };
        State state = eUNREAD;
        std::uint64_t length = 0; // from the file's table; 0 when not known
        std::size_t digest = 0;   // of the form, once read
    };

    FormKey &KeyOf(const Page &page)
    {
        auto slot = m_keys.try_emplace(page);
        if (slot.second)
            slot.first->second.length = page.file->GetStoredFormLength(page.id);
        return slot.first->second;
    }

    // Has the forms of the pairs, whose pages the files were told to expect,
    // compared by the files of their first pages, each asked of all its
    // pairs at once, as their segments decode.
    static void StartFormCompares(const std::vector<std::pair<Page, Page>> &pairs)
    {
        for (const FilePairs &entry : ByFirstFile(pairs))
            entry.file->StartStoredFormCompares(entry.asked);
    }

    // The pairs of one file's pages: their places in the list, and each as
    // the file is asked of it.
    struct FilePairs
    {
        ZuglGeomPageFile *file;
        std::vector<std::size_t> at;
        std::vector<ZuglGeomPageFile::PagePair> asked;
    };
    // The pairs by the file of their first pages, the files in the order
    // they are met.
    static std::vector<FilePairs> ByFirstFile(const std::vector<std::pair<Page, Page>> &pairs)
    {
        std::vector<FilePairs> of_file;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            auto entry = std::find_if(of_file.begin(), of_file.end(),
                                      [&](const FilePairs &e) { return e.file == pairs[i].first.file; });
            if (entry == of_file.end())
                entry = of_file.insert(of_file.end(), FilePairs{pairs[i].first.file, {}, {}});
            entry->at.push_back(i);
            entry->asked.push_back({pairs[i].first.id, pairs[i].second.file, pairs[i].second.id});
        }
        return of_file;
    }

    // Whether each pair's pages are decoded alike from equal bytes, each
    // file asked of all its pairs at once, the comparisons started and left
    // to run: 0 or 1 for the pairs answered at once, 2 for the others.
    static std::vector<unsigned char> StartSameRawForms(const std::vector<std::pair<Page, Page>> &pairs)
    {
        std::vector<unsigned char> known(pairs.size(), 0);
        std::vector<unsigned char> answers;
        for (const FilePairs &entry : ByFirstFile(pairs)) {
            entry.file->StartSameRawStoredForms(entry.asked, &answers);
            for (std::size_t k = 0; k < entry.at.size(); ++k)
                known[entry.at[k]] = answers[k];
        }
        return known;
    }

    // Reads the page's form into form and notes its key; 0 when it has none.
    static int ReadForm(const Page &page, FormKey *key, std::vector<unsigned char> *form)
    {
        if (!page.file->ReadStoredForm(page.id, form)) {
            key->state = FormKey::eNONE;
            return 0;
        }
        key->state = FormKey::eREAD;
        key->digest = Digest(*form);
        return 1;
    }

    // What tells two forms apart without their bytes: their sizes and
    // kDigestPieces pieces of kDigestPiece bytes spread evenly over them.
    // Equal forms have equal digests; forms of equal digests are compared
    // in full, so that a digest need not cover every byte, and costs the
    // same for a form of any size.
    static constexpr std::size_t kDigestPieces = 16;
    static constexpr std::size_t kDigestPiece = 64;
    static std::size_t Digest(const std::vector<unsigned char> &form)
    {
        const char *bytes = reinterpret_cast<const char *>(form.data());
        const std::size_t size = form.size();
        if (size <= kDigestPieces * kDigestPiece)
            return std::hash<std::string_view>()(std::string_view(bytes, size));
        std::size_t digest = std::hash<std::size_t>()(size);
        const std::size_t step = (size - kDigestPiece) / (kDigestPieces - 1);
        for (std::size_t i = 0; i < kDigestPieces; ++i) {
            const std::size_t piece =
                std::hash<std::string_view>()(std::string_view(bytes + i * step, kDigestPiece));
            digest ^= piece + 0x9E3779B97F4A7C15ull + (digest << 6) + (digest >> 2);
        }
        return digest;
    }

    // The form of a page in the table: kept, or read (and kept while the
    // budget allows, else held until another page's form is wanted); null
    // when it has none.
    const std::vector<unsigned char> *KeptForm(const Page &page, FormKey *key)
    {
        auto kept = m_kept_forms.find(page);
        if (kept != m_kept_forms.end())
            return &kept->second;
        if (m_scratch_valid && m_scratch_page == page)
            return &m_scratch_form;
        m_scratch_valid = 0;
        if (!ReadForm(page, key, &m_scratch_form))
            return nullptr;
        if (m_kept_bytes + m_scratch_form.size() <= kKeptFormBudget) {
            m_kept_bytes += m_scratch_form.size();
            return &m_kept_forms.emplace(page, std::move(m_scratch_form)).first->second;
        }
        m_scratch_page = page;
        m_scratch_valid = 1;
        return &m_scratch_form;
    }

    // Drops the kept forms (their references leave the table); the keys
    // stay.
    void DropKeptForms()
    {
        m_kept_forms.clear();
        m_kept_bytes = 0;
        m_scratch_valid = 0;
    }

    static int IsPagedOut(const ZuglGeomRef *ref)
    {
        return !ref->LoadedGeometry() && ref->GetPageFile() && ref->GetPageId() != 0 &&
               !ref->IsPageInFailed();
    }

    // The queue's process method: fragments come in pairs, the newer one
    // first. The first of a pair is locked and waits for the second.
    static int CompareCallback(LcOaFragmentQueue::ProcessType type, LcOaFragment *fragment, void *data)
    {
        return static_cast<GeometryMerger *>(data)->Compare(type, fragment);
    }

    int Compare(LcOaFragmentQueue::ProcessType type, LcOaFragment *fragment)
    {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        const ZuglGeometry *geometry = type == LcOaFragmentQueue::ePROCESS_WAIT
                                           ? ref->GetGeometry(kNoPageAction)
                                           : ref->LoadedGeometry();
        if (!geometry) {
            // Its page cannot be read: nothing to compare; the queue drops it.
            ++m_unreadable;
            return 1;
        }
        if (m_pending && m_pending->GetGeomRef()->GetUserChecksum() != ref->GetUserChecksum()) {
            // The partner of the pending fragment was dropped unreadable:
            // never compare across checksums.
            UnlockPending();
        }
        if (!m_pending) {
            m_pending = fragment;
            m_pending_locked = ref->LockGeometry();
            return 1;
        }
        LcOaFragment *pending = m_pending;
        const ZuglGeometry *locked = m_pending_locked;
        m_pending = nullptr;
        m_pending_locked = nullptr;
        // Two geometries that could not both be had are never equal: a
        // reference that took a missing geometry would lose its own page.
        const int equal = locked && (locked == geometry || locked->Equals(geometry));
        pending->GetGeomRef()->UnlockGeometry(locked);
        if (equal) {
            pending->GetGeomRef()->MergeGeometry(ref);
            ++m_merged;
        } else {
            m_aliases.push_back(pending);
        }
        return 1;
    }

    void UnlockPending()
    {
        if (m_pending && m_pending_locked)
            m_pending->GetGeomRef()->UnlockGeometry(m_pending_locked);
        m_pending = nullptr;
        m_pending_locked = nullptr;
    }

    LcUProgress *m_progress;
    int m_continue = 1;
    int m_regenerate;
    int m_merged = 0;
    int m_initial_aliases = 0;
    int m_passes = 0;
    int m_unreadable = 0;
    std::unordered_map<unsigned, LcOaFragment *> m_table;
    LcOaFragmentQueue m_queue;
    LcOaFragment *m_pending = nullptr;
    const ZuglGeometry *m_pending_locked = nullptr;
    std::vector<LcOaFragment *> m_aliases;
    // What is known of every page whose form was asked for.
    std::unordered_map<Page, FormKey, PageHash> m_keys;
    // Forms of pages of the table's references, and their bytes.
    std::unordered_map<Page, std::vector<unsigned char>, PageHash> m_kept_forms;
    std::size_t m_kept_bytes = 0;
    // The form of a table reference's page beyond the budget.
    Page m_scratch_page{nullptr, 0};
    int m_scratch_valid = 0;
    std::vector<unsigned char> m_scratch_form;
    // The form of the reference compared with one in the table.
    std::vector<unsigned char> m_form;
    // The page files told which forms to expect, and the lists told.
    std::vector<std::pair<ZuglGeomPageFile *, std::vector<unsigned>>> m_expected;
    // The pages listed in them.
    std::unordered_set<Page, PageHash> m_listed;
    // The pairs whose raw bytes were still being compared when the files
    // were told.
    std::vector<std::pair<Page, Page>> m_unsettled;
};

// Doubles in a total order: numbers by value (0 and -0 alike), every NaN
// after every number and equal to every other NaN. A plain "neither is
// less" test would make a NaN equal to every value.
int CompareDouble(double a, double b)
{
    const bool a_nan = std::isnan(a);
    const bool b_nan = std::isnan(b);
    if (a_nan || b_nan)
        return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareVec(const LcLVec3f &a, const LcLVec3f &b)
{
    for (int i = 0; i < 3; ++i) {
        if (int c = CompareDouble(a[i], b[i]))
            return c;
    }
    return 0;
}

// UTF-16 texts, a null text as the empty one.
int CompareText(const unsigned short *a, const unsigned short *b)
{
    static const unsigned short kEmpty[] = {0};
    a = a ? a : kEmpty;
    b = b ? b : kEmpty;
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

int CompareNames(const LcOaName *a, const LcOaName *b)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return a ? 1 : -1;
    if (*a == *b)
        return 0;
    if (int c = CompareText(a->GetUserNameA(), b->GetUserNameA()))
        return c;
    const char *ia = a->GetInternalName() ? a->GetInternalName() : "";
    const char *ib = b->GetInternalName() ? b->GetInternalName() : "";
    for (; *ia && *ia == *ib; ++ia, ++ib) {
    }
    const unsigned char ca = (unsigned char)*ia, cb = (unsigned char)*ib;
    return ca < cb ? -1 : (cb < ca ? 1 : 0);
}

// Scaled by 255 and truncated, without the undefined conversion of a NaN
// or of a value beyond the integers.
std::uint32_t HashComponent(double value)
{
    const double scaled = value * 255.0;
    if (std::isnan(scaled))
        return 0;
    if (scaled <= (double)std::numeric_limits<std::int32_t>::min())
        return (std::uint32_t)std::numeric_limits<std::int32_t>::min();
    if (scaled >= (double)std::numeric_limits<std::int32_t>::max())
        return (std::uint32_t)std::numeric_limits<std::int32_t>::max();
    return (std::uint32_t)(std::int32_t)scaled;
}

std::uint32_t HashMaterial(const LcOaExMaterial *m)
{
    const LcLVec3f &d = m->GetDiffuseColor();
    std::uint32_t h = HashComponent(m->GetTransparency());
    h = (h << 8) | HashComponent(d[0]);
    h = (h << 8) | HashComponent(d[1]);
    h = (h << 8) | HashComponent(d[2]);
    return h;
}

// Stored materials by value: chained buckets over a prime count, grown to
// the next prime (about twice) when the entries would outnumber them.
class MaterialSet
{
public:
    MaterialSet() { Resize(Prime(kInitialEntries)); }

    // The material equal to m already in the set, else m, inserted.
    LcOaExMaterial *FindOrInsert(LcOaExMaterial *m)
    {
        const std::uint32_t hash = HashMaterial(m);
        for (LcOaExMaterial *other : m_buckets[hash % m_buckets.size()]) {
            if (LcOaPartition::CompareMaterials(other, m) == 0)
                return other;
        }
        if (m_count + 1 > m_buckets.size())
            Resize(Prime(m_buckets.size() + 1));
        m_buckets[hash % m_buckets.size()].push_back(m);
        ++m_count;
        return m;
    }

private:
    static constexpr std::size_t kInitialEntries = 100;

    // The first prime of the list not below n.
    static std::size_t Prime(std::size_t n)
    {
        static const std::uint32_t kPrimes[] = {
            53u,        97u,        193u,       389u,       769u,        1543u,      3079u,
            6151u,      12289u,     24593u,     49157u,     98317u,      196613u,    393241u,
            786433u,    1572869u,   3145739u,   6291469u,   12582917u,   25165843u,  50331653u,
            100663319u, 201326611u, 402653189u, 805306457u, 1610612741u, 4294967291u};
        for (std::uint32_t p : kPrimes) {
            if (p >= n)
                return p;
        }
        return kPrimes[sizeof(kPrimes) / sizeof(kPrimes[0]) - 1];
    }

    void Resize(std::size_t buckets)
    {
        std::vector<std::vector<LcOaExMaterial *>> old;
        old.swap(m_buckets);
        m_buckets.resize(buckets);
        for (auto &chain : old) {
            for (LcOaExMaterial *m : chain)
                m_buckets[HashMaterial(m) % buckets].push_back(m);
        }
    }

    std::vector<std::vector<LcOaExMaterial *>> m_buckets;
    std::size_t m_count = 0;
};

// The walk of the material merge. Each node is visited once: a node met
// again through another parent holds by then only replacements, so a
// second visit would change nothing, and a graph that shares subtrees
// widely would otherwise be walked once per path.
class MaterialMerger
{
public:
    ~MaterialMerger()
    {
        for (auto &entry : m_replacement)
            entry.first->Unref();
    }

    void Walk(LcOaNode *root)
    {
        std::vector<LcOaNode *> stack{root};
        while (!stack.empty()) {
            LcOaNode *node = stack.back();
            stack.pop_back();
            if (!node || m_visited.Find(node))
                continue;
            m_visited.Enter(node, 1);
            MergeIn(node);
            if (LcOaGroup *group = dynamic_cast<LcOaGroup *>(node)) {
                // Children in order: pushed last to first.
                for (int i = group->GetNumChildren() - 1; i >= 0; --i)
                    stack.push_back(group->GetChild(i));
            }
        }
    }

private:
    void MergeIn(LcOaNode *node)
    {
        for (int i = 0; i < node->GetNumAttributes(); ++i) {
            if (node->IsUnloadedAttributeInternal(i))
                continue;
            LcOaAttribute *attribute = node->GetAttribute(i);
            if (!attribute || !attribute->IsOfType(LcOaExMaterial::GetClassType()) ||
                attribute->IsDynamicRenderAttribute())
                continue;
            LcOaExMaterial *material = static_cast<LcOaExMaterial *>(attribute);
            auto found = m_replacement.find(material);
            LcOaExMaterial *replacement = nullptr;
            if (found == m_replacement.end()) {
                replacement = m_set.FindOrInsert(material);
                // Held while the walk runs: a material that a replacement
                // frees must not leave its address to a new one.
                material->Ref();
                m_replacement.emplace(material, replacement);
            } else {
                replacement = found->second;
            }
            if (replacement != material)
                node->ReplaceAttributeIndex(i, replacement);
        }
    }

    MaterialSet m_set;
    std::unordered_map<LcOaExMaterial *, LcOaExMaterial *> m_replacement;
    LcUPtrIdTable m_visited;
};

} // namespace

int LcOaPartition::IsDisableMergeDuplicateGeometry()
{
    return s_disable_merge;
}

void LcOaPartition::SetDisableMergeDuplicateGeometry(int flag)
{
    s_disable_merge = flag;
}

int LcOaPartition::CompareMaterials(const LcOaExMaterial *a, const LcOaExMaterial *b)
{
    if (a == b)
        return 0;
    if (int c = CompareNames(a->GetClassNameEx(), b->GetClassNameEx()))
        return c;
    if (int c = CompareText(a->GetUserNameEx(), b->GetUserNameEx()))
        return c;
    if (int c = CompareVec(a->GetAmbientColor(), b->GetAmbientColor()))
        return c;
    if (int c = CompareVec(a->GetDiffuseColor(), b->GetDiffuseColor()))
        return c;
    if (int c = CompareVec(a->GetSpecularColor(), b->GetSpecularColor()))
        return c;
    if (int c = CompareVec(a->GetEmissiveColor(), b->GetEmissiveColor()))
        return c;
    if (int c = CompareDouble(a->GetShininess(), b->GetShininess()))
        return c;
    return CompareDouble(a->GetTransparency(), b->GetTransparency());
}

void LcOaPartition::MergeMaterials()
{
    MaterialMerger merger;
    merger.Walk(this);
}

namespace
{

// The merge's settings.
struct MergeSettings
{
    int regenerate = 0;
    int materials = 1;
};

MergeSettings ReadMergeSettings()
{
    MergeSettings settings;
    LcUSysRegistry::Initialise();
    settings.regenerate = LcUSysRegistry::GetBoolean(kMergeSection, "Regenerate Checksums", 0, kRegistryMode);
    settings.materials = LcUSysRegistry::GetBoolean(kMergeSection, "Merge Materials", 1, kRegistryMode);
    LcUSysRegistry::Terminate();
    return settings;
}

// One fragment per distinct geometry reference, in the order met.
std::vector<LcOaFragment *> DistinctFragments(const std::vector<LcOaFragment *> &fragments)
{
    std::vector<LcOaFragment *> distinct;
    LcUPtrIdTable seen;
    for (LcOaFragment *fragment : fragments) {
        const ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
        if (ref && !seen.Find(ref)) {
            seen.Enter(ref, 1);
            distinct.push_back(fragment);
        }
    }
    return distinct;
}

// A merger that has told the page files what its first pass would read,
// and holds them to it until it goes.
class MergeReadAheadOf : public LcOaPartition::MergeReadAhead
{
public:
    explicit MergeReadAheadOf(const std::vector<LcOaFragment *> &fragments) : m_merger(nullptr, 0)
    {
        m_merger.ExpectFormReads(fragments);
    }
    // Taken by the merge, at most once: what it learnt of the pages (their
    // lengths, which pairs are decoded alike from equal bytes) holds for
    // the merge, so that the merge need not ask again.
    GeometryMerger *Take()
    {
        if (m_taken)
            return nullptr;
        m_taken = 1;
        return &m_merger;
    }

private:
    GeometryMerger m_merger;
    int m_taken = 0;
};

} // namespace

LcOaPartition::MergeReadAhead::~MergeReadAhead() = default;

std::unique_ptr<LcOaPartition::MergeReadAhead>
LcOaPartition::ExpectMergeDuplicateGeometry(const std::vector<const LcOaPartition *> &partitions)
{
    if (s_disable_merge || ReadMergeSettings().regenerate)
        return nullptr;
    std::vector<LcOaFragment *> fragments;
    for (const LcOaPartition *partition : partitions) {
        partition->CollectFragments(&fragments);
        for (int i = 0; i < partition->GetNumCompactFrags(); ++i)
            fragments.push_back(partition->GetCompactFrag(i));
    }
    const std::vector<LcOaFragment *> distinct = DistinctFragments(fragments);
    if (distinct.empty())
        return nullptr;
    return std::make_unique<MergeReadAheadOf>(distinct);
}

void LcOaPartition::MergeDuplicateGeometry(LcUProgress *progress, MergeReadAhead *ahead)
{
    if (s_disable_merge || m_merged_duplicate_geometry || !m_trav_root)
        return;
    const MergeSettings settings = ReadMergeSettings();
    const int regenerate = settings.regenerate;
    const int materials = settings.materials;

    std::vector<LcOaFragment *> fragments;
    CollectFragments(&fragments);
    const std::vector<LcOaFragment *> distinct = DistinctFragments(fragments);
    const double total = (double)distinct.size();

    // The merger that told the files ahead goes on, the files told already;
    // otherwise one of the merge's own tells them now.
    auto *told = dynamic_cast<MergeReadAheadOf *>(ahead);
    GeometryMerger *taken = told ? told->Take() : nullptr;
    if (taken && taken->IsRegenerating() != regenerate)
        taken = nullptr;
    std::optional<GeometryMerger> own;
    if (!taken) {
        own.emplace(progress, regenerate);
        own->ExpectFormReads(distinct);
    }
    GeometryMerger &merger = taken ? *taken : *own;
    // Pairs found to differ since the files were told decode from now on.
    merger.SettleFormReads();
    merger.SetProgress(progress);
    // However the merge ends, its queue and locks are given back now, as
    // its own merger's end gives them back; the files stay told until the
    // caller lets the read-ahead go.
    struct Finish
    {
        GeometryMerger *merger;
        ~Finish()
        {
            if (merger) {
                merger->Stop();
                merger->SetProgress(nullptr);
            }
        }
    } finish{taken};
    double handed = 0.0;
    for (LcOaFragment *fragment : distinct) {
        if (!merger.Check(fragment, handed / total))
            return;
        handed += 1.0;
    }
    if (!merger.ResolveAliases())
        return;
    merger.Report(total);
    if (!merger.IsContinuing())
        return;
    if (materials)
        MergeMaterials();
    // A geometry that could not be read was never compared: the next load
    // tries again.
    if (!merger.HadUnreadable())
        m_merged_duplicate_geometry = 1;
}
