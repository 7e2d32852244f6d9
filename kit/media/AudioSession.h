#pragma once

#include "kit/media/MediaError.h"

#include <QString>
#include <QStringList>
#include <functional>

// The app's shared audio session: which kind of audio it is about to make, and whether
// it holds the audio now. The desktop routes nothing by it (there is no earpiece), so
// this is state only; what was asked is recorded for tests, and tests can make a
// category change or an activation fail.
namespace kit {

class AudioSession {
public:
    static inline const QString CategoryAmbient = QStringLiteral("AVAudioSessionCategoryAmbient");
    static inline const QString CategoryPlayback = QStringLiteral("AVAudioSessionCategoryPlayback");
    static inline const QString CategoryRecord = QStringLiteral("AVAudioSessionCategoryRecord");
    static inline const QString CategoryPlayAndRecord = QStringLiteral("AVAudioSessionCategoryPlayAndRecord");

    enum class PortOverride { None, Speaker };

    static AudioSession& sharedInstance();

    QString category() const { return m_category; }
    // False (and the error) for an unknown category or a refused change.
    bool setCategory(const QString& category, MediaError* error = nullptr);
    bool isActive() const { return m_active; }
    bool setActive(bool active, bool notifyOthersOnDeactivation, MediaError* error = nullptr);
    PortOverride outputOverride() const { return m_override; }
    bool overrideOutputAudioPort(PortOverride port, MediaError* error = nullptr);

    // Asks whether the app may record; the answer may come at once or later.
    void requestRecordPermission(std::function<void(bool granted)> response);

    // --- for tests ---
    // Answers permission requests; the default grants at once.
    using PermissionProvider = std::function<void(std::function<void(bool granted)> answer)>;
    void setRecordPermissionProvider(PermissionProvider provider);
    void setCategoryChangeFails(bool fails) { m_categoryFails = fails; }
    void setActivationFails(bool fails) { m_activationFails = fails; }
    // "category <name>", "active 1|0" (with " notify" when others are told), "override speaker|none".
    QStringList requests() const { return m_requests; }
    // Back to Ambient, inactive, no override, nothing recorded or failing.
    void reset();

private:
    AudioSession() = default;

    QString m_category = CategoryAmbient;
    bool m_active = false;
    PortOverride m_override = PortOverride::None;
    PermissionProvider m_permission;
    bool m_categoryFails = false;
    bool m_activationFails = false;
    QStringList m_requests;
};

}  // namespace kit
