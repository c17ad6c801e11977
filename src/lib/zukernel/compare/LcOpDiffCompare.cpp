// What a model comparison compares for each matched pair: type names,
// stable identifiers, names, categories and properties, fragments (geometry,
// appearance, transform) and structure. Each recording step checks the
// pair's count of differences against the limit and ends the pair's
// comparison when it is reached.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "compare/LcOpDiff.h"
#include "fragment/LcOaFragment.h"
#include "name/LcOaName.h"
#include "appearance/ZuglAppearance.h"
#include "geometry/ZuglGeometry.h"
#include "node/ZuglNode.h"
#include "paged/ZuglGeomRef.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpPropertyNode.h"
#include "scene/LcOaGroup.h"
#include "scene/LcOaNode.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "transform/LcLTransform3f.h"
#include "unit/LcOaGlobalProps.h"
#include "vector/LcLVec.h"

namespace
{

const unsigned short kNone[] = {'<', '>', 0};
const unsigned short kEmpty[] = {0};

// "first != second"; a null side is "<>".
void Join(const unsigned short *first, const unsigned short *second, LcUWideStringBuffer *out)
{
    static const unsigned short kBetween[] = {' ', '!', '=', ' ', 0};
    // Only a null pointer turns into "<>"; an empty string stays empty. A value "A" against null
    // reads "A != <>", against an empty string "A != ".
    out->SetString(first ? first : kNone);
    out->Append(kBetween);
    out->Append(second ? second : kNone);
}

void Join(long long first, long long second, LcUWideStringBuffer *out)
{
    // Two 64-bit values of at most 20 characters each, the 4 characters between them and the
    // terminator come to 45, so 64 is enough.
    char text[64];
    std::snprintf(text, sizeof text, "%lld != %lld", first, second);
    out->SetFromUTF8String(text);
}

void AppendUtf8(LcUWideStringBuffer *out, const char *text)
{
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(text ? text : "");
    // GetString() is checked for null before Append, so a null or empty source text adds nothing
    // and leaves the rest of out as it was.
    out->Append(wide.GetString() ? wide.GetString() : kEmpty);
}

void AppendWide(LcUWideStringBuffer *out, const unsigned short *text)
{
    out->Append(text ? text : kEmpty);
}

void PointText(const LcLVec3f &p, LcUWideStringBuffer *out)
{
    // %lg keeps six significant digits, so 0.1234567 and 0.1234568 both print as 0.123457. The
    // text is for display; callers decide equality on the numbers before they build it.
    char text[128];
    std::snprintf(text, sizeof text, "(%lg %lg %lg)", p[0], p[1], p[2]);
    out->SetFromUTF8String(text);
}

void BoxText(const LcLBox3f &b, LcUWideStringBuffer *out)
{
    char text[256];
    std::snprintf(text, sizeof text, "(%lg %lg %lg), (%lg %lg %lg)", b.GetMin()[0], b.GetMin()[1],
                  b.GetMin()[2], b.GetMax()[0], b.GetMax()[1], b.GetMax()[2]);
    out->SetFromUTF8String(text);
}

const LcOaNat64Attribute *StableIdAttribute(const LcOaNode *node)
{
    const int type = LcOaNat64Attribute::GetClassType();
    // A class type of 0 ends the loop before the first attribute, so the answer is then null. The
    // first attribute that passes both tests wins.
    for (int i = 0; type && i < node->GetNumAttributes(); ++i) {
        const LcOaAttribute *attribute = node->GetAttribute(i);
        // IsOfType has to come first: the static_cast is valid only once the type is established,
        // and IsStableId() is asked through the cast pointer.
        if (attribute && attribute->IsOfType(type) &&
            static_cast<const LcOaNat64Attribute *>(attribute)->IsStableId())
            return static_cast<const LcOaNat64Attribute *>(attribute);
    }
    return nullptr;
}

const LcOaNameAttribute *NameIdAttribute(const LcOaNode *node)
{
    const int type = LcOaNameAttribute::GetClassType();
    for (int i = 0; type && i < node->GetNumAttributes(); ++i) {
        const LcOaAttribute *attribute = node->GetAttribute(i);
        if (attribute && attribute->IsOfType(type) &&
            static_cast<const LcOaNameAttribute *>(attribute)->IsStableId())
            return static_cast<const LcOaNameAttribute *>(attribute);
    }
    return nullptr;
}

// The index of the link's node among the children of its parent's node; -1
// without a group above.
int IndexInParent(const LcOaPathLink *link)
{
    const LcOaPathLink *parent = link->GetParent();
    if (!parent || !parent->GetNode()->IsGroup())
        return -1;
    return static_cast<const LcOaGroup *>(parent->GetNode())->FindChild(link->GetNode());
}

int SameName(const LcOaName *a, const LcOaName *b)
{
    // Covers the same name object on both sides and also two null names, which count as the same.
    // With one side null the line below answers 0.
    if (a == b)
        return 1;
    return a && b && *a == *b;
}

// The union of the fragments' geometry boxes, each moved by its reference's
// offset; empty when no fragment has geometry.
LcLBox3f FragPathBox(const LcOaFragPath *path)
{
    LcLBox3f box;
    // The union must start from an empty box; starting from a box at the origin would pull the
    // origin into each result.
    box.MakeEmpty();
    for (int i = 0; i < path->GetNumFragments(); ++i) {
        const LcOaFragment *fragment = dynamic_cast<const LcOaFragment *>(path->GetFragment(i));
        const ZuglGeomRef *ref = fragment ? fragment->GetGeomRef() : nullptr;
        // Fragments of another class, without a geometry reference or with an empty box add
        // nothing. The test precedes the offset because shifting the corners of an empty box gives
        // no meaningful extent.
        if (!ref || ref->GetUserBox().IsEmpty())
            continue;
        const LcLVec3f offset = ref->GetUserOffset();
        LcLPos3f low = ref->GetUserBox().GetMin();
        LcLPos3f high = ref->GetUserBox().GetMax();
        // Both corners move by the same offset, so the size stays: a box from 0 to 2 in x with
        // offset 5 becomes 5 to 7.
        for (int k = 0; k < 3; ++k) {
            low[k] += offset[k];
            high[k] += offset[k];
        }
        box.ExtendBy(LcLBox3f(low, high));
    }
    return box;
}

double SumOfEdges(const LcLBox3f &box)
{
    const LcLVec3f size = box.GetSize();
    return size[0] + size[1] + size[2];
}

unsigned FragmentTris(const LcOaFragPath *path)
{
    unsigned tris = 0;
    for (int i = 0; i < path->GetNumFragments(); ++i)
        tris += path->GetFragment(i)->GetTris();
    return tris;
}

} // namespace

