/*
 * Turns property changes made inside a block into timed tracks and replays them on one shared
 * repeating timer. run() pushes a group, calls the changes, whose setters add tracks through
 * Animation::record, pops the group and schedules finish() for its end. Each tick shows the
 * current progress, while finish() shows the end values and calls the completion. All state sits
 * in one static object without locking, so calls must come from a single thread. Objects that move
 * on their own timers are held beside the tracks, and both feed the flag that tells whether
 * anything moves.
 */
#include "kit/ui/Animation.h"

#include "kit/core/Clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kit {

namespace {

// One block's timing and completion, shared by its tracks and by the scheduled finish(), which
// keeps it alive even if no track was recorded. finished starts true and turns false when another
// block takes over one of its tracks.
struct Group {
    double start = 0;
    double delay = 0;
    double duration = 0;
    int options = 0;
    std::function<void(bool)> completion;
    bool finished = true;
};

struct Track {
    QPointer<QObject> target;
    // Still matches after the target is destroyed, when the QPointer has already turned null.
    const QObject* identity = nullptr;  // compared only, never dereferenced
    QByteArray key;
    std::function<void(double)> show;
    std::shared_ptr<Group> group;
    // The track's share of its group's duration, as fractions; the defaults cover the whole.
    double relStart = 0;
    double relDuration = 1;
};

struct KeyFrameWindow {
    double start = 0;
    double duration = 1;
};

struct AnimationState {
    std::vector<std::shared_ptr<Group>> recording;  // innermost block last
    std::vector<KeyFrameWindow> windows;            // key frames being added
    std::vector<std::shared_ptr<Track>> tracks;
    std::shared_ptr<Timer> ticker;
    // A depth count, not a flag, so that nested performWithoutAnimation() calls work.
    int suppressed = 0;
    // What moves on a timer of its own, and the link that ends its motion when it is destroyed.
    QHash<const QObject*, QMetaObject::Connection> movers;
    bool shownMoving = false;
};

AnimationState& animationState()
{
    static AnimationState s;
    return s;
}

// Maps the time to the group's 0 to 1, then to the track's own share, then eases it. With start
// 10, delay 1 and duration 2, time 12 gives 0.5; a key frame starting at 0.25 and lasting 0.5 is
// then at (0.5 - 0.25) / 0.5 = 0.5 before easing. A zero duration jumps from 0 to 1 when the delay
// is over.
double progressOf(const Track& t, double now)
{
    const Group& g = *t.group;
    const double local = g.duration > 0 ? std::clamp((now - g.start - g.delay) / g.duration, 0.0, 1.0)
                                        : (now >= g.start + g.delay ? 1.0 : 0.0);
    if (t.relDuration <= 0)
        return local >= t.relStart ? 1.0 : 0.0;
    return Animation::ease(g.options, std::clamp((local - t.relStart) / t.relDuration, 0.0, 1.0));
}

// Holds back a later key frame until its turn, since showing its start value early would overwrite
// an earlier key frame of the same property. Tracks that start at 0 count as begun even during the
// delay, where they show progress 0.
bool hasBegun(const Track& t, double now)
{
    if (t.relStart <= 0)
        return true;
    const Group& g = *t.group;
    const double local = g.duration > 0 ? (now - g.start - g.delay) / g.duration : 1.0;
    return local >= t.relStart;
}

// Whether anything is moving, on the application object where a test driver that is not
// linked with the kit can read it, as an automation tool waits for the screen to settle
// before a tap.
void showMoving()
{
    AnimationState& s = animationState();
    const bool moving = Animation::isAnythingMoving();
    if (moving == s.shownMoving)
        return;
    s.shownMoving = moving;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty("kitAnimating", moving);
}

void stopTickerIfIdle()
{
    AnimationState& s = animationState();
    if (s.tracks.empty() && s.ticker) {
        s.ticker->invalidate();
        s.ticker.reset();
        // Must follow the reset, because isAnythingMoving() looks at the ticker.
        showMoving();
    }
}

void tick()
{
    const double now = Clock::now();
    // Copy: showing a value may start or cancel other tracks.
    const auto tracks = animationState().tracks;
    for (const auto& t : tracks) {
        if (!t->target) {
            std::erase(animationState().tracks, t);
            continue;
        }
        // An earlier show() in this pass may have removed this track from the live list; the copy
        // still holds it, so it is looked up again before it draws.
        if (hasBegun(*t, now) && std::find(animationState().tracks.begin(), animationState().tracks.end(),
                                           t) != animationState().tracks.end())
            t->show(progressOf(*t, now));
    }
    stopTickerIfIdle();
}

void ensureTicker()
{
    AnimationState& s = animationState();
    if (!s.ticker || !s.ticker->isValid()) {
        s.ticker = Timer::scheduled(Animation::kFrameInterval, true, tick);
        showMoving();
    }
}

void finish(const std::shared_ptr<Group>& group)
{
    AnimationState& s = animationState();
    std::vector<std::shared_ptr<Track>> mine;
    for (const auto& t : s.tracks)
        if (t->group == group)
            mine.push_back(t);
    // The tracks leave the list before their end values are shown, so a show() that records or
    // cancels cannot disturb the loop below. The ticker is also settled before the completion
    // runs, which may start a new animation.
    std::erase_if(s.tracks, [&](const auto& t) { return t->group == group; });
    for (const auto& t : mine)
        if (t->target)
            t->show(1.0);
    stopTickerIfIdle();
    if (group->completion)
        group->completion(group->finished);
}

void run(double duration, double delay, int options, const std::function<void()>& changes,
         std::function<void(bool)> completion)
{
    auto group = std::make_shared<Group>();
    group->start = Clock::now();
    group->delay = std::max(0.0, delay);
    group->duration = std::max(0.0, duration);
    group->options = options;
    group->completion = std::move(completion);
    AnimationState& s = animationState();
    s.recording.push_back(group);
    if (changes)
        changes();
    s.recording.pop_back();
    // Scheduled even when nothing was recorded or the duration is zero, so the completion comes
    // through the clock and not from inside this call.
    after(nullptr, group->delay + group->duration, [group] { finish(group); });
}

}  // namespace

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
             double delay, int options)
{
    run(duration, delay, options, changes, std::move(completion));
}

