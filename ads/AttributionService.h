#pragma once
// The install-attribution service, an outside SDK behind a native extension of its own. The game
// starts it once per launch and sends it events that carry a token alone; it never waits for an
// answer. Without the extension, or when the start fails, start-up goes on and events are dropped.
#include <string>

class AttributionConfig;

class AttributionService {
  public:
    AttributionService() = delete;

    // Hands the configuration to the SDK and starts it. Returns whether it started.
    static bool start(const AttributionConfig& config);
    // Asks the started SDK to send its first packages at once.
    static void sendFirstPackages();
    // An event with this token (no revenue, currency or parameters); dropped unless started.
    static void trackEvent(const std::string& eventToken);

    static bool started();
    // Forgets the context and the callback (a new run in the same process: tests).
    static void resetForTests();
};
