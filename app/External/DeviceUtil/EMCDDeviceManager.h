#pragma once

#include "EMErrorDefs.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/SerialQueue.h"
#include "kit/core/Singleton.h"
#include "kit/media/SystemSound.h"
#include "kit/ui/WeakDelegate.h"

#include <QObject>
#include <QString>
#include <functional>

class EMCDDeviceManagerProximitySensorDelegate {
public:
    virtual ~EMCDDeviceManagerProximitySensorDelegate() = default;
    // YES when the phone is close to the user's ear.
    virtual void proximitySensorChanged(bool isCloseToUser) { (void)isCloseToUser; }
};

class EMCDDeviceManagerDelegate : public EMCDDeviceManagerProximitySensorDelegate {};

// Audio-session modes of the voice services.
enum EMAudioSessionMode {
    EMAudioSessionModeDefault = 0,
    EMAudioSessionModePlayback = 1,
    EMAudioSessionModeRecord = 2,
};

// The chat's device services: voice recording and playback with their AMR files, the
// proximity sensor while a voice plays, the new-message sound and vibration, and the
// microphone checks. One object for the process; the operations of each group are
// defined in internal/EMCDDeviceManager+<group>.cpp and share the state below.
class EMCDDeviceManager : public QObject {
    Q_OBJECT
public:
    static EMCDDeviceManager& sharedInstance();

    EMCDDeviceManagerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(EMCDDeviceManagerDelegate* delegate) { m_delegate = delegate; }

    // --- Media: recording to AMR, playing AMR through its WAV twin ---
    using StartCompletion = std::function<void(const EMError& error)>;
    // The AMR path (empty for none), the duration in whole seconds, the error.
    using StopCompletion =
        std::function<void(const QString& recordPath, int aDuration, const EMError& error)>;
    using PlayCompletion = std::function<void(const EMError& error)>;

    // Records into the chatbuffer folder under a plain file name (its extension
    // becomes "wav"); -102 while recording, 1010 for a name that is not a plain one.
    void asyncStartRecordingWithFileName(const QString& fileName, StartCompletion completion);
    // Converts the recording to AMR on a worker; the completion and the session's
    // restore follow on the GUI thread. -103 with nothing recording, -100 for less
    // than recordMinDuration (the recorder then runs 1 s more).
    void asyncStopRecordingWithCompletion(StopCompletion completion);
    void cancelCurrentRecording();
    bool isRecording() const;
    static double recordMinDuration() { return 1.0; }

    // Plays the file's WAV twin, made from the AMR file on a worker when missing: no
    // longer than the message's `seconds` say (0: unknown), see EMVoiceConverter.
    void asyncPlayingWithPath(const QString& aFilePath, PlayCompletion completion, int seconds = 0);
    void stopPlaying();
    void stopPlayingWithChangeCategory(bool isChange);
    bool isPlaying() const;

    EMError setupAudioSessionCategory(int session, bool isActive);
    // YES when the destination exists afterwards; NO without a source.
    bool convertAMR(const QString& amrFilePath, const QString& wavFilePath, int seconds = 0);
    bool convertWAV(const QString& wavFilePath, const QString& amrFilePath);

    // --- ProximitySensor ---
    bool isSupportProximitySensor() const { return m_isSupportProximitySensor; }
    bool isProximitySensorEnabled() const;
    bool enableProximitySensor();
    bool disableProximitySensor();
    bool isCloseToUser() const { return m_isCloseToUser; }
    void sensorStateChanged(const kit::Notification& notification);

    // --- Remind ---
    // Each sound id lives until its play has finished.
    kit::SystemSound::SoundID playNewMessageSound();
    void playVibration();

    // --- Microphone ---
    // The recorder's peak level since the last call, 0 … 1; 0 when not recording.
    double emPeekRecorderVoiceMeter();
    // NO whenever the permission answer comes later than the call.
    bool emCheckMicrophoneAvailability();

    // Fields shared by the groups.
    double recorderStartDate() const { return m_recorderStartDate; }
    double recorderEndDate() const { return m_recorderEndDate; }
    QString currCategory() const { return m_currCategory; }
    bool currActive() const { return m_currActive; }

private:
    friend class kit::Singleton<EMCDDeviceManager>;
    EMCDDeviceManager();
    void _setupProximitySensor();
    void registerNotifications();
    void unregisterNotifications();
    void playConvertedWav(const QString& wavFilePath, PlayCompletion completion);

    double m_recorderStartDate = 0;
    double m_recorderEndDate = 0;
    QString m_currCategory;
    bool m_currActive = false;
    bool m_isSupportProximitySensor = false;
    bool m_isCloseToUser = false;
    kit::WeakDelegate<EMCDDeviceManagerDelegate> m_delegate;
    // Conversions between WAV and AMR run here, off the GUI thread.
    kit::SerialQueue m_voiceQueue{QStringLiteral("voice conversion")};
    // Bumped by each play and stop: a conversion finishing for an older play plays nothing.
    quint64 m_playRequest = 0;
};
