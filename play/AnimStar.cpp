/*
 * Supplies a key icon: create binds the class before making an instance, and _change_key swaps in
 * the artwork of one kind, held in keyBmp until the next change.
 */
#include "play/AnimStar.h"

#include "app/BitmapDataMaster.h"
#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/library/Library.h"

void AnimStar::bind(platform::Library& library) {
    if (library.has(kClassName) && !library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<AnimStar>(); });
}

std::shared_ptr<AnimStar> AnimStar::create() {
    bind(Main::hub().library);
    return createLibraryInstance<AnimStar>(kClassName);
}

void AnimStar::_change_key(int kind) {
    removeChildren();
    auto data = hub_.bitmapDataMaster.getKagi(kind);
    keyBmp = std::make_shared<platform::Bitmap>(data, true);
    // Without data an empty bitmap is still added. An image 60 wide goes to x -30.
    if (data) {
        keyBmp->x = -data->width() / 2.0;
        keyBmp->y = -data->height() / 2.0;
    }
    addChild(keyBmp);
}

void AnimStar::_remove() {
    BaseStar::_remove();
    if (keyBmp) keyBmp->removeFromParent();
}
