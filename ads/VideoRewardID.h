// Minimal version: completed by its own issue.
#pragma once
// The request for the per-network video settings on the maker's server, retried while it fails and
// held during a suspension.
class VideoRewardID {
  public:
    // Resumes a retry that a suspension held back.
    void _fukki() {}
};
