/*
 * Copies the shared managers from the main object at construction, then lets one timer drive the
 * exit: removal first, the scene request second. The remaining scene hooks only log.
 */
#include "app/zw_splash.h"

#include "app/Main.h"
#include "app/SceneController.h"
#include "menus/TitleScene.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"

// The pointers are copied once, so a manager that Main sets later stays null here.
zw_splash::zw_splash() {
    main = Main::getInstance();
    if (main) {
        pro = main->pro;
        soundMaster = main->soundMaster;
        myClickManager = main->myClickManager;
        sceneController = main->sceneController;
    }
}

void zw_splash::_start() {
    auto* rt = platform::Runtime::current();
    // With no runtime no timer is set, and the splash stays up.
    if (!rt) return;
    // The delayed call holds the splash weakly: a splash dropped meanwhile asks for nothing.
    rt->setTimeout(platform::bindWeak(sharedAs<zw_splash>(),
                                      [](zw_splash& self) {
                                          self._remove();
                                          // Without a controller the splash still goes, but no
                                          // scene follows.
                                          if (self.sceneController)
                                              self.sceneController->toScene(SceneClass::of<TitleScene>());
                                      }),
                   kShowMs);
}

// Does not cancel the pending timer.
void zw_splash::_remove() {
    visible = false;
    removeFromParent();
}

void zw_splash::_delete() {
    platform::log("zw_splash: _delete");
}
void zw_splash::_taiki() {
    platform::log("zw_splash: _taiki");
}
void zw_splash::_fukki() {
    platform::log("zw_splash: _fukki");
}
void zw_splash::_chudan() {
    platform::log("zw_splash: _chudan");
}
void zw_splash::_active() {
    platform::log("zw_splash: _active");
}
