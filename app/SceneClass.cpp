/*
 * Builds a scene through Main's library, binding its class on first use, or directly, in which
 * case it must finish the instantiation itself.
 */
#include "app/SceneClass.h"

#include "app/Main.h"
#include "platform/library/Library.h"

std::shared_ptr<platform::MovieClip> SceneClass::construct(const std::string& name, Factory direct) {
    Main* main = Main::getInstance();
    if (main && main->library) {
        if (!main->library->isBound(name)) main->library->bindClass(name, direct);
        return main->library->createClip(name);
    }
    auto clip = direct();
    if (clip) clip->finishInstantiation();
    return clip;
}