int LcOpDiff::BoxesEqual(const LcLBox3f &a, const LcLBox3f &b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return 0;
    // The union contains both boxes, so its edge sum is at least as large as either one's. It
    // comes close to the smaller sum only when the boxes agree in size and in place.
    const double both = SumOfEdges(a.Union(b));
    // Keeps the division below away from a zero or tiny divisor, which two boxes shrunk to the
    // same point would give.
    if (both >= 1e-12) {
        // Two unit cubes shifted by 1 in x have edge sums of 3 each and a union of 2 + 1 + 1 = 4.
        // The ratio 0.75 is far below 1, so they differ although their sizes match. Taking the
        // smaller sum makes the result independent of the argument order.
        const double smaller = std::min(SumOfEdges(a), SumOfEdges(b));
        return smaller / both > 1.0 - LcLVec::GetResop();
    }
    return a.GetMin().Equals(b.GetMin(), LcLVec::GetResabs());
}

// Runs the enabled comparisons on one pair of nodes in a fixed order: class, ids, name,
// properties, fragments, structure. That order decides which differences are kept when the limit
// cuts the list short. The links are used unchecked, so position must exist in both paths. m_text1
// to m_text3 are scratch buffers that the called compare methods overwrite, so no text in them may
// be relied on across such a call.
int LcOpDiff::ComparePathNodes(LcOpDiffDetail *detail, int position)
{
    const LcOaPathLink *firstPath = detail->GetFirstPath();
    const LcOaPathLink *secondPath = detail->GetSecondPath();
    const LcOaPathLink *a = firstPath->GetLinkFromTail(position);
    const LcOaPathLink *b = secondPath->GetLinkFromTail(position);
    const LcOaNode *na = a->GetNode();
    const LcOaNode *nb = b->GetNode();
    // Depth below the compared root. With a path length of 5 and a root length of 2, position 0
    // has depth 3 and position 3 has depth 0, which is the root itself. Subtracting each side's
    // own root length lets branches that hang at different levels of the scene compare equal.
    const int depthA = firstPath->GetLength() - m_first_root_length - position;
    const int depthB = secondPath->GetLength() - m_second_root_length - position;
    // False as soon as either node is the root of its branch or lies above it. The name and
    // position checks below depend on it.
    const int inside = depthA >= 1 && depthB >= 1;
    const int limit = m_max_info;

    if (m_diff_class) {
        na->GetClassUserName(&m_text1);
        nb->GetClassUserName(&m_text2);
        if (!LcUWideString::Equal(m_text1.GetString(), m_text2.GetString())) {
            Join(m_text1.GetString(), m_text2.GetString(), &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::eCLASS, kEmpty, m_text3.GetString()))
                return 1;
        }
    }

    if (m_diff_id) {
        const LcOaNat64Attribute *ia = StableIdAttribute(na);
        const LcOaNat64Attribute *ib = StableIdAttribute(nb);
        // Nodes that both lack a stable id are equal here; an id on one side only is a difference,
        // and the null tests guard the GetValue() calls that follow them.
        if ((ia || ib) && (!ia || !ib || ia->GetValue() != ib->GetValue())) {
            LcUWideStringBuffer name;
            if (ia)
                ia->GetClassUserName(&name);
            // The difference is named after the first side's attribute, and after the second
            // side's when the first is missing or has an empty name.
            if ((!ia || name.IsEmpty()) && ib)
                ib->GetClassUserName(&name);
            char text[80];
            // A 64-bit value has at most 16 hexadecimal digits, so 24 characters hold it. An id of
            // 42 against none gives "2A != <>".
            char left[24] = "<>", right[24] = "<>";
            if (ia)
                std::snprintf(left, sizeof left, "%" PRIX64, ia->GetValue());
            if (ib)
                std::snprintf(right, sizeof right, "%" PRIX64, ib->GetValue());
            std::snprintf(text, sizeof text, "%s != %s", left, right);
            m_text3.SetFromUTF8String(text);
            if (detail->AddInfo(limit, LcOpDiffInfo::eID, name.GetString(), m_text3.GetString()))
                return 1;
        }
        const LcOaNameAttribute *sa = NameIdAttribute(na);
        const LcOaNameAttribute *sb = NameIdAttribute(nb);
        if (sa)
            sa->GetUserNameA(&m_text1);
        if (sb)
            sb->GetUserNameA(&m_text2);
        // A side without the attribute leaves its text buffer holding whatever an earlier step
        // wrote. The tests on sa and sb therefore come before the text comparison, and the Join
        // below passes null for such a side.
        if ((sa || sb) && (!sa || !sb || !LcUWideString::Equal(m_text1.GetString(), m_text2.GetString()))) {
            LcUWideStringBuffer name;
            if (sa)
                sa->GetClassUserName(&name);
            if ((!sa || name.IsEmpty()) && sb)
                sb->GetClassUserName(&name);
            Join(sa ? m_text1.GetString() : nullptr, sb ? m_text2.GetString() : nullptr, &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::eID, name.GetString(), m_text3.GetString()))
                return 1;
        }
    }

    // The roots are exempt, so two branches whose top items merely carry different names gain no
    // name difference from that.
    if (m_diff_name && inside) {
        na->GetUserNameA(&m_text1);
        nb->GetUserNameA(&m_text2);
        if (!LcUWideString::Equal(m_text1.GetString(), m_text2.GetString())) {
            Join(m_text1.GetString(), m_text2.GetString(), &m_text3);
            LcUWideStringBuffer name;
            na->GetClassUserName(&name);
            if (detail->AddInfo(limit, LcOpDiffInfo::eNAME, name.GetString(), m_text3.GetString()))
                return 1;
        }
    }

    // Needs a property node for each side; without either one the properties are passed over and
    // nothing is recorded.
    if (m_diff_properties && m_first_props && m_second_props && CompareCategories(inside, detail))
        return 1;

    // Fragments are compared for the tail pair alone, so calls for the ancestors of the same item
    // do not record its geometry again. When either side has no fragment path, nothing is recorded
    // here.
    if (position == 0 && (m_diff_geometry || m_diff_appearance || m_diff_transform)) {
        const LcOaFragPath *fa = a->FindFirstFragPath();
        const LcOaFragPath *fb = b->FindFirstFragPath();
        if (fa && fb && CompareFragPaths(fa, fb, detail))
            return 1;
    }

    if (m_diff_structure) {
        // Compares the type itself, whereas the class check above compares displayed names. A
        // differing pair can therefore be recorded under both headings.
        if (na->GetType() != nb->GetType() && detail->AddInfo(limit, LcOpDiffInfo::eSTRUCTURE, kEmpty,
                                                              static_cast<const unsigned short *>(nullptr)))
            return 1;
        if (inside) {
            // Compares the levels below each root, for example "3 != 4" when the second item sits
            // one group deeper.
            if (depthA != depthB) {
                Join(depthA, depthB, &m_text3);
                if (detail->AddInfo(limit, LcOpDiffInfo::eSTRUCTURE, "LcOpDiffPosInPath",
                                    m_text3.GetString()))
                    return 1;
            }
            // Links without a group above give -1 on both sides and so count as equal; -1 against
            // a real index is a difference.
            const int ia = IndexInParent(a);
            const int ib = IndexInParent(b);
            if (ia != ib) {
                Join(ia, ib, &m_text3);
                if (detail->AddInfo(limit, LcOpDiffInfo::eSTRUCTURE, "LcOpDiffIndexInParent",
                                    m_text3.GetString()))
                    return 1;
            }
        }
    }
    // Matters when no step above returned early: a detail that was already full on entry, or a
    // limit of 0, still answers 1.
    return detail->HasMaxInfo(limit);
}

