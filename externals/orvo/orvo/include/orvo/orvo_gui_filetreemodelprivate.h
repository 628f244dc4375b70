#pragma once
// The deferred work of the folder tree on the GUI thread: nodes wait in a queue for the check
// whether they have sub-folders, handled in short batches (the most recently added first), and
// any number of additions within one turn of the GUI thread give one change notice. Each of the
// two notifications is queued at most once at a time.

#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"

namespace orvo {

class FileTreeModel;
class TreeModelNode;

class FileTreeModelPrivate : public GuardedObject
{
public:
    /// A batch ends after this many nodes, or when it has run longer than kBatchMicroseconds.
    static constexpr int kBatchNodes = 32;
    static constexpr long kBatchMicroseconds = 2000;

    explicit FileTreeModelPrivate(FileTreeModel* model);
    ~FileTreeModelPrivate() override;

    /// Queues the node unless it waits already, and the next batch unless one is queued.
    void enqueue(TreeModelNode* node);
    /// One batch; queues the next when nodes remain.
    void populateNext();
    /// Queues one change notice unless one is queued.
    void postChanged();
    void notifyChanged();
    /// Forgets the node (and everything below it) before it leaves the tree.
    void forget(const TreeModelNode* node);

    FileTreeModel* model;
    std::vector<RCPtr<TreeModelNode>> queue;
    Signal<> populateSignal;
    bool populatePosted = false;
    Signal<> changedSignal;
    bool changedPosted = false;
};

} // namespace orvo
