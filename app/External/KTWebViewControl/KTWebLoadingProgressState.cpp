#include "KTWebLoadingProgressState.h"

#include <algorithm>
#include <cmath>

void KTWebLoadingProgressState::reset()
{
    loadingCount = 0;
    maxLoadCount = 0;
    interactive = false;
    loadingProgress = 0;
}

void KTWebLoadingProgressState::loadStarted()
{
    ++loadingCount;
    maxLoadCount = std::max(maxLoadCount, loadingCount);
}

double KTWebLoadingProgressState::incrementedProgress() const
{
    const float ceiling = interactive ? 0.9f : 0.5f;
    const float share = float(loadingCount) / float(maxLoadCount);
    if (!std::isfinite(share))
        return loadingProgress;
    const float current = float(loadingProgress);
    return std::min(current + (ceiling - current) * share, ceiling);
}

bool KTWebLoadingProgressState::setLoadingProgress(double progress)
{
    if (!(progress > loadingProgress || progress == 0))
        return false;
    loadingProgress = progress;
    return true;
}