namespace
{

// "<internal name> (<user name>)", "<>" standing for a missing user name.
void CategoryName(LcOpPropertyNode *node, int index, LcUWideStringBuffer *out)
{
    static const unsigned short kOpen[] = {' ', '(', 0};
    static const unsigned short kClose[] = {')', 0};
    LcUWideStringBuffer user;
    node->GetAttribClassUserName(index, &user);
    out->SetString(kEmpty);
    AppendUtf8(out, node->GetAttribClassName(index));
    out->Append(kOpen);
    AppendWide(out, user.IsEmpty() ? kNone : user.GetString());
    out->Append(kClose);
}

int PropertyCount(LcOpPropertyNode *node, int index)
{
    // The properties are fetched into a temporary vector just to be counted, so each call costs a
    // full fetch. It is used for unmatched categories only.
    LcOaPropertyVector props;
    node->GetAttribProps(index, &props, 0);
    return props.Size();
}

const LcOaName *CategoryClass(LcOpPropertyNode *node, int index)
{
    return node->GetAttribClassNameEx(index);
}

int SameCategory(LcOpPropertyNode *a, int i, LcOpPropertyNode *b, int j)
{
    const LcOaName *na = CategoryClass(a, i);
    const LcOaName *nb = CategoryClass(b, j);
    // The name objects decide as soon as either side has one, so a category with one never matches
    // a category without. The 8-bit class names count only when both lack it, and two missing
    // class names are not a match.
    if (na || nb)
        return SameName(na, nb);
    const char *ca = a->GetAttribClassName(i);
    const char *cb = b->GetAttribClassName(j);
    return ca && cb && LcUString::Equal(ca, cb);
}

} // namespace

