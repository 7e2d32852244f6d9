#pragma once

#include <QHashFunctions>
#include <QMetaType>

// A row in a section of a table, as the platform's index path with two indexes.
namespace kit {

struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath indexPathForRow(int row, int section) { return {section, row}; }

    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& p, size_t seed = 0) noexcept
{
    return qHashMulti(seed, p.section, p.row);
}

}  // namespace kit

Q_DECLARE_METATYPE(kit::IndexPath)
