#include "kit/core/Strings.h"

#include <QHash>
#include <QRegularExpression>
#include <cstdarg>
#include <cstdio>

namespace kit::Strings {

QString cut(const QString& text, qsizetype n)
{
    if (n <= 0)
        return {};
    if (n >= text.size())
        return text;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

QString format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    QByteArray out;
    if (size > 0) {
        out.resize(size);
        std::vsnprintf(out.data(), size_t(size) + 1, fmt, again);
    }
    va_end(again);
    return QString::fromUtf8(out);
}

bool fullMatch(const QString& text, const QString& pattern)
{
    // Screens check the same few patterns on every keystroke: keep them compiled
    // (one cache per thread, so background jobs may match too).
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(pattern, re);
    }
    return it->isValid() && it->match(text).hasMatch();
}

}  // namespace kit::Strings
