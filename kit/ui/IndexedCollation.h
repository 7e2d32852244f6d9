#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The current collation's section titles ("A".."Z" then "#") and the section an
// object falls into, by the first letter of the text a key function gives for it.
namespace kit {

class IndexedCollation {
public:
    static IndexedCollation& currentCollation();

    QStringList sectionTitles() const;
    QStringList sectionIndexTitles() const { return sectionTitles(); }

    // A, B, … Z → 0…25; anything else (digits, symbols, empty) → 26 ("#"). Chinese text
    // is sorted under "#" unless the key function gives its Latin spelling.
    int sectionForSectionIndexTitleAtIndex(int index) const { return index; }
    int sectionForText(const QString& key) const;

    template <typename T>
    int sectionForObject(const T& object, const std::function<QString(const T&)>& key) const
    {
        return sectionForText(key(object));
    }
};

}  // namespace kit
