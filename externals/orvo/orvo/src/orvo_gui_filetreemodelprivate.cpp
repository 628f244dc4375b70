#include "orvo/orvo_gui_filetreemodelprivate.h"

#include <algorithm>
#include <chrono>

#include "orvo/orvo_gui_filetreemodel.h"
#include "orvo/orvo_gui_wx_app.h"

namespace orvo {

FileTreeModelPrivate::FileTreeModelPrivate(FileTreeModel* model) : model(model)
{
    populateSignal.connect(this, &FileTreeModelPrivate::populateNext);
    changedSignal.connect(this, &FileTreeModelPrivate::notifyChanged);
}

FileTreeModelPrivate::~FileTreeModelPrivate() = default;

void FileTreeModelPrivate::enqueue(TreeModelNode* node)
{
    const auto same = [node](const RCPtr<TreeModelNode>& n) { return n.get() == node; };
    if (std::none_of(queue.begin(), queue.end(), same))
        queue.emplace_back(node);
    if (!populatePosted)
    {
        populatePosted = true;
        gui::wx::App::postDelegate(populateSignal);
    }
}

void FileTreeModelPrivate::populateNext()
{
    populatePosted = false;
    if (queue.empty())
        return;
    GuardedPtr<GuardedObject> self(this);
    const auto start = std::chrono::steady_clock::now();
    bool changed = false;
    for (int done = 0; !queue.empty() && done < kBatchNodes; ++done)
    {
        RCPtr<TreeModelNode> node = queue.back();
        queue.pop_back();
        changed = model->checkSubfolders(node.get()) || changed;
        if (!self)
            return;
        const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        if (spent.count() > kBatchMicroseconds)
            break;
    }
    if (changed)
        model->notifyChanged();
    if (self && !queue.empty() && !populatePosted)
    {
        populatePosted = true;
        gui::wx::App::postDelegate(populateSignal);
    }
}

void FileTreeModelPrivate::postChanged()
{
    if (changedPosted)
        return;
    changedPosted = true;
    gui::wx::App::postDelegate(changedSignal);
}

void FileTreeModelPrivate::notifyChanged()
{
    changedPosted = false;
    model->notifyChanged();
}

void FileTreeModelPrivate::forget(const TreeModelNode* node)
{
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [node](const RCPtr<TreeModelNode>& n) { return n.get() == node || n->isWithin(node); }),
                queue.end());
}

} // namespace orvo
