/*
 * Compares two branches of the scene by writing the paths of one to a memory archive in implicit
 * form and reading them back under the other, where each finds its counterpart or none. DoDiff
 * prepares the run and, unless it hands over to DoGeomDiff, calls DoHalfPathDiff twice: first to
 * second, which compares the matched pairs and files them as changed or unchanged, then second to
 * first, which only adds the geometry of the second branch that has no counterpart. A 0 from the
 * progress object or a stream error ends these passes with 0, and results gathered until then
 * stay.
 */
#include "compare/LcOpDiff.h"

#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkMap.h"
#include "progress/LcOpProgress.h"
#include "property/LcOpPropertyNode.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "options/LcOpGlobalProps.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"

namespace
{

LcUComponent s_component;

int CountLinks(const LcOaPathLink *root)
{
    int count = 0;
    for (LcOaPathLink::PathLinkIt it(const_cast<LcOaPathLink *>(root)); it.IsValid(); ++it)
        ++count;
    return count;
}

// A memory archive in the scene model's object format, binary, uncompressed
// and without debug tokens.
void SetUpArchive(LcUStream *stream)
{
    // The writer and the reader of a pass both go through here, since the bytes can only be read
    // back with the settings they were written with.
    stream->SetFormat(LcOaBase::GetStreamFormat());
    stream->SetFormatVersion(LcOaBase::eCURRENT_VERSION);
    stream->SetAscii(0);
    stream->SetDebug(0);
}

} // namespace

LcOpDiff::LcOpDiff() = default;

LcOpDiff::LcOpDiff(const LcOpDiff &other)
{
    CopyFrom(other);
}

LcOpDiff &LcOpDiff::operator=(const LcOpDiff &other)
{
    // CopyFrom clears m_details before it copies them, so assigning a diff to itself would lose
    // them.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

LcOpDiff::~LcOpDiff() = default;

void LcOpDiff::CopyFrom(const LcOpDiff &other)
{
    m_match_geometry = other.m_match_geometry;
    m_diff_geometry = other.m_diff_geometry;
    m_match_name = other.m_match_name;
    m_diff_name = other.m_diff_name;
    m_diff_appearance = other.m_diff_appearance;
    m_diff_transform = other.m_diff_transform;
    m_diff_properties = other.m_diff_properties;
    m_match_structure = other.m_match_structure;
    m_diff_structure = other.m_diff_structure;
    m_match_class = other.m_match_class;
    m_diff_class = other.m_diff_class;
    m_match_id = other.m_match_id;
    m_diff_id = other.m_diff_id;
    m_diff_path_length = other.m_diff_path_length;
    m_max_info = other.m_max_info;
    m_which_props = other.m_which_props;
    m_global_props = other.m_global_props;
    m_first_result = other.m_first_result;
    m_second_result = other.m_second_result;
    m_details.clear();
    for (const std::unique_ptr<LcOpDiffDetail> &detail : other.m_details)
        m_details.push_back(std::make_unique<LcOpDiffDetail>(*detail));
    m_state = other.m_state;
    m_first_root = other.m_first_root;
    m_first_root_length = other.m_first_root_length;
    m_second_root = other.m_second_root;
    m_second_root_length = other.m_second_root_length;
    m_max_details = other.m_max_details;
    m_progress = other.m_progress;
    m_first_props.reset(other.m_first_props ? new LcOpPropertyNode(*other.m_first_props) : nullptr);
    m_second_props.reset(other.m_second_props ? new LcOpPropertyNode(*other.m_second_props) : nullptr);
    m_first_count = other.m_first_count;
    m_second_count = other.m_second_count;
    m_total = other.m_total;
    m_denominator = other.m_denominator;
    m_steps = other.m_steps;
    m_archive_fraction = other.m_archive_fraction;
    // The memory archives are scratch space of a run: each copy makes its
    // own when it runs.
    m_archive1.reset();
    m_archive2.reset();
    m_buffer1.reset();
    m_buffer2.reset();
}

int LcOpDiff::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpDiff", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcUError::Initialise();
    LcUString::Initialise();
    LcOaPartition::Initialise();
    return 1;
}

int LcOpDiff::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOaPartition::Terminate();
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpDiff::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOpDiff::GetComponent()
{
    return &s_component;
}

