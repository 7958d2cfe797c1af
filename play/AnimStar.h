#pragma once
// A flying icon that shows a key: the flying key of the clear pop-up and its key icons.
#include <memory>
#include <string>

#include "platform/display/Bitmap.h"
#include "play/BaseStar.h"

namespace platform {
class Library;
}

class AnimStar : public BaseStar {
  public:
    static constexpr const char* kClassName = "AnimStar";

    // Binds the class to its symbol in the library, once (before clips that hold AnimStar
    // children are made).
    static void bind(platform::Library& library);
    // A key clip made from the document object's library; made without artwork when the symbol is
    // missing.
    static std::shared_ptr<AnimStar> create();

    AnimStar() = default;
    std::string className() const override { return kClassName; }

    // Replaces every child with the key image of that kind, centred on the origin.
    void _change_key(int kind);
    // The base teardown, then the key image is taken off.
    void _remove() override;

    std::shared_ptr<platform::Bitmap> keyBmp;
};
