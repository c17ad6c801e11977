/*
 * Keeps a find's locator as an owned list of paths, converts it to and from one text, and resolves
 * it into a selection. The select-all form is handled ahead of the general loop when writing,
 * reading and resolving alike. Splitting and joining at ";" happens here, while each path parses,
 * escapes and resolves its own part.
 */
#include "find/LcOpFindSelectionLocator.h"

#include "partition/LcOaPartition.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kEmpty(u"");

} // namespace

void LcOpFindSelectionLocator::AddPathOwn(LcOpFindSelectionPath *path)
{
    if (path && !m_paths.PushBackOwn(path))
        delete path;
}

int LcOpFindSelectionLocator::IsSelectAll() const
{
    return m_paths.Size() == 1 && m_paths[0]->GetRoot() == nullptr;
}

void LcOpFindSelectionLocator::SetSelectAll()
{
    m_paths.Clear();
    AddPathOwn(new LcOpFindSelectionPath());
}

int LcOpFindSelectionLocator::HasRoot(const char *root) const
{
    for (int i = 0; i < m_paths.Size(); ++i)
        if (LcUString::Equal(m_paths[i]->GetRoot(), root))
            return 1;
    return 0;
}

int LcOpFindSelectionLocator::operator==(const LcOpFindSelectionLocator &other) const
{
    if (m_paths.Size() != other.m_paths.Size())
        return 0;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (*m_paths[i] != *other.m_paths[i])
            return 0;
    return 1;
}

void LcOpFindSelectionLocator::WriteContents(LcUWideStringBuffer *out) const
{
    out->SetString(kEmpty);
    // Select all needs its own text: a path with a null root and no parts writes nothing, which
    // would read back as no locator.
    if (IsSelectAll()) {
        out->Append('/');
        return;
    }
    for (int i = 0; i < m_paths.Size(); ++i) {
        if (i)
            out->Append(';');
        m_paths[i]->WriteContents(out);
    }
}

int LcOpFindSelectionLocator::ReadContents(const unsigned short *text)
{
    m_paths.Clear();
    int length = LcUWideString::GetLength(text);
    if (!text || length == 0)
        return 1;
    if (length == 1 && text[0] == '/') {
        SetSelectAll();
        return 1;
    }
    // The loop runs one step past the text so that its end closes the last path. For "a/b;c", i =
    // 3 hands over "a/b" and sets start to 4, and i = 5 hands over "c".
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != ';')
            continue;
        LcOpFindSelectionPath *path = new LcOpFindSelectionPath();
        if (!path->ReadContents(text + start, i - start)) {
            delete path;
            m_paths.Clear();
            return 0;
        }
        AddPathOwn(path);
        start = i + 1;
    }
    return 1;
}

int LcOpFindSelectionLocator::Resolve(LcOpState *state, LcOpSelection *selection) const
{
    selection->SelectNone();
    if (IsSelectAll()) {
        const LcOaPartition *root = state ? state->GetPartition() : nullptr;
        if (root && root->GetRootLink())
            selection->AddPathKnownUnique(root->GetRootLink());
        return 1;
    }
    int all = 1;
    // Each path empties scratch before filling it, so the results have to be united into selection
    // to accumulate.
    LcOpSelection scratch;
    for (int i = 0; i < m_paths.Size(); ++i) {
        if (!m_paths[i]->Resolve(state, &scratch)) {
            all = 0;
            continue;
        }
        selection->UniteSelection(scratch);
    }
    return all;
}
