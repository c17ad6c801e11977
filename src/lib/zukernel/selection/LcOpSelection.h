// LcOpSelection: a set of items of the loaded model named by their path
// links, in the order they were added. A small value type that the review
// passes around; it does not own the links, which belong to the model and
// leave the selection through UpdateModel when the model changes.
//
// Null links are never stored, and the checked adds never store a link
// twice (the KnownUnique adds leave that test to their caller).
#pragma once

#include <cstddef>

#include "box/LcLBox3f.h"
#include "container/LcUConstPtrVector.h"
#include "selection/LcOpSelectPathIt.h"

class LcOaBasePath;
class LcOaNode;
class LcOaPartition;
class LcOaPathLink;
class LcOaPathMap;
class LcOpModelAction;
class LcUComponent;
class LcUReadStream;
class LcUWriteStream;

class LcOpSelection
{
public:
    LcOpSelection() = default;
    LcOpSelection(const LcOpSelection &other) = default;
    LcOpSelection &operator=(const LcOpSelection &other) = default;
    void Swap(LcOpSelection &other) { m_paths.Swap(other.m_paths); }

    // Component "LcOpSelection": the error, string and partition
    // components.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    const LcUConstPtrVector<LcOaPathLink> &GetPaths() const { return m_paths; }
    int GetNumPaths() const { return m_paths.Size(); }
    const LcOaPathLink *GetPath(int i) const { return m_paths[i]; }
    const LcOaPathLink *GetSelectedPath() const { return m_paths.Empty() ? nullptr : m_paths[0]; }
    int IsNoneSelected() const { return m_paths.Empty() ? 1 : 0; }
    int IsEmptySet() const { return IsNoneSelected(); }
    int IsPathSelected(const LcOaPathLink *path) const { return IsPathInSet(path); }
    // The base path's link is stored; a base path without a link is not.
    int IsPathSelected(const LcOaBasePath *path) const;
    int IsPathSelected(std::nullptr_t) const { return 0; }
    // Every path of other is stored here (1 for an empty other).
    int IsSelectionSelected(const LcOpSelection &other) const;
    // Some stored path is the path or an ancestor of it.
    int IsContained(const LcOaPathLink *path) const;
    // The same for the base path's link; one without a link is contained
    // by nothing.
    int IsContained(const LcOaBasePath *path) const;
    int IsContained(std::nullptr_t) const { return 0; }
    // Every path of other is contained (1 for an empty other).
    int IsContained(const LcOpSelection &other) const;
    int IsAnyContained(const LcOpSelection &other) const;
    // A path of either selection is contained by the other.
    int IsContentsIntersected(const LcOpSelection &other) const;
    // Some stored path ends at the node.
    int IsTailSelected(const LcOaNode *node) const;
    // The node is a stored path's tail or lies below one in the node graph.
    int IsTailContained(const LcOaNode *node) const;
    // Selecting the paths is selecting their tails: no node on a stored
    // path but a partition is shared.
    int IsPathTailsSelected() const;
    // The whole model: one path without a parent.
    int IsAllSelected() const;
    // No stored path contains another.
    int IsDisjoint() const;
    // The union of the paths' boxes; empty for an empty selection.
    LcLBox3f BoundingBox(int mode) const;

    // Same paths in the same order.
    int operator==(const LcOpSelection &other) const { return m_paths == other.m_paths ? 1 : 0; }
    int operator!=(const LcOpSelection &other) const { return !(*this == other); }

