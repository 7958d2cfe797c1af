#pragma once
// The scene interface. The scene controller calls these in a fixed order: _remove when a change away
// from the scene is requested, _delete at the curtain's swap frame, _start (or _fukki for a scene
// that returns from being parked) when the frame-rate gate passes after the scene was built, with
// _junbi in each frame between (the curtain still covers the scene); _chudan and _active reach only
// the started scene.
#include "platform/display/Event.h"

class IFScene {
  public:
    virtual ~IFScene() = default;

    // Once, when the gate passes after the scene was built: start the per-frame handler, input,
    // fade-in, music and ads.
    virtual void _start() = 0;
    // Each frame after the build while the scene waits for its start (not in the build's frame nor in
    // the start's): a step of work done ahead, so that the start has less to do. Nothing by default.
    virtual void _junbi() {}
    // Every frame while started; the scene registers it for the frame event in _start and removes it
    // in _remove.
    virtual void play_loop(platform::Event& event) = 0;
    // At once when a change away from the scene is requested: stop the loop, handlers, ads, music.
    virtual void _remove() = 0;
    // At the curtain's swap frame, on the scene that is left: free everything.
    virtual void _delete() = 0;
    // When the scene is parked.
    virtual void _taiki() = 0;
    // Instead of _start, when a parked scene becomes current again.
    virtual void _fukki() = 0;
    // The application is suspended (the started scene only).
    virtual void _chudan() = 0;
    // The application resumes (only the scene that was suspended and is still started).
    virtual void _active() = 0;
};
