// The known name a person most likely meant by one that is not known, for the checker's
// "did you mean": the same letters in another case, else the closest within two edits (and
// at most half the name, so that "x" does not suggest "y"), else, where asked for, one that
// begins the other ("SingleColumn", "minimum"). Among equally good names the first in the
// list wins.
//
// Asked once for every unknown name of a document, it must not compare each with every
// known one, nor long names letter by letter: edits are sought only between names of at
// most kLongestCompared characters whose lengths differ by at most two, a long list is
// indexed by pieces of its names (a name within two edits shares one of three pieces with
// it, in nearly the same place), the distance is computed in a band that stops at three,
// and all the searches of one object together do at most kSearchBudget steps; past that,
// only the case and the prefix rules still answer.
#pragma once

#include "tavrik/common/private_export.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace tavrik {

class TAVRIK_UI_PRIVATE_EXPORT CNearNames {
public:
    static constexpr int kLongestCompared = 256;
    static constexpr std::int64_t kSearchBudget = 200'000'000;

    explicit CNearNames(const QStringList& known);

    // Empty when no known name is near. `byPrefix` off: not where any name may stand.
    QString Nearest(const QString& name, bool byPrefix = true);

    // The edit distance of `a` and `b` when it is at most `limit`, else limit + 1; it looks
    // at no more than (2 * limit + 1) * min(size) pairs of letters.
    static int BoundedDistance(const QString& a, const QString& b, int limit);

private:
    struct Piece {
        std::uint64_t key;
        int index;
    };

    int NearestByEdits(const QString& folded);
    int NearestByPrefix(const QString& folded) const;
    void IndexPieces();
    int Consider(int index, const QString& folded, int best, int* bestIndex);

    QStringList m_known;
    std::vector<QString> m_folded;
    // Folded name -> its first index.
    std::vector<std::pair<QString, int>> m_sorted;
    std::vector<int> m_firstInSorted;  // segment tree of the least index over m_sorted
    std::vector<int> m_prefixLengths;  // the lengths (at least 3) that known names have
    std::vector<std::pair<std::uint64_t, int>> m_byHash;  // (length, hash) -> first index
    std::vector<Piece> m_pieces;                          // sorted by key, then index
    std::vector<std::uint64_t> m_seen;                    // the search that last looked
    std::uint64_t m_search = 0;
    std::int64_t m_budget = kSearchBudget;
    bool m_indexed = false;
};

}  // namespace tavrik