// Pairs the categories of both items by class identity and passes each pair to CompareAttributes.
// With A and B on the first side and B and C on the second, B is compared in detail, A is recorded
// as "n != 0" and C as "0 != n", where n is the property count.
int LcOpDiff::CompareCategories(int inside, LcOpDiffDetail *detail)
{
    LcOpPropertyNode *first = m_first_props.get();
    LcOpPropertyNode *second = m_second_props.get();
    const LcOaAttribute::WhichProps which = LcOpPropertyNode::WhichPropsFromState(m_state);
    // Both nodes must be set to this pair before any index is used: the category indices here and
    // in CompareAttributes refer to the paths set by these two calls.
    first->SetPath(detail->GetFirstPath(), which);
    second->SetPath(detail->GetSecondPath(), which);
    const int limit = m_max_info;
    const int countA = first->GetNumAttribs();
    const int countB = second->GetNumAttribs();
    // These counts include internal categories, which the matching below leaves out on both sides.
    if (countA != countB) {
        Join(countA, countB, &m_text3);
        if (detail->AddInfo(limit, LcOpDiffInfo::ePROPERTIES, "LcOpDiffCategories", m_text3.GetString()))
            return 1;
    }
    // Indices of second-side categories not yet paired. Whatever is left after the loop exists on
    // the second side only.
    std::vector<int> remaining;
    for (int j = 0; j < countB; ++j)
        if (!second->IsAttribInternal(j))
            remaining.push_back(j);
    LcUWideStringBuffer name;
    for (int i = 0; i < countA; ++i) {
        if (first->IsAttribInternal(i))
            continue;
        int found = -1;
        for (size_t k = remaining.size(); k-- > 0;)
            if (SameCategory(first, i, second, remaining[k])) {
                // This is a position within remaining, not a category index; the index is read
                // from there before the erase shifts the later entries.
                found = (int)k;
                break;
            }
        if (found >= 0) {
            const int j = remaining[(size_t)found];
            // Removing the entry lets each second-side category be paired once, so repeated
            // categories need an equal number of partners.
            remaining.erase(remaining.begin() + found);
            // For a pair at or above a root, category 0 is not compared. It has still been taken
            // out of remaining, so it is not recorded as missing either.
            if (inside || i != 0) {
                // The category name stays in a local buffer because CompareAttributes overwrites
                // m_text1 to m_text3 while it still uses this text.
                first->GetAttribClassUserName(i, &name);
                if (CompareAttributes(name.GetString(), i, j, detail))
                    return 1;
            }
        } else {
            CategoryName(first, i, &name);
            Join(PropertyCount(first, i), 0, &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::ePROPERTIES, name.GetString(), m_text3.GetString()))
                return 1;
        }
    }
    for (int j : remaining) {
        CategoryName(second, j, &name);
        Join(0, PropertyCount(second, j), &m_text3);
        if (detail->AddInfo(limit, LcOpDiffInfo::ePROPERTIES, name.GetString(), m_text3.GetString()))
            return 1;
    }
    return 0;
}