    void AddPath(const LcOaPathLink *path) { AddPathToSet(path, 0); }
    // The base path's link; nothing for a base path without one.
    void AddPath(const LcOaBasePath *path);
    // A null path of either kind is ignored.
    void AddPath(std::nullptr_t) {}
    void AddPaths(const LcUConstPtrVector<LcOaPathLink> &paths) { AddPathsToSet(paths, 0); }
    void AddPathKnownUnique(const LcOaPathLink *path) { AddPathToSet(path, 1); }
    void AddPathKnownUnique(const LcOaBasePath *path);
    void AddPathKnownUnique(std::nullptr_t) {}
    void AddPathsKnownUnique(const LcUConstPtrVector<LcOaPathLink> &paths) { AddPathsToSet(paths, 1); }
    // As AddPathsKnownUnique, but an empty selection takes the room of paths
    // holding no null, leaving paths empty, instead of copying them.
    void TakePathsKnownUnique(LcUConstPtrVector<LcOaPathLink> *paths);
    void RemovePath(const LcOaPathLink *path) { RemovePathFromSet(path); }
    void RemovePath(const LcOaBasePath *path);
    void RemovePath(std::nullptr_t) {}
    void RemovePath(int i) { m_paths.Erase(m_paths.Begin() + i); }
    void TogglePath(const LcOaPathLink *path);
    void TogglePath(const LcOaBasePath *path);
    void TogglePath(std::nullptr_t) {}
    void SelectNone() { ClearSet(); }
    // Every instance of the node, in instance order.
    void AddAllWithTail(LcOaNode *node);
    void RemoveAllWithTail(const LcOaNode *node);
    // Every instance of every stored path's tail.
    void SelectPathTails();
    // Drops the paths another stored path contains.
    void MakeDisjoint();
    // Disjoint, then whole families of children replaced by their parent.
    void Minimize();
    // out: the paths, minimized; this selection is unchanged.
    void MakeContainingSet(LcUConstPtrVector<LcOaPathLink> *out) const;

    // Exact-path set operations.
    void UniteSelection(const LcOpSelection &other);
    void IntersectSelection(const LcOpSelection &other);
    void SubtractSelection(const LcOpSelection &other);
    // Set operations on what the paths contain.
    void UniteContents(const LcOpSelection &other);
    void IntersectContents(const LcOpSelection &other);
    // Removes everything at or below any path of other; a stored ancestor
    // of such a path is split into what remains of it.
    void SubtractContents(const LcOpSelection &other);

    // Iterators (see LcOpSelectPathIt): the stored paths; the first stored
    // path of each tail node; every link at or below a stored path, each
    // once; the first of those for each node (BeginTail is the same walk).
    // Begin is at the first element of its sequence, End at its end.
    LcOpSelectPathIt BeginPathSelected() const;
    LcOpSelectPathIt EndPathSelected() const;
    LcOpSelectPathIt BeginTailSelected() const;
    LcOpSelectPathIt EndTailSelected() const;
    LcOpSelectPathIt BeginPathContained() const;
    LcOpSelectPathIt EndPathContained() const;
    LcOpSelectPathIt BeginTailContained() const;
    LcOpSelectPathIt EndTailContained() const;
    LcOpSelectPathIt BeginTail() const { return BeginTailContained(); }
    LcOpSelectPathIt EndTail() const { return EndTailContained(); }

    // Validation drops the links the model no longer holds; a prewrite
    // enters the links into the path link map of the write that follows.
    void UpdateModel(LcOpModelAction *action);

    // The links as numbers of the stream's path link map (which must know
    // them: the prewrite of UpdateModel enters them). A stream without an
    // object archive context cannot carry links and gets error 16.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream, unsigned version);

    // The third-version layout: Boolean 0, Int32 count, each path (through
    // the document's path map when one is given, else in implicit form),
    // Int32 0 tail entries. AddWritePathTK3 enters the paths into the map
    // before the write.
    void AddWritePathTK3(LcOaPathMap *map) const;
    void WriteImplicitTK3(LcUWriteStream *stream, int useRedundantBits, const LcOaPathMap *map) const;
    // Paths that do not resolve are left out; a negative count, or a tail
    // entry whose first path does not resolve, sets stream error 16. Paths
    // are searched for as in any document, whatever version says (the
    // stream's own read version decides the layout).
    void ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned version,
                         const LcOaPathMap *map);

private:
    int IsPathInSet(const LcOaPathLink *path) const;
    void AddPathToSet(const LcOaPathLink *path, int knownUnique);
    void AddPathsToSet(const LcUConstPtrVector<LcOaPathLink> &paths, int knownUnique);
    void RemovePathFromSet(const LcOaPathLink *path);
    void ClearSet() { m_paths.Clear(); }

    LcUConstPtrVector<LcOaPathLink> m_paths;
};
