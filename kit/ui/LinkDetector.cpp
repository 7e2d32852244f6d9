#include "kit/ui/LinkDetector.h"

#include <QRegularExpression>

namespace kit {

QList<LinkMatch> detectLinks(const QString& text)
{
    // An address runs to the first blank, quote or angle bracket; a closing punctuation
    // mark belongs to the sentence, not to the address.
    static const QRegularExpression address(
        QStringLiteral(R"((?:https?://|www\.)[^\s<>"'\x{3000}-\x{303f}\x{ff00}-\x{ffef}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = QStringLiteral(".,;:!?)]}'");
    QList<LinkMatch> out;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString found = m.captured(0);
        while (!found.isEmpty() && trailing.contains(found.back()))
            found.chop(1);
        if (found.compare(QLatin1String("www."), Qt::CaseInsensitive) == 0 ||
            found.endsWith(QLatin1String("://")))
            continue;
        const bool bare = found.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        QUrl url(bare ? QStringLiteral("http://") + found : found, QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        out.append({int(m.capturedStart(0)), int(found.size()), url});
    }
    return out;
}

}  // namespace kit
