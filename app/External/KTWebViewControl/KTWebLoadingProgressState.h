#pragma once

#include <QtGlobal>

// The web page's estimate of how far a page has loaded. The engine reports no progress
// of its own, so the page counts the loads it starts and finishes since the last
// top-level navigation, raises its ceiling once the document is interactive, and jumps
// to 1 when the page says it has completed. Pure arithmetic: the screen moves the bar.
class KTWebLoadingProgressState {
public:
    qint64 loadingCount = 0;     // loads started and not yet finished or failed
    qint64 maxLoadCount = 0;     // the largest loadingCount since the last reset
    bool interactive = false;    // a finished load saw the document "interactive"
    double loadingProgress = 0;  // 0 to 1

    // The share a first start slides the bar in to (single precision, as computed).
    static constexpr float kStartProgress = 0.1f;
    // From here on a move ends with the bar fading out.
    static constexpr double kCompleteThreshold = 1.0 - 1.0 / (1 << 23);

    // A new top-level web navigation: every field back to zero.
    void reset();
    // The web view started a load.
    void loadStarted();
    // A finished or failed load.
    void loadEnded() { --loadingCount; }
    // Only the first start of a page moves the bar in.
    bool startMovesBar() const { return loadingProgress < kStartProgress; }
    // The progress after one more finished load: towards 0.5 (0.9 once interactive) by
    // the share of loads still pending. A share that is not finite (a finish after a
    // reset without a start) leaves the progress where it is.
    double incrementedProgress() const;
    // Progress only grows, except for the reset to 0; answers whether it changed.
    bool setLoadingProgress(double progress);
};
