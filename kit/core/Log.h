#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <functional>

// The log, in two categories; every text passes redaction first, so tokens, passwords
// and signing secrets never reach the output, whoever builds the message.
// - Warnings and errors (KT_WARN): always written, one line each, "warning: <text>". A
//   normal run writes none.
// - The debug category (KT_LOG): requests and replies, page tags, state changes, as
//   "<function> [<line>] \n<text>". Off unless the environment sets KT_DEBUG_LOG=1.
// Other people's data (chat text, contacts, people lists) never reaches the warnings: it
// goes to the debug category, and only where private content is enabled (KT_LOG_PRIVATE).
namespace kit::Log {

void write(const char* function, int line, const QString& text);
void warn(const char* function, int line, const QString& text);

// The debug category: KT_DEBUG_LOG=1 in the environment turns it on (read once).
bool debugEnabled();
void setDebugEnabled(bool enabled);

// Masks the values of sensitive keys ("access_token=…", "\"password\":\"…\"",
// "Authorization: …") and every registered secret value wherever it stands.
QString redact(const QString& text);
QJsonValue redacted(const QJsonValue& value);
QString redactedUrl(const QUrl& url);
// A value as the log shows it under `key`: masked when the key is a sensitive one. A
// line built from these skips the search for values to mask.
QString shownValue(const QString& key, const QString& value);

// Values known to be secret at run time (the session's token, the messaging
// password, the signing secret). Empty and very short values are ignored.
void addSecret(const QString& value);
void removeSecret(const QString& value);

// Where lines go (stderr by default); tests capture them. nullptr restores stderr.
void setSink(std::function<void(const QString& line)> sink);

// Private content (chat text, contacts, nearby replies) is logged only in debug builds,
// and there only in the debug category.
bool privateContentEnabled();
void setPrivateContentEnabled(bool enabled);

}  // namespace kit::Log

// The text is not even built while its category is off.
#define KT_LOG(text)                                       \
    do {                                                   \
        if (::kit::Log::debugEnabled())                    \
            ::kit::Log::write(__func__, __LINE__, (text)); \
    } while (0)
#define KT_WARN(text) ::kit::Log::warn(__func__, __LINE__, (text))
#define KT_LOG_PRIVATE(text)                                                   \
    do {                                                                       \
        if (::kit::Log::debugEnabled() && ::kit::Log::privateContentEnabled()) \
            ::kit::Log::write(__func__, __LINE__, (text));                     \
    } while (0)