void LcOpDiff::Reset()
{
    m_first_result.Clear();
    m_second_result.Clear();
    m_details.clear();
}

int LcOpDiff::DoDiff(LcOpState *state, const LcOaPathLink *first, const LcOaPathLink *second, int maxDetails,
                     LcOpProgress *progress)
{
    m_state = state;
    m_first_root = first;
    m_first_root_length = first ? first->GetLength() : 0;
    m_second_root = second;
    m_second_root_length = second ? second->GetLength() : 0;
    m_progress = progress;
    // A negative limit becomes 0: no details are stored, yet the result paths are still filled.
    m_max_details = maxDetails > 0 ? maxDetails : 0;
    if (!m_global_props && state)
        m_global_props = state->GetGlobalProps();

    const int showInternal = (m_which_props & LcOpPropertyNode::kWhichInternal) != 0;
    m_first_props = std::make_unique<LcOpPropertyNode>(state, nullptr, showInternal);
    m_second_props = std::make_unique<LcOpPropertyNode>(state, nullptr, showInternal);
    m_buffer1 = std::make_unique<LcUStreamBlockBuffer>();
    m_buffer2 = std::make_unique<LcUStreamBlockBuffer>();
    m_archive1 = std::make_unique<LcUWriteStream>(m_buffer1.get());
    m_archive2 = std::make_unique<LcUWriteStream>(m_buffer2.get());
    SetUpArchive(m_archive1.get());
    SetUpArchive(m_archive2.get());

    // Cleared before the roots are checked, so that a null root leaves empty results and not those
    // of an earlier run.
    Reset();
    if (!first || !second)
        return 0;

    unsigned flags = 0;
    if (m_match_geometry)
        flags |= kMatchGeometry;
    if (m_match_name)
        flags |= kMatchUserName;
    if (m_match_class)
        flags |= kMatchClassUserName;
    if (m_match_id)
        flags |= kMatchStableId | kMatchNameId;
    // Without structure or any other criterion the work goes to DoGeomDiff. The test has to come
    // before the next statement, which adds flags of its own.
    if (!m_match_structure && !flags)
        return DoGeomDiff();
    // Both passes match on these three as well: matching by name alone gives kMatchUserName
    // together with them.
    flags |= kMatchClass | kMatchBox | kMatchChildIndex;

    m_first_count = CountLinks(first);
    m_second_count = CountLinks(second);
    m_total = (double)m_first_count + (double)m_second_count;
    // Each pass counts one step per path written, one per path read, and m_total for the archive.
    // With 3 and 5 paths m_total is 8 and the whole is 32: the first pass ends at 3 + 8 + 3 = 14
    // and the second adds 5 + 8 + 5 = 18.
    m_denominator = 4.0 * m_total;
    m_steps = 0.0;
    m_archive_fraction = 0.0;

    if (!DoHalfPathDiff(first, second, flags, 0))
        return 0;
    return DoHalfPathDiff(second, first, flags, 1);
}

