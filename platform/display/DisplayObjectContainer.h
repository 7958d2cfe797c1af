#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace platform {

// An object with children, drawn in child order (later ones above). Adding a child that already has
// a parent moves it (to the top when the parent is the same). A child that is null, the container
// itself or one of its ancestors is refused: the call returns null and changes nothing. Index
// arguments out of range are refused the same way. Changing children during a traversal or a
// dispatch is safe: traversals work on a copy of the child list.
class DisplayObjectContainer : public DisplayObject {
  public:
    ~DisplayObjectContainer() override;  // clears the children's parent pointers
    std::string className() const override { return "DisplayObjectContainer"; }

    bool mouseChildren = true;
    void ignoreTouches() override {
        mouseEnabled = false;
        mouseChildren = false;
    }

    std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
    std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
    // Returns the removed child, or null when it is not a child of this container.
    std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void removeChildren();

    int numChildren() const { return static_cast<int>(children_.size()); }
    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    // First child with this exact name, or null.
    std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> getChildByNameAs(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    int getChildIndex(const std::shared_ptr<DisplayObject>& child) const;  // -1 when absent
    bool setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
    bool swapChildren(const std::shared_ptr<DisplayObject>& a, const std::shared_ptr<DisplayObject>& b);
    // True for the container itself and every descendant.
    bool contains(const DisplayObject* object) const;

    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  protected:
    void onStageChanged(bool onStage) override;

  private:
    bool canAdopt(const std::shared_ptr<DisplayObject>& child) const;
    void attach(const std::shared_ptr<DisplayObject>& child, std::size_t index);
    std::vector<std::shared_ptr<DisplayObject>> children_;
};

}  // namespace platform
