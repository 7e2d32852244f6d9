#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <functional>

// The debug log. Every line is "<function> [<line>] \n<text>", written through
// KT_LOG; the text passes redaction first, so tokens, passwords and signing secrets
// never reach the output, whoever builds the message.
namespace kit::Log {

void write(const char* function, int line, const QString& text);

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

// Private content (chat text, contacts, nearby replies) is logged only in debug builds.
bool privateContentEnabled();
void setPrivateContentEnabled(bool enabled);

}  // namespace kit::Log

#define KT_LOG(text) ::kit::Log::write(__func__, __LINE__, (text))
// For private content: the text is not even built unless enabled.
#define KT_LOG_PRIVATE(text)                                    \
    do {                                                        \
        if (::kit::Log::privateContentEnabled())                \
            ::kit::Log::write(__func__, __LINE__, (text));      \
    } while (0)
