/*
 * Sorts text into 27 sections by its first letter after trimming, with the fallback index 26
 * matching the place of "#" in the titles.
 */
#include "kit/ui/IndexedCollation.h"

namespace kit {

IndexedCollation& IndexedCollation::currentCollation()
{
    static IndexedCollation collation;
    return collation;
}

QStringList IndexedCollation::sectionTitles() const
{
    QStringList titles;
    for (char c = 'A'; c <= 'Z'; ++c)
        titles << QString(QChar(c));
    titles << QStringLiteral("#");
    return titles;
}

int IndexedCollation::sectionForText(const QString& key) const
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return 26;
    // Fold accents and case: "é" sorts under E as the platform's collation does.
    const QString folded = trimmed.left(1).normalized(QString::NormalizationForm_D).toUpper();
    // Decomposition turns "é" into E followed by a combining accent, so the first character is the
    // bare letter.
    const QChar c = folded.at(0);
    if (c >= u'A' && c <= u'Z')
        return c.unicode() - u'A';
    return 26;
}

}  // namespace kit
