/*
 * Keeps the state of one shared audio session and a log of what was asked of it. Category and
 * activation changes are logged first, then either refused with an error or stored, so a refused
 * change leaves the old value in place. Port overrides are logged and stored unconditionally.
 */
#include "kit/media/AudioSession.h"

namespace kit {

namespace {
// The platform's error code for a session that refused a change.
constexpr int kSessionRefused = 560557684;  // '!int'
}  // namespace

AudioSession& AudioSession::sharedInstance()
{
    // Allocated once and not deleted here, so it stays usable while other statics are destroyed at
    // exit.
    static AudioSession* const one = new AudioSession;
    return *one;
}

bool AudioSession::setCategory(const QString& category, MediaError* error)
{
    m_requests << QStringLiteral("category ") + category;
    const bool known = category == CategoryAmbient || category == CategoryPlayback ||
                       category == CategoryRecord || category == CategoryPlayAndRecord;
    if (!known || m_categoryFails) {
        if (error)
            *error = {QStringLiteral("NSOSStatusErrorDomain"), kSessionRefused};
        return false;
    }
    m_category = category;
    return true;
}

bool AudioSession::setActive(bool active, bool notifyOthersOnDeactivation, MediaError* error)
{
    // The suffix appears only when deactivating: (false, true) logs "active 0 notify", while
    // (true, true) logs "active 1".
    m_requests << QStringLiteral("active %1%2")
                      .arg(active ? 1 : 0)
                      .arg(!active && notifyOthersOnDeactivation ? QStringLiteral(" notify") : QString());
    if (m_activationFails) {
        if (error)
            *error = {QStringLiteral("NSOSStatusErrorDomain"), kSessionRefused};
        return false;
    }
    m_active = active;
    return true;
}

bool AudioSession::overrideOutputAudioPort(PortOverride port, MediaError*)
{
    m_requests << QStringLiteral("override ") +
                      (port == PortOverride::Speaker ? QStringLiteral("speaker") : QStringLiteral("none"));
    m_override = port;
    return true;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> response)
{
    if (!response)
        return;
    // An installed provider takes over the response and decides when to answer; without one, the
    // answer comes inside this call.
    if (m_permission)
        m_permission(std::move(response));
    else
        response(true);
}

void AudioSession::setRecordPermissionProvider(PermissionProvider provider)
{
    m_permission = std::move(provider);
}

void AudioSession::reset()
{
    *this = AudioSession();
}

}  // namespace kit