namespace
{

// "<category> <internal name> (<user name>)".
void PropertyName(const unsigned short *category, const LcOaProperty &property, LcUWideStringBuffer *out)
{
    static const unsigned short kSpace[] = {' ', 0};
    static const unsigned short kOpen[] = {' ', '(', 0};
    static const unsigned short kClose[] = {')', 0};
    out->SetString(kEmpty);
    AppendWide(out, category);
    out->Append(kSpace);
    AppendUtf8(out, property.GetInternalNameNotNull());
    out->Append(kOpen);
    AppendWide(out, property.GetUserNameNotNull());
    out->Append(kClose);
}

} // namespace

// Compares the properties of one category pair, matched by name. first and second are indices into
// the property nodes that CompareCategories has just set to the pair, so it must not be called
// before that. As there, unmatched entries of the second side are recorded last.
int LcOpDiff::CompareAttributes(const unsigned short *category, int first, int second, LcOpDiffDetail *detail)
{
    const int limit = m_max_info;
    const LcOaGlobalProps &props = m_global_props ? *m_global_props : LcOaGlobalProps::GetDefault();
    LcOaPropertyVector a;
    LcOaPropertyVector b;
    m_first_props->GetAttribProps(first, &a, 0);
    m_second_props->GetAttribProps(second, &b, 0);
    // The differing count is an entry of its own, in addition to the missing properties. With 3
    // against 2 properties and one missing, the list gains "3 != 2" and then "value != <>".
    if (a.Size() != b.Size()) {
        Join(a.Size(), b.Size(), &m_text3);
        if (detail->AddInfo(limit, LcOpDiffInfo::ePROPERTIES, category, m_text3.GetString()))
            return 1;
    }
    // Holds pointers obtained from b, so b must stay alive and unchanged until the last loop is
    // done.
    std::vector<const LcOaProperty *> remaining;
    for (int j = 0; j < b.Size(); ++j)
        remaining.push_back(b[j]);
    LcUWideStringBuffer name;
    for (int i = 0; i < a.Size(); ++i) {
        const LcOaProperty *pa = a[i];
        int found = -1;
        for (size_t k = remaining.size(); k-- > 0;)
            if (SameName(pa->GetName(), remaining[k]->GetName())) {
                found = (int)k;
                break;
            }
        if (found >= 0) {
            const LcOaProperty *pb = remaining[(size_t)found];
            remaining.erase(remaining.begin() + found);
            // Equality is decided on the values before anything is printed, so the printing
            // options affect the text only. Equal properties cost no formatting.
            if (pa->GetValue() == pb->GetValue())
                continue;
            pa->GetValue().PrettyPrint(&m_text1, props, 0);
            pb->GetValue().PrettyPrint(&m_text2, props, 0);
        } else {
            pa->GetValue().PrettyPrint(&m_text1, props, 0);
            // No partner on the second side, so its half of the text reads "<>".
            m_text2.SetString(kNone);
        }
        PropertyName(category, *pa, &name);
        Join(m_text1.GetString(), m_text2.GetString(), &m_text3);
        if (detail->AddInfo(limit, LcOpDiffInfo::ePROPERTIES, name.GetString(), m_text3.GetString()))
            return 1;
    }
    for (const LcOaProperty *pb : remaining) {
        pb->GetValue().PrettyPrint(&m_text2, props, 0);
        PropertyName(category, *pb, &name);
        Join(kNone, m_text2.GetString(), &m_text3);
        if (detail->AddInfo(limit, LcOpDiffInfo::ePROPERTIES, name.GetString(), m_text3.GetString()))
            return 1;
    }
    return 0;
}