int LcOpDiff::DoHalfPathDiff(const LcOaPathLink *from, const LcOaPathLink *to, unsigned flags, int secondPass)
{
    std::vector<const LcOaPathLink *> links;
    LcOaPathLinkMap map(from);
    for (LcOaPathLink::PathLinkIt it(const_cast<LcOaPathLink *>(from)); it.IsValid(); ++it) {
        // The order matters: the i-th path read back from the archive is taken as the counterpart
        // of the i-th link here.
        links.push_back(it.Current());
        map.AddPathLink(it.Current());
    }

    // Every path of the from-branch, once, in the implicit form.
    LcUStreamBuffer written;
    {
        LcUWriteStream out(&written);
        SetUpArchive(&out);
        if (!out.Begin(0, 0))
            return 0;
        map.WriteContentsImplicit(&out, flags);
        for (const LcOaPathLink *link : links) {
            map.WritePathLink(&out, link);
            if (!StepProgress(1.0)) {
                out.End();
                return 0;
            }
        }
        out.End();
        if (out.IsError())
            return 0;
    }

    // Read back under the to-branch: each stored path finds its counterpart.
    // Read in place: the written buffer lives until the end of the pass.
    LcUStreamBuffer source;
    source.SetBuffer(written.GetAlignedBuffer(), written.GetAlignedSize(), LcUStreamBuffer::eHINT_DEFAULT);
    LcUReadStream in(&source);
    SetUpArchive(&in);
    if (!in.Begin(0, 0))
        return 0;
    in.SetCurrentReadVersion(LcOaBase::eCURRENT_VERSION);
    // Switching the root between writing and reading is what makes the paths stored under the
    // from-branch resolve under the to-branch.
    map.SetRoot(to);
    map.ReadContentsImplicit(&in, 0);
    m_archive_fraction = 1.0;

    LcOpDiffResult &own = secondPass ? m_second_result : m_first_result;
    auto detail = std::make_unique<LcOpDiffDetail>();
    int answer = 1;
    for (const LcOaPathLink *link : links) {
        LcOaPathLinkMap::ImplicitMatch match = LcOaBasePath::ImplicitNone;
        const LcOaPathLink *other = in.IsError() ? nullptr : map.ReadPathLink(&in, &match);
        if (in.IsError()) {
            answer = 0;
            break;
        }
        // Only geometry goes into the result paths; another node that differs can still leave a
        // detail.
        const int geometry = link->GetNode()->IsGeometry();
        if (match == LcOaBasePath::ImplicitNone || !other) {
            if (geometry)
                own.m_unmatched.AddPath(link);
        } else if (!secondPass) {
            detail->ClearInfos();
            detail->SetPaths(link, other);
            // A pair matched by geometry is compared along its paths, any other pair at position 0
            // alone.
            if (match == LcOaBasePath::ImplicitGeometry)
                ComparePaths(detail.get());
            else
                ComparePathNodes(detail.get(), 0);
            if (detail->GetNumInfos() > 0) {
                if (geometry) {
                    m_first_result.m_changed.AddPath(link);
                    m_second_result.m_changed.AddPath(other);
                }
                // The limit caps the details alone: with 2 allowed and five changed geometry
                // pairs, two details are kept but all five pairs are in m_changed.
                if ((int)m_details.size() < m_max_details) {
                    m_details.push_back(std::move(detail));
                    // The move left detail null, and the next matched pair calls ClearInfos on it.
                    // A detail that was not stored is simply reused.
                    detail = std::make_unique<LcOpDiffDetail>();
                }
            } else if (geometry) {
                m_first_result.m_unchanged.AddPath(link);
                m_second_result.m_unchanged.AddPath(other);
            }
        }
        if (!StepProgress(1.0)) {
            answer = 0;
            break;
        }
    }
    in.End(1);
    m_archive_fraction = 0.0;
    if (!answer)
        return 0;
    // Takes over the share of the fraction just cleared, so the reported value does not jump: with
    // 3 and 5 paths the first pass stands at 14 / 32 before and after.
    m_steps += m_total;
    return StepProgress(0.0);
}

// Returns 0 when the run is to stop. Without a progress object nothing is counted and the run
// cannot be cancelled.
int LcOpDiff::StepProgress(double steps)
{
    if (!m_progress)
        return 1;
    m_steps += steps;
    double done = (m_steps + m_archive_fraction * m_total) / (m_denominator > 0.0 ? m_denominator : 1.0);
    return m_progress->Progress(done) ? 1 : 0;
}

int LcOpDiff::ComparePaths(LcOpDiffDetail *detail)
{
    // Lengths are taken below each root, so branches at different depths can agree: 7 under a root
    // of length 3 and 6 under a root of length 2 both give 4.
    const int first = detail->GetFirstPath()->GetLength() - m_first_root_length;
    const int second = detail->GetSecondPath()->GetLength() - m_second_root_length;
    if (m_diff_path_length && first != second) {
        char value[64];
        std::snprintf(value, sizeof value, "%d != %d", first, second);
        m_text1.SetFromUTF8String(value);
        // A nonzero answer from AddInfo ends the comparison here, before any nodes are compared.
        if (detail->AddInfo(m_max_info, LcOpDiffInfo::ePATH_LENGTH, "LcOpDiffPathLength",
                            m_text1.GetString()))
            return detail->GetNumInfos() > 0;
    }
    // Lengths 4 and 5 are compared at positions 0 to 3; a nonzero answer from ComparePathNodes
    // ends the walk early.
    const int shorter = first < second ? first : second;
    for (int position = 0; position < shorter; ++position)
        if (ComparePathNodes(detail, position))
            break;
    return detail->GetNumInfos() > 0;
}
