// LcOpDiff: compares two branches of the loaded scene, typically the roots
// of two versions of one model loaded side by side.
//
// Every item of the first branch is matched to its counterpart in the second
// by the identity data the options choose (names, type names, stable
// identifiers, geometry checksums, and always class, box and position among
// siblings). Matching writes the first branch once into an in-memory archive
// in its implicit path form and reads it back under the second branch, so
// each item is matched once, in walk order, without a search per item; a
// second pass the other way finds what only the second branch holds.
//
// Each matched pair is compared by the criteria the options choose. The
// outcome is, per branch, the unchanged, unmatched and changed geometry
// items, a detail per changed pair (up to the caller's limit) and, on
// request, a summary text. All words come from the string tables by key;
// a missing key stands for its own text.
#pragma once

#include <memory>
#include <vector>

#include "compare/LcOpDiffDetail.h"
#include "compare/LcOpDiffResult.h"
#include "string/LcUWideStringBuffer.h"

class LcLBox3f;
class LcOaFragPath;
class LcOaGlobalProps;
class LcOaPathLink;
class LcOcShape;
class LcOpProgress;
class LcOpPropertyNode;
class LcOpState;
class LcUComponent;
class LcUStreamBlockBuffer;
class LcUWriteStream;

class LcOpDiff
{
public:
    // Matching flags of the implicit path form.
    static constexpr unsigned kMatchClass = 0x01;
    static constexpr unsigned kMatchClassUserName = 0x02;
    static constexpr unsigned kMatchUserName = 0x04;
    static constexpr unsigned kMatchStableId = 0x08;
    static constexpr unsigned kMatchBox = 0x10;
    static constexpr unsigned kMatchChildIndex = 0x40;
    static constexpr unsigned kMatchNameId = 0x80;
    static constexpr unsigned kMatchGeometry = 0x100;

    LcOpDiff();
    LcOpDiff(const LcOpDiff &other);
    LcOpDiff &operator=(const LcOpDiff &other);
    ~LcOpDiff();

    // Component "LcOpDiff".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // 1 when the comparison ran to its end; 0 when it was cancelled, when no
    // matching option is set, or when reading back the matched paths failed.
    // The results and details then hold what was found until then.
    int DoDiff(LcOpState *state, const LcOaPathLink *first, const LcOaPathLink *second, int maxDetails,
               LcOpProgress *progress);
    // Appends the summary to summary and, when given, the per-name lines to
    // details; up to examples values per name.
    void MakeSummary(LcUWideStringBuffer *summary, LcUWideStringBuffer *details, int examples) const;

    const std::vector<std::unique_ptr<LcOpDiffDetail>> &GetDetails() const { return m_details; }

    // Two boxes are equal when neither is empty and they agree to the maths
    // library's relative resolution (or, for a degenerate union, when their
    // minimum corners agree to its absolute resolution).
    static int BoxesEqual(const LcLBox3f &a, const LcLBox3f &b);

    // Options.
    int m_match_geometry = 1;
    int m_diff_geometry = 1;
    int m_match_name = 1;
    int m_diff_name = 1;
    int m_diff_appearance = 0;
    int m_diff_transform = 0;
    int m_diff_properties = 1;
    int m_match_structure = 1;
    int m_diff_structure = 1;
    int m_match_class = 1;
    int m_diff_class = 1;
    int m_match_id = 1;
    int m_diff_id = 0;
    int m_diff_path_length = 1;
    int m_max_info = 50;
    int m_which_props = 0;
    // Prints values; null means the state's.
    const LcOaGlobalProps *m_global_props = nullptr;

    // Results.
    LcOpDiffResult m_first_result;
    LcOpDiffResult m_second_result;
    std::vector<std::unique_ptr<LcOpDiffDetail>> m_details;

private:
    int DoHalfPathDiff(const LcOaPathLink *from, const LcOaPathLink *to, unsigned flags, int secondPass);
    // The pair's differences into detail; 1 when there are any.
    int ComparePaths(LcOpDiffDetail *detail);
    // The nodes at position (from the tails) of the pair; 1 when the pair
    // reached the most differences recorded.
    int ComparePathNodes(LcOpDiffDetail *detail, int position);
    int CompareAttributes(const unsigned short *category, int first, int second, LcOpDiffDetail *detail);
    int CompareFragPaths(const LcOaFragPath *first, const LcOaFragPath *second, LcOpDiffDetail *detail);
    int CompareFragment(const LcOcShape *first, const LcOcShape *second, LcOpDiffDetail *detail);
    int CompareCategories(int inside, LcOpDiffDetail *detail);

    // Byte-wise comparison through the run's two memory archives: Begin
    // empties both and answers their streams (null when either cannot
    // begin); End answers whether the written bytes are equal.
    int BeginSerializeCompare(LcUWriteStream **first, LcUWriteStream **second);
    int EndSerializeCompare();

    int StepProgress(double steps);
    // Without any matching option nothing is compared.
    int DoGeomDiff() { return 0; }
    void Reset();
    void CopyFrom(const LcOpDiff &other);

    // The run.
    LcOpState *m_state = nullptr;
    const LcOaPathLink *m_first_root = nullptr;
    int m_first_root_length = 0;
    const LcOaPathLink *m_second_root = nullptr;
    int m_second_root_length = 0;
    int m_max_details = 0;
    LcOpProgress *m_progress = nullptr;
    std::unique_ptr<LcOpPropertyNode> m_first_props;
    std::unique_ptr<LcOpPropertyNode> m_second_props;
    int m_first_count = 0;
    int m_second_count = 0;
    double m_total = 0.0;
    double m_denominator = 1.0;
    double m_steps = 0.0;
    double m_archive_fraction = 0.0;
    LcUWideStringBuffer m_text1;
    LcUWideStringBuffer m_text2;
    LcUWideStringBuffer m_text3;
    std::unique_ptr<LcUStreamBlockBuffer> m_buffer1;
    std::unique_ptr<LcUStreamBlockBuffer> m_buffer2;
    std::unique_ptr<LcUWriteStream> m_archive1;
    std::unique_ptr<LcUWriteStream> m_archive2;
};