// Compares the totals of both fragment paths first, then the fragments one by one in index order.
int LcOpDiff::CompareFragPaths(const LcOaFragPath *first, const LcOaFragPath *second, LcOpDiffDetail *detail)
{
    const int limit = m_max_info;
    if (m_diff_geometry) {
        const unsigned ta = FragmentTris(first);
        const unsigned tb = FragmentTris(second);
        // Totals can agree while the parts differ: 100 + 50 and 120 + 30 triangles both give 150.
        // Nothing is recorded here then, and CompareFragment finds the difference per fragment.
        if (ta != tb) {
            Join(ta, tb, &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffTriangles", m_text3.GetString()))
                return 1;
        }
        const LcLBox3f ba = FragPathBox(first);
        const LcLBox3f bb = FragPathBox(second);
        if (!BoxesEqual(ba, bb)) {
            BoxText(ba, &m_text1);
            BoxText(bb, &m_text2);
            Join(m_text1.GetString(), m_text2.GetString(), &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffBox", m_text3.GetString()))
                return 1;
        }
    }
    const int count = first->GetNumFragments();
    // Fragments are paired by index, so with unequal counts there is no valid pairing and the
    // second path could be read past its end. The difference is recorded and the method ends; the
    // answer is 1 only if this entry reached the limit.
    if (count != second->GetNumFragments()) {
        Join(count, second->GetNumFragments(), &m_text3);
        return detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffFragments", m_text3.GetString());
    }
    for (int i = 0; i < count; ++i)
        if (CompareFragment(first->GetFragment(i), second->GetFragment(i), detail))
            return 1;
    return 0;
}

int LcOpDiff::CompareFragment(const LcOcShape *firstShape, const LcOcShape *secondShape,
                              LcOpDiffDetail *detail)
{
    const LcOaFragment *a = dynamic_cast<const LcOaFragment *>(firstShape);
    const LcOaFragment *b = dynamic_cast<const LcOaFragment *>(secondShape);
    // Shapes that are not LcOaFragment objects cannot be looked into, so the pair is passed over
    // without a difference.
    if (!a || !b)
        return 0;
    const int limit = m_max_info;
    const unsigned short *noValue = nullptr;
    LcUWriteStream *sa = nullptr;
    LcUWriteStream *sb = nullptr;
    if (m_diff_geometry) {
        if (a->GetTris() != b->GetTris() &&
            detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffFragmentTriangles", noValue))
            return 1;
        const int ra = a->IsGeometryReversed();
        const int rb = b->IsGeometryReversed();
        if (ra != rb) {
            Join(ra, rb, &m_text3);
            detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffReversed", m_text3.GetString());
        }
        ZuglGeomRef *ga = a->GetGeomRef();
        ZuglGeomRef *gb = b->GetGeomRef();
        // Three cases: with two references their content is compared, with one the entry reads "1
        // != 0" or "0 != 1", and with none there is nothing to record.
        if (ga && gb) {
            const LcLVec3f oa = ga->GetUserOffset();
            const LcLVec3f ob = gb->GetUserOffset();
            // Offsets are compared exactly, without the tolerance BoxesEqual applies. The boxes of
            // two paths can thus agree while an offset difference is still recorded.
            const int offsetsEqual = oa[0] == ob[0] && oa[1] == ob[1] && oa[2] == ob[2];
            if (!offsetsEqual) {
                PointText(oa, &m_text1);
                PointText(ob, &m_text2);
                Join(m_text1.GetString(), m_text2.GetString(), &m_text3);
                if (detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffFragmentOffset",
                                    m_text3.GetString()))
                    return 1;
            }
            // Goes from cheap to costly. Differing checksums already prove a difference, so the
            // geometry is not written out.
            if (ga->GetUserChecksum() != gb->GetUserChecksum()) {
                Join(ga->GetUserChecksum(), gb->GetUserChecksum(), &m_text3);
                if (detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffFragmentChecksum",
                                    m_text3.GetString()))
                    return 1;
            } else if (offsetsEqual) {
                // Equal checksums do not prove equal geometry, so the written bytes decide. This
                // runs only with equal offsets, since otherwise a difference has already been
                // recorded. equal starts at 0, so archives that cannot begin count as a
                // difference.
                int equal = 0;
                if (BeginSerializeCompare(&sa, &sb)) {
                    ZuglNode::Write(sa, a->Geometry());
                    ZuglNode::Write(sb, b->Geometry());
                    equal = EndSerializeCompare();
                }
                // Empty name and null value: the entry says only that the geometry differs, as the
                // byte comparison cannot tell where.
                if (!equal && detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, kEmpty, noValue))
                    return 1;
            }
        } else if (ga || gb) {
            Join(ga ? 1 : 0, gb ? 1 : 0, &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::eGEOMETRY, "LcOpDiffFragmentHasGeometry",
                                m_text3.GetString()))
                return 1;
        }
    }
    if (m_diff_appearance) {
        int equal = 0;
        // The appearances are compared by their written form, and a failure to write counts as a
        // difference, as for geometry.
        if (BeginSerializeCompare(&sa, &sb)) {
            ZuglNode::Write(sa, a->Appearance());
            ZuglNode::Write(sb, b->Appearance());
            equal = EndSerializeCompare();
        }
        if (!equal && detail->AddInfo(limit, LcOpDiffInfo::eAPPEARANCE, kEmpty, noValue))
            return 1;
    }
    if (m_diff_transform) {
        // Recorded separately from the matrix below, so one changed transform can produce two
        // entries.
        const int ra = a->IsTransformReverses();
        const int rb = b->IsTransformReverses();
        if (ra != rb) {
            Join(ra, rb, &m_text3);
            if (detail->AddInfo(limit, LcOpDiffInfo::eTRANSFORM, "LcOpDiffReversed", m_text3.GetString()))
                return 1;
        }
        int equal = 0;
        if (BeginSerializeCompare(&sa, &sb)) {
            LcLTransform3f ta;
            LcLTransform3f tb;
            // The matrices are compared as written bytes, with no tolerance applied here: a tiny
            // numeric change counts, unlike in BoxesEqual.
            a->GetLocalToWorldMatrix(&ta);
            b->GetLocalToWorldMatrix(&tb);
            *sa << ta;
            *sb << tb;
            equal = EndSerializeCompare();
        }
        if (!equal && detail->AddInfo(limit, LcOpDiffInfo::eTRANSFORM, kEmpty, noValue))
            return 1;
    }
    return 0;
}

