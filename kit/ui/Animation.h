#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

// View animations on the kit clock. Inside an animate() block the animatable setters
// (a view's frame and alpha, a scroll view's content offset, ...) take their new value at
// once, as the platform's model does, and record a track; what is shown then moves from
// the old value to the new one on ticks of about 60 Hz. Under a VirtualClock the tracks
// and the completions run in order as the clock advances. Anything else done inside a
// block (adding or removing a view) happens immediately.
namespace kit {

enum AnimationOption : int {
    AnimationOptionNone = 0,
    AnimationOptionBeginFromCurrentState = 1 << 2,  // always the case here: tracks start where shown
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
    // Transitions between two views (drawn plainly here: the new view takes the old one's place).
    AnimationOptionTransitionFlipFromLeft = 1 << 20,
    AnimationOptionTransitionFlipFromRight = 2 << 20,
};

// Runs `changes` now, animating what it changes over `duration` seconds after `delay`.
// `completion(finished)` runs on the kit clock when the animation ends (also when nothing
// was animated); finished is false when a later animation took over one of its tracks.
void animate(double duration, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {}, double delay = 0, int options = 0);

// Key frames: inside a animateKeyframes() block, each addKeyframe() animates its changes
// over its own share of the whole (relative start and duration, 0…1).
void animateKeyframes(double duration, double delay, int options, const std::function<void()>& keyframes,
                      std::function<void(bool finished)> completion = {});
void addKeyframe(double relativeStart, double relativeDuration, const std::function<void()>& changes);

class Animation {
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // True while the changes of an animate() block run: animatable setters record then.
    static bool isRecording();
    // An animatable property of `target` changed inside a block; `show(p)` displays the
    // value at progress p (0 = the old value, 1 = the new). It runs at once with 0, on
    // every tick and with 1 at the end. A new track on the same target and key replaces
    // the running one (which then shows nothing more).
    static void record(QObject* target, const QByteArray& key, std::function<void(double)> show);
    // Drops the running tracks of target (and key, when given) without showing their end:
    // the caller is about to show a new value itself.
    static void cancel(QObject* target, const QByteArray& key = {});
    static bool isAnimating(const QObject* target, const QByteArray& key = {});
    // True when the block being recorded already has a track for target and key (a later
    // key frame then starts from the earlier one's end value, not from what is shown).
    static bool recordedInThisBlock(const QObject* target, const QByteArray& key);
    // Runs changes with recording off (a setter inside shows its value at once).
    static void performWithoutAnimation(const std::function<void()>& changes);
    // Eased progress for linear time t in 0…1.
    static double ease(int options, double t);

    // Whatever moves content on a timer of its own (a list coasting after a flick, a date
    // wheel turning) holds the mark between beginMotion() and endMotion(), as the running
    // animations do. Either call may be repeated: a mover counts once, and a mover
    // destroyed while it moves lets go of the mark.
    static void beginMotion(QObject* mover);
    static void endMotion(const QObject* mover);
    // Whether anything moves now: an animation or a mover. The application object's
    // "kitAnimating" property says the same, for a test driver that is not linked with
    // the kit (it taps once the screen has come to rest). Pictures changing in place (a
    // spinner's spokes) do not count: they go on for as long as something loads.
    static bool isAnythingMoving();
};

}  // namespace kit
