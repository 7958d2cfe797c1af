#pragma once
// The pop-up opened once a rewarded video has earned a hint: the part that belongs in the hinted
// slot as a grey image with a halo, and a button to go on playing.
//
// Frames: 1 is the open rest, 2 hides the button, 6 stops and hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"
#include "platform/display/Bitmap.h"

class DogaGoPop : public BasePop {
  public:
    static constexpr const char* kClassName = "DogaGoPop";
    static constexpr int kRestingFrame = 1, kLastFrame = 6;

    // Made from the document object's library (binding the class when needed); made without artwork
    // when the symbol is missing.
    static std::shared_ptr<DogaGoPop> create();

    DogaGoPop();
    std::string className() const override { return kClassName; }

    // Opens it on the grey image of the part that the slot of that stage shows.
    void _open(int world, int stage, int slot);
    // Closes it (any frame while open); also the back key.
    void _next_btn(platform::Event* e = nullptr);
    // The base teardown, the timeline stopped, the hint image out of its holder.
    void _remove() override;

    // The image shown (its data may be null when the part's image is missing).
    const std::shared_ptr<platform::Bitmap>& hintBitmap() const { return hintBmp_; }

  private:
    void showImage(int world, int stage, int part);

    std::shared_ptr<platform::Bitmap> hintBmp_;
};
