// Height-balanced binary trees keyed by a nonzero 32-bit value, with
// nodes from the kit's free lists.
#include "ss_state.h"

#include <algorithm>

namespace
{

// A node caches the heights of both subtrees, where an empty subtree counts 0 and a leaf counts 1.
// Insert and Remove refresh these on the way back up, and Balance trusts them without walking the
// tree, so any change to a child link must be followed by an update of the matching height.
struct Node
{
    Node *left;
    Node *right;
    void *data;
    LtNat32 key;
    int leftHeight;
    int rightHeight;
};

RlFreeList *g_trees = nullptr;
RlFreeList *g_nodes = nullptr;

int Height(const Node *n)
{
    return n ? 1 + std::max(n->leftHeight, n->rightHeight) : 0;
}

// The left child takes n's place and n adopts that child's former right subtree, which keeps key
// order. Heights are set bottom up: n's left height has to be right before Height(n) is taken. The
// caller must store the returned node in the link that held n.
Node *RotateRight(Node *n)
{
    Node *l = n->left;
    n->left = l->right;
    n->leftHeight = Height(n->left);
    l->right = n;
    l->rightHeight = Height(n);
    return l;
}

Node *RotateLeft(Node *n)
{
    Node *r = n->right;
    n->right = r->left;
    n->rightHeight = Height(n->right);
    r->left = n;
    r->leftHeight = Height(n);
    return r;
}

Node *Balance(Node *n)
{
    // Inserting 30, 20, 10 gives node 30 heights 2 and 0, so one right rotation puts 20 on top.
    // Inserting 30, 10, 20 makes the left child lean right, so that child is rotated left first; a
    // single rotation would only move the imbalance across.
    if (n->leftHeight >= n->rightHeight + 2) {
        if (n->left->rightHeight > n->left->leftHeight) {
            n->left = RotateLeft(n->left);
            n->leftHeight = Height(n->left);
        }
        return RotateRight(n);
    }
    if (n->rightHeight >= n->leftHeight + 2) {
        if (n->right->leftHeight > n->right->rightHeight) {
            n->right = RotateRight(n->right);
            n->rightHeight = Height(n->right);
        }
        return RotateLeft(n);
    }
    return n;
}

// Recursion passes the parent's link by reference, so a new leaf or a rotated subtree root is
// stored straight into the tree. On allocation failure the link stays null and the tree is
// unchanged.
LtStatus Insert(Node *&place, LtNat32 key, void *data)
{
    if (!place) {
        auto *n = static_cast<Node *>(LiFreeListAllocate(g_nodes));
        if (!n)
            return 0x20000006;
        *n = Node{nullptr, nullptr, data, key, 0, 0};
        place = n;
        return 0;
    }
    Node *n = place;
    if (key == n->key) {
        // A duplicate key overwrites the data pointer; the old data is not passed to the release
        // function here.
        n->data = data;
        return 0;
    }
    LtStatus status;
    if (key < n->key) {
        status = Insert(n->left, key, data);
        n->leftHeight = Height(n->left);
    } else {
        status = Insert(n->right, key, data);
        n->rightHeight = Height(n->right);
    }
    place = Balance(n);
    return status;
}

LtStatus Remove(Node *&place, LtNat32 key, LtReleaseFunc release)
{
    Node *n = place;
    if (!n)
        return kStFailed;
    LtStatus status;
    if (key < n->key) {
        status = Remove(n->left, key, release);
        n->leftHeight = Height(n->left);
    } else if (key > n->key) {
        status = Remove(n->right, key, release);
        n->rightHeight = Height(n->right);
    } else if (!n->left || !n->right) {
        // With at most one child, that child, or null, moves up into the link before n's data is
        // released and n goes back to the free list.
        place = n->left ? n->left : n->right;
        if (release)
            release(n->data);
        LiFreeListDeallocate(g_nodes, n);
        return 0;
    } else {
        // Exchange with the in-order predecessor, then remove it below.
        Node *p = n->left;
        while (p->right)
            p = p->right;
        // Only key and data are swapped, not links. The key now sits at the rightmost node of the
        // left subtree and exceeds everything else there, so the recursive call finds it by going
        // right and meets a node without a right child.
        std::swap(n->key, p->key);
        std::swap(n->data, p->data);
        status = Remove(n->left, key, release);
        n->leftHeight = Height(n->left);
    }
    place = Balance(n);
    return status;
}

void DestroyNodes(Node *n, LtReleaseFunc release)
{
    if (!n)
        return;
    DestroyNodes(n->left, release);
    DestroyNodes(n->right, release);
    if (release)
        release(n->data);
    LiFreeListDeallocate(g_nodes, n);
}

} // namespace