void animateKeyframes(double duration, double delay, int options, const std::function<void()>& keyframes,
                      std::function<void(bool)> completion)
{
    run(duration, delay, options, keyframes, std::move(completion));
}

void addKeyframe(double relativeStart, double relativeDuration, const std::function<void()>& changes)
{
    AnimationState& s = animationState();
    // The share is relative to the whole enclosing block. Tracks read only the innermost window,
    // so nested key frames do not scale each other.
    s.windows.push_back({std::clamp(relativeStart, 0.0, 1.0), std::clamp(relativeDuration, 0.0, 1.0)});
    if (changes)
        changes();
    s.windows.pop_back();
}

bool Animation::isRecording()
{
    const AnimationState& s = animationState();
    return !s.recording.empty() && s.suppressed == 0;
}

void Animation::record(QObject* target, const QByteArray& key, std::function<void(double)> show)
{
    if (!show)
        return;
    AnimationState& s = animationState();
    // Outside a block, or with recording suppressed, the new value is shown at once and no track
    // is kept.
    if (!isRecording() || !target) {
        show(1.0);
        return;
    }
    const auto& group = s.recording.back();
    // Another animation of the same property gives way; key frames of one block share it.
    for (const auto& t : s.tracks)
        if (t->identity == target && t->key == key && t->group != group)
            t->group->finished = false;
    // Erased only after the loop above has marked the old groups, which are found through these
    // tracks. Tracks of the current group stay, so successive key frames can drive one property.
    std::erase_if(s.tracks,
                  [&](const auto& t) { return t->identity == target && t->key == key && t->group != group; });
    if (group->duration <= 0 && group->delay <= 0) {
        show(1.0);
        return;
    }
    auto track = std::make_shared<Track>();
    track->target = target;
    track->identity = target;
    track->key = key;
    track->show = std::move(show);
    track->group = group;
    if (!s.windows.empty()) {
        track->relStart = s.windows.back().start;
        track->relDuration = s.windows.back().duration;
    }
    s.tracks.push_back(track);
    // The setter has already taken the new value, so the old one is put back on show now instead
    // of waiting for the first tick. A later key frame stays silent until its start.
    if (track->relStart <= 0)
        track->show(progressOf(*track, Clock::now()));
    ensureTicker();
}

// An empty key matches every track of the target. The group is left alone, so its completion still
// runs at the planned time, and cancelling does not set finished to false.
void Animation::cancel(QObject* target, const QByteArray& key)
{
    std::erase_if(animationState().tracks,
                  [&](const auto& t) { return t->identity == target && (key.isEmpty() || t->key == key); });
    stopTickerIfIdle();
}

bool Animation::isAnimating(const QObject* target, const QByteArray& key)
{
    const auto& tracks = animationState().tracks;
    return std::any_of(tracks.begin(), tracks.end(), [&](const auto& t) {
        return t->identity == target && (key.isEmpty() || t->key == key);
    });
}

bool Animation::recordedInThisBlock(const QObject* target, const QByteArray& key)
{
    const AnimationState& s = animationState();
    if (s.recording.empty())
        return false;
    const auto& group = s.recording.back();
    return std::any_of(s.tracks.begin(), s.tracks.end(), [&](const auto& t) {
        return t->group == group && t->identity == target && t->key == key;
    });
}

void Animation::performWithoutAnimation(const std::function<void()>& changes)
{
    ++animationState().suppressed;
    if (changes)
        changes();
    --animationState().suppressed;
}

void Animation::beginMotion(QObject* mover)
{
    AnimationState& s = animationState();
    if (!mover || s.movers.contains(mover))
        return;
    // The pointer serves only as a lookup key, so the call made while the mover is being destroyed
    // does not touch the object.
    s.movers.insert(mover, QObject::connect(mover, &QObject::destroyed, [mover] { endMotion(mover); }));
    showMoving();
}

void Animation::endMotion(const QObject* mover)
{
    AnimationState& s = animationState();
    const auto found = s.movers.constFind(mover);
    if (found == s.movers.cend())
        return;
    // Without this, each further begin and end on the same mover would leave one more connection
    // behind.
    QObject::disconnect(found.value());
    s.movers.erase(found);
    showMoving();
}

bool Animation::isAnythingMoving()
{
    const AnimationState& s = animationState();
    return (s.ticker && s.ticker->isValid()) || !s.movers.isEmpty();
}

double Animation::ease(int options, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The mask keeps just the two curve bits, so transition or other options do not affect the
    // curve. At t = 0.25, ease-in gives 0.0625, ease-out 0.4375 and the default 0.15625; all
    // curves start at 0 and end at 1.
    switch (options & (3 << 16)) {
        case AnimationOptionCurveLinear:
            return t;
        case AnimationOptionCurveEaseIn:
            return t * t;
        case AnimationOptionCurveEaseOut:
            return 1.0 - (1.0 - t) * (1.0 - t);
        default:  // ease in-out
            return t * t * (3.0 - 2.0 * t);
    }
}

}  // namespace kit
