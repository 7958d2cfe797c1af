/*
 * Keeps the ordered child list and each child's parent pointer in step, and tells children when
 * they join or leave a stage. Additions go through canAdopt, then detachment from any old parent,
 * then attach; removals clear the pointer before notifying. Listeners run inside these calls and
 * may change the list again, so both list and pointer are updated first and the child is held by a
 * shared_ptr meanwhile. Reordering sends no events.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>

#include "platform/display/Stage.h"

namespace platform {
namespace {

bool onStage(const DisplayObject* o) {
    while (const DisplayObject* p = o->parentRaw()) o = p;
    return dynamic_cast<const Stage*>(o) != nullptr;
}

}  // namespace

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children may outlive the container through other shared_ptrs, and would otherwise keep a
    // dangling parent pointer. No stage event is sent here.
    for (auto& child : children_) child->parent_ = nullptr;
}

bool DisplayObjectContainer::canAdopt(const std::shared_ptr<DisplayObject>& child) const {
    if (!child || dynamic_cast<const Stage*>(child.get())) return false;
    // Refuses the container itself and its ancestors.
    for (const DisplayObject* p = this; p; p = p->parentRaw())
        if (p == child.get()) return false;
    return true;
}

// Expects a child that canAdopt accepted and that has no parent, and an index no greater than the
// list size.
void DisplayObjectContainer::attach(const std::shared_ptr<DisplayObject>& child, std::size_t index) {
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->parent_ = this;
    if (onStage(this)) child->onStageChanged(true);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
    if (!canAdopt(child)) return nullptr;
    if (child->parent_ == this) {
        setChildIndex(child, numChildren() - 1);
        return child;
    }
    if (child->parent_) child->parent_->removeChild(child);
    attach(child, children_.size());
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child,
                                                                  int index) {
    if (!canAdopt(child)) return nullptr;
    // Within the same parent the last valid index is numChildren() - 1, while a new child may also
    // go in at numChildren(), which appends it.
    if (child->parent_ == this) return setChildIndex(child, index) ? child : nullptr;
    // Checked before detaching, so a refused index leaves the child with its old parent.
    if (index < 0 || index > numChildren()) return nullptr;
    if (child->parent_) child->parent_->removeChild(child);
    // A REMOVED_FROM_STAGE listener may have changed this container meanwhile.
    attach(child, std::min(static_cast<std::size_t>(index), children_.size()));
    return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(
    const std::shared_ptr<DisplayObject>& child) {
    int index = getChildIndex(child);
    if (index < 0) return nullptr;
    return removeChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // This copy keeps the child alive after the erase, for the notification and the return value.
    std::shared_ptr<DisplayObject> child = children_[static_cast<std::size_t>(index)];
    children_.erase(children_.begin() + index);
    child->parent_ = nullptr;
    if (onStage(this)) child->onStageChanged(false);
    return child;
}

void DisplayObjectContainer::removeChildren() {
    // The whole list is taken out and all parent pointers are cleared before the first event, so
    // listeners see an empty container and can add children without disturbing the loop below.
    auto gone = std::move(children_);
    children_.clear();
    for (auto& child : gone) child->parent_ = nullptr;
    if (!onStage(this)) return;
    for (auto& child : gone) child->onStageChanged(false);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (const auto& child : children_)
        if (child->name == name) return child;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const std::shared_ptr<DisplayObject>& child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i] == child) return static_cast<int>(i);
    return -1;
}

bool DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
    int from = getChildIndex(child);
    if (from < 0 || index < 0 || index >= numChildren()) return false;
    if (from == index) return true;
    auto keep = children_[static_cast<std::size_t>(from)];
    children_.erase(children_.begin() + from);
    // The index is the final position, counted after the erase: moving A from 0 to 2 in A, B, C, D
    // leaves B, C, D, and inserting at 2 gives B, C, A, D.
    children_.insert(children_.begin() + index, std::move(keep));
    return true;
}

bool DisplayObjectContainer::swapChildren(const std::shared_ptr<DisplayObject>& a,
                                          const std::shared_ptr<DisplayObject>& b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) return false;
    // Only the two slots change, so the other children keep their indices; passing the same child
    // twice changes nothing and returns true.
    std::swap(children_[static_cast<std::size_t>(ia)], children_[static_cast<std::size_t>(ib)]);
    return true;
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
    // Walks up from the object, so the cost depends on its depth, not on the size of this subtree;
    // null gives false.
    for (const DisplayObject* p = object; p; p = p->parentRaw())
        if (p == this) return true;
    return false;
}

void DisplayObjectContainer::onStageChanged(bool nowOnStage) {
    if (onStage(this) != nowOnStage) return;
    DisplayObject::onStageChanged(nowOnStage);
    // The container's own listeners have run by now and the children's may still change the list,
    // hence the copy; children that have left this container meanwhile are skipped.
    const auto children = children_;
    for (const auto& child : children)
        if (child->parent_ == this) child->onStageChanged(nowOnStage);
}

}  // namespace platform