struct RlBinaryTree
{
    Node *root;
    LtReleaseFunc release;
};

LtStatus RlBinaryTreeStart()
{
    if (g_trees && g_nodes)
        return 0;
    g_trees = LiFreeListCreate(0x10008, sizeof(RlBinaryTree));
    g_nodes = LiFreeListCreate(0x10009, sizeof(Node));
    // The lists are kept as a pair: if either is missing, both pointers are cleared, so a later
    // start tries again.
    if (!g_trees || !g_nodes) {
        LiFreeListDestroy(g_trees);
        LiFreeListDestroy(g_nodes);
        g_trees = g_nodes = nullptr;
        return 0x20000006;
    }
    return 0;
}

LtStatus RlBinaryTreeTerminate()
{
    if (!g_trees)
        return 0x40000082;
    LtStatus status = LiFreeListDestroy(g_nodes) | LiFreeListDestroy(g_trees);
    g_trees = g_nodes = nullptr;
    return status;
}

RlBinaryTree *LiBinaryTreeCreate(LtReleaseFunc release)
{
    auto *t = static_cast<RlBinaryTree *>(g_trees ? LiFreeListAllocate(g_trees) : nullptr);
    if (t)
        *t = RlBinaryTree{nullptr, release};
    return t;
}

LtStatus LiBinaryTreeInsert(RlBinaryTree *tree, LtNat32 key, void *data)
{
    if (!tree || key == 0)
        return 0;
    return Insert(tree->root, key, data);
}

LtStatus LiBinaryTreeRemove(RlBinaryTree *tree, LtNat32 key)
{
    if (!tree || key == 0)
        return 0x40000012;
    return Remove(tree->root, key, tree->release);
}

LtStatus LiBinaryTreeGetData(RlBinaryTree *tree, LtNat32 key, void **data)
{
    // The output is cleared before any return, because a null tree or zero key also gives status
    // 0. A null data argument turns the call into an existence test.
    if (data)
        *data = nullptr;
    if (!tree || key == 0)
        return 0;
    for (Node *n = tree->root; n; n = key < n->key ? n->left : n->right) {
        if (n->key == key) {
            if (data)
                *data = n->data;
            return 0;
        }
    }
    return kStFailed;
}

LtStatus LiBinaryTreeGetFirstNode(RlBinaryTree *tree, LtNat32 *key)
{
    *key = 0;
    if (!tree || !tree->root)
        return 0x40000012;
    Node *n = tree->root;
    while (n->left)
        n = n->left;
    *key = n->key;
    return 0;
}

LtStatus LiBinaryTreeGetLastNode(RlBinaryTree *tree, LtNat32 *key)
{
    *key = 0;
    if (!tree || !tree->root)
        return 0x40000012;
    Node *n = tree->root;
    while (n->right)
        n = n->right;
    *key = n->key;
    return 0;
}

LtStatus LiBinaryTreeGetNextNode(LtNat32 key, RlBinaryTree *tree, LtNat32 *next)
{
    *next = 0;
    if (!tree || !tree->root)
        return 0x40000012;
    const Node *best = nullptr;
    // Finds the smallest key above the given one, which need not be in the tree. With keys 10, 20,
    // 30, both 10 and 15 give 20, while 30 wraps round to 10, so a caller's loop must notice the
    // wrap to stop.
    for (const Node *n = tree->root; n;) {
        if (n->key > key) {
            best = n;
            n = n->left;
        } else {
            n = n->right;
        }
    }
    if (!best)
        return LiBinaryTreeGetFirstNode(tree, next);
    *next = best->key;
    return 0;
}

LtStatus LiBinaryTreeDestroy(RlBinaryTree *tree)
{
    if (!tree)
        return 0x40000012;
    DestroyNodes(tree->root, tree->release);
    LiFreeListDeallocate(g_trees, tree);
    return 0;
}

// Height of a node's subtree and the largest imbalance below it, for tests.
int RlBinaryTreeCheck(RlBinaryTree *tree, int *worstImbalance)
{
    struct Walk
    {
        static int Go(const Node *n, int &worst)
        {
            if (!n)
                return 0;
            int l = Go(n->left, worst), r = Go(n->right, worst);
            worst = std::max(worst, std::abs(l - r));
            // A stored height that differs from the measured one reports at least 1000, which sets
            // stale heights apart from real imbalance; a sound tree reports 0 or 1.
            if (l != n->leftHeight || r != n->rightHeight)
                worst = std::max(worst, 1000);
            return 1 + std::max(l, r);
        }
    };
    int worst = 0;
    int h = Walk::Go(tree ? tree->root : nullptr, worst);
    if (worstImbalance)
        *worstImbalance = worst;
    return h;
}
