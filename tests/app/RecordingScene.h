#pragma once
// Scenes for the controller tests: each writes its lifecycle calls into one journal, as
// "<name>:<call>", with the controller's gate count at that moment where it matters.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/SceneController.h"
#include "platform/display/MovieClip.h"

struct SceneJournal {
    static std::vector<std::string>& events() {
        static std::vector<std::string> list;
        return list;
    }
    // Runs inside the next _chudan of any recording scene (the suspension tests).
    static std::function<void()>& onChudan() {
        static std::function<void()> fn;
        return fn;
    }
    static void add(const std::string& e) { events().push_back(e); }
    // Calls of _junbi and of the classes' prepareAhead (kept out of the journal: there is one in
    // every waiting frame).
    static int& junbiCalls() {
        static int n = 0;
        return n;
    }
    static int& aheadCalls() {
        static int n = 0;
        return n;
    }
};

template <class Name>
class RecordingScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = Name::value;
    RecordingScene() { SceneJournal::add(std::string(kClassName) + ":new"); }
    std::string className() const override { return kClassName; }

    void _start() override { SceneJournal::add(std::string(kClassName) + ":_start"); }
    static void prepareAhead() { ++SceneJournal::aheadCalls(); }
    void _junbi() override { ++SceneJournal::junbiCalls(); }
    void play_loop(platform::Event&) override {}
    void _remove() override { SceneJournal::add(std::string(kClassName) + ":_remove"); }
    void _delete() override { SceneJournal::add(std::string(kClassName) + ":_delete"); }
    void _taiki() override { SceneJournal::add(std::string(kClassName) + ":_taiki"); }
    void _fukki() override { SceneJournal::add(std::string(kClassName) + ":_fukki"); }
    void _chudan() override {
        SceneJournal::add(std::string(kClassName) + ":_chudan");
        if (SceneJournal::onChudan()) SceneJournal::onChudan()();
    }
    void _active() override { SceneJournal::add(std::string(kClassName) + ":_active"); }
};

struct NameA {
    static constexpr const char* value = "SceneA";
};
struct NameB {
    static constexpr const char* value = "SceneB";
};
struct NameC {
    static constexpr const char* value = "SceneC";
};
using SceneA = RecordingScene<NameA>;
using SceneB = RecordingScene<NameB>;
using SceneC = RecordingScene<NameC>;