int LcOpDiff::BeginSerializeCompare(LcUWriteStream **first, LcUWriteStream **second)
{
    *first = nullptr;
    *second = nullptr;
    if (!m_archive1 || !m_archive2)
        return 0;
    // Errors are cleared for each comparison; one left from an earlier pair would make
    // EndSerializeCompare answer 0 for all later ones.
    m_archive1->SetError(LcUStream::eNO_ERROR);
    m_archive2->SetError(LcUStream::eNO_ERROR);
    if (!m_archive1->Begin(0, 0))
        return 0;
    if (!m_archive2->Begin(0, 0)) {
        // Either both archives are open or neither is. Ending the first here keeps it from staying
        // open until the next comparison, as callers do not call EndSerializeCompare after a 0.
        m_archive1->End();
        return 0;
    }
    *first = m_archive1.get();
    *second = m_archive2.get();
    return 1;
}

// May be called only after BeginSerializeCompare answered 1, since the archives are used without a
// null check.
int LcOpDiff::EndSerializeCompare()
{
    m_archive1->End();
    m_archive2->End();
    // Tested after both archives have ended, so errors raised while ending count too. An
    // incomplete buffer is never compared; the pair is taken as unequal instead.
    if (m_archive1->IsError() || m_archive2->IsError())
        return 0;
    return m_buffer1->EqualData(*m_buffer2);
}
