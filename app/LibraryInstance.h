#pragma once
// Makes an instance of a class bound to a library symbol, once the start-up has finished: from the
// document object's library when it has the symbol (binding the class there on first use, so the
// library constructs it with the given arguments while it builds the symbol), else bare, without
// artwork. The arguments reach the bound constructor through a slot that holds them only while the
// library builds this one instance; an instance the library makes elsewhere (a nested symbol) gets
// value-initialised arguments.
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "app/Main.h"
#include "platform/library/Library.h"

template <class T, class... Args>
std::shared_ptr<T> createLibraryInstance(const std::string& className, Args... args) {
    static std::tuple<Args...> pending{};
    std::shared_ptr<T> made;
    platform::Library& library = Main::hub().library;
    if (library.has(className)) {
        if (!library.isBound(className))
            library.bindClass(className, [] {
                return std::apply([](const auto&... a) { return std::make_shared<T>(a...); }, pending);
            });
        pending = std::tuple<Args...>(args...);
        made = library.template createAs<T>(className);
        pending = std::tuple<Args...>{};
    }
    if (!made) {
        made = std::make_shared<T>(args...);
        made->finishInstantiation();
    }
    return made;
}
