/*
 * Finds the known name closest to a given one: the same letters in another case, then a name
 * within two edits, then, if asked, one that begins with the given name or that it begins with.
 * The constructor folds, sorts and hashes the list once, and long lists also get an index of name
 * pieces. Searches compare folded text but return the name as listed, found by its index, and the
 * lowest index wins a tie. Edit searches draw on one budget kept in the object; once it is spent
 * they stop, while the case and prefix steps still work.
 */
#include "tavrik/views/near_names.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace tavrik {

namespace {

// Lists up to this size are searched name by name; longer ones through the index.
constexpr qsizetype kScanLimit = 64;
// Sizes the rows of BoundedDistance and sets the number of pieces to at most three. PieceKey keeps
// the piece number in two bits, which has room for four.
constexpr int kMostEdits = 2;

// Polynomial hashes modulo the Mersenne prime 2^61 - 1 over UTF-16 units.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t kBase = 0x1F3D5B79;

// Since 2^61 leaves remainder 1, the bits above the low 61 are simply added to them. With both
// factors below the modulus the sum stays under twice the modulus, so one subtraction reduces it.
std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    const std::uint64_t sum =
        static_cast<std::uint64_t>(product & kModulus) + static_cast<std::uint64_t>(product >> 61);
    return sum >= kModulus ? sum - kModulus : sum;
}

std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum >= kModulus ? sum - kModulus : sum;
}

// The added 1 lets a zero code unit change the hash too; otherwise leading zero units would hash
// like an empty text.
std::uint64_t Step(std::uint64_t hash, QChar letter) {
    return AddMod(MulMod(hash, kBase), std::uint64_t{letter.unicode()} + 1);
}

std::uint64_t HashOf(const QString& text, qsizetype position, qsizetype length) {
    std::uint64_t hash = 0;
    for (qsizetype i = position; i < position + length; ++i) hash = Step(hash, text.at(i));
    return hash;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t tag) {
    return hash ^ (tag * 0x9E3779B97F4A7C15ull);
}

// Ties a piece's hash to the length of its name and its place in it, so the same letters elsewhere
// rarely give the same key. Equal keys only propose a candidate; Consider measures the real
// distance.
std::uint64_t PieceKey(qsizetype length, int piece, std::uint64_t hash) {
    return Mix(hash, (static_cast<std::uint64_t>(length) << 2) | static_cast<std::uint64_t>(piece));
}

std::uint64_t PrefixKey(qsizetype length, std::uint64_t hash) {
    return Mix(hash, ~static_cast<std::uint64_t>(length));
}

// At most half the name: "x" must not suggest "y".
int MostEditsFor(qsizetype length) {
    // Length 1 allows no edit, lengths 2 and 3 allow one, and 4 or more allow two.
    return static_cast<int>(std::min<qsizetype>(kMostEdits, length / 2));
}

// Piece `piece` of `parts` of a name of `length` letters: [start, start + size).
std::pair<qsizetype, qsizetype> PieceOf(qsizetype length, int piece, int parts) {
    // Rounding down both ends makes the pieces meet without gap or overlap: length 7 in three
    // parts starts at 0, 2 and 4, with sizes 2, 2 and 3.
    const qsizetype start = piece * length / parts;
    return {start, (piece + 1) * length / parts - start};
}

}  // namespace

CNearNames::CNearNames(const QStringList& known) : m_known(known) {
    const auto count = static_cast<size_t>(m_known.size());
    m_folded.reserve(count);
    m_sorted.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        m_folded.push_back(m_known.at(static_cast<qsizetype>(index)).toCaseFolded());
        m_sorted.emplace_back(m_folded.back(), static_cast<int>(index));
    }
    std::sort(m_sorted.begin(), m_sorted.end());
    // A tree of minimums over the sorted order: the leaves, from slot count on, hold list indexes,
    // and slot i holds the lesser of slots 2i and 2i + 1. It is filled from the back because a
    // parent needs both children first.
    m_firstInSorted.assign(2 * count, 0);
    for (size_t i = 0; i < count; ++i) m_firstInSorted[count + i] = m_sorted[i].second;
    for (size_t i = count; i-- > 1;)
        m_firstInSorted[i] = std::min(m_firstInSorted[2 * i], m_firstInSorted[2 * i + 1]);

    for (size_t index = 0; index < count; ++index) {
        const QString& folded = m_folded[index];
        // Nearest asks for three letters before it tries prefixes; known names shorter than that
        // are left out here likewise.
        if (folded.size() < 3) continue;
        m_prefixLengths.push_back(static_cast<int>(folded.size()));
        m_byHash.emplace_back(PrefixKey(folded.size(), HashOf(folded, 0, folded.size())),
                              static_cast<int>(index));
    }
    std::sort(m_prefixLengths.begin(), m_prefixLengths.end());
    m_prefixLengths.erase(std::unique(m_prefixLengths.begin(), m_prefixLengths.end()),
                          m_prefixLengths.end());
    std::sort(m_byHash.begin(), m_byHash.end());
    m_seen.assign(count, 0);
    if (m_known.size() > kScanLimit) IndexPieces();
}

void CNearNames::IndexPieces() {
    for (size_t index = 0; index < m_folded.size(); ++index) {
        const QString& folded = m_folded[index];
        const int most = MostEditsFor(folded.size());
        // A name that allows no edits can match only by case, which Nearest settles before it uses
        // the pieces.
        if (most == 0 || folded.size() > kLongestCompared) continue;
        for (int piece = 0; piece <= most; ++piece) {
            const auto [start, size] = PieceOf(folded.size(), piece, most + 1);
            m_pieces.push_back({PieceKey(folded.size(), piece, HashOf(folded, start, size)),
                                static_cast<int>(index)});
        }
    }
    std::sort(m_pieces.begin(), m_pieces.end(), [](const Piece& a, const Piece& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    m_indexed = true;
}

// The order of the steps matters: a case match costs no budget, and a prefix is tried only when no
// name is close enough by edits.
QString CNearNames::Nearest(const QString& name, bool byPrefix) {
    const QString folded = name.toCaseFolded();
    // The same letters in another case: the first of them in the list.
    const auto lower =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(folded, -1));
    if (lower != m_sorted.end() && lower->first == folded) return m_known.at(lower->second);

    const int byEdits = NearestByEdits(folded);
    if (byEdits >= 0) return m_known.at(byEdits);
    if (!byPrefix || name.size() < 3) return QString();
    const int byPrefixIndex = NearestByPrefix(folded);
    return byPrefixIndex >= 0 ? m_known.at(byPrefixIndex) : QString();
}

int CNearNames::Consider(int index, const QString& folded, int best, int* bestIndex) {
    const auto slot = static_cast<size_t>(index);
    if (m_seen[slot] == m_search) return best;
    // Marked even if the length test then rejects it: best only falls during a search, so a later
    // visit could not accept it either. Names reached through several pieces are thus measured
    // once.
    m_seen[slot] = m_search;
    const QString& candidate = m_folded[slot];
    // The limit follows the known name's length, not the searched one's. It may equal best, so
    // that a name just as near but earlier in the list can still win.
    const int limit = std::min(MostEditsFor(candidate.size()), best);
    if (limit <= 0 || std::abs(candidate.size() - folded.size()) > limit) return best;
    // Charges about one unit for each table cell: limit 2 with lengths 10 and 9 costs 5 * 9 = 45.
    // The budget may drop below zero here; the callers' loops check it.
    m_budget -= (2 * limit + 1) * std::min(candidate.size(), folded.size());
    const int distance = BoundedDistance(folded, candidate, limit);
    if (distance > limit) return best;
    if (distance < best || (distance == best && index < *bestIndex)) {
        *bestIndex = index;
        return distance;
    }
    return best;
}

int CNearNames::NearestByEdits(const QString& folded) {
    const qsizetype length = folded.size();
    if (length > kLongestCompared + kMostEdits || m_budget <= 0) return -1;
    // A new search number makes all earlier marks stale without clearing m_seen.
    ++m_search;
    int best = kMostEdits + 1;  // none yet
    int bestIndex = -1;
    if (!m_indexed) {
        for (int index = 0; index < static_cast<int>(m_folded.size()) && m_budget > 0; ++index)
            best = Consider(index, folded, best, &bestIndex);
        return bestIndex;
    }
    // The hashes of every stretch of the name, from its prefix hashes.
    std::vector<std::uint64_t> prefix(static_cast<size_t>(length) + 1, 0);
    std::vector<std::uint64_t> power(static_cast<size_t>(length) + 1, 1);
    for (qsizetype i = 0; i < length; ++i) {
        prefix[static_cast<size_t>(i) + 1] = Step(prefix[static_cast<size_t>(i)], folded.at(i));
        power[static_cast<size_t>(i) + 1] = MulMod(power[static_cast<size_t>(i)], kBase);
    }
    const auto stretch = [&](qsizetype position, qsizetype size) {
        const auto from = static_cast<size_t>(position);
        const auto to = static_cast<size_t>(position + size);
        // Takes the part before the stretch, scaled by the base to the stretch's length, off the
        // longer prefix. Adding the modulus minus that part avoids unsigned underflow, and the
        // result equals HashOf over the same letters.
        return AddMod(prefix[to], kModulus - MulMod(prefix[from], power[to - from]));
    };
    // A name within d edits of a known one holds one of its d + 1 pieces whole, moved by at
    // most d letters.
    const qsizetype shortest = std::max<qsizetype>(2, length - kMostEdits);
    const qsizetype longest = std::min<qsizetype>(kLongestCompared, length + kMostEdits);
    for (qsizetype known = shortest; known <= longest; ++known) {
        const int most = MostEditsFor(known);
        // For a searched length of 5, known lengths 3 to 7 come up, but 3 allows one edit and is
        // two away, so it is skipped.
        if (std::abs(known - length) > most) continue;
        for (int piece = 0; piece <= most; ++piece) {
            const auto [start, size] = PieceOf(known, piece, most + 1);
            // "label" is cut into "l", "ab" and "el". In "xlabel" the piece "ab" stands at 2
            // instead of 1 and is found at shift 1.
            for (int shift = -most; shift <= most; ++shift) {
                const qsizetype position = start + shift;
                if (position < 0 || position + size > length) continue;
                const std::uint64_t key = PieceKey(known, piece, stretch(position, size));
                auto it = std::lower_bound(
                    m_pieces.begin(), m_pieces.end(), key,
                    [](const Piece& entry, std::uint64_t value) { return entry.key < value; });
                for (; it != m_pieces.end() && it->key == key; ++it) {
                    // Each hit costs a unit even if its name was already measured, so a long run
                    // of equal keys also ends. The best found so far is then returned.
                    if (--m_budget <= 0) return bestIndex;
                    best = Consider(it->index, folded, best, &bestIndex);
                }
            }
        }
    }
    return bestIndex;
}

int CNearNames::NearestByPrefix(const QString& folded) const {
    // Known names that begin with the name: one stretch of the sorted names.
    auto from = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(folded, -1));
    auto to = std::partition_point(from, m_sorted.end(), [&folded](const auto& entry) {
        return entry.first.startsWith(folded);
    });
    const auto count = m_sorted.size();
    int least = std::numeric_limits<int>::max();
    // Climbs from the leaves of the half-open range. An odd low or an odd high marks a node at the
    // edge whose parent reaches outside the range, so it is taken by itself. With eight names,
    // leaves 9 to 11 are covered by slot 9 and then slot 5.
    for (size_t low = static_cast<size_t>(from - m_sorted.begin()) + count,
                high = static_cast<size_t>(to - m_sorted.begin()) + count;
         low < high; low /= 2, high /= 2) {
        if (low & 1) least = std::min(least, m_firstInSorted[low++]);
        if (high & 1) least = std::min(least, m_firstInSorted[--high]);
    }
    int bestIndex = least == std::numeric_limits<int>::max() ? -1 : least;
    // Known names the name begins with: one look-up for each length known names have.
    std::uint64_t hash = 0;
    qsizetype hashed = 0;
    for (const int length : m_prefixLengths) {
        // An equal length would mean the same name, which Nearest has already returned.
        if (length >= folded.size()) break;
        while (hashed < length) hash = Step(hash, folded.at(hashed++));
        // The lengths ascend, so the hash grows along the name and each letter is hashed once at
        // most.
        const std::uint64_t key = PrefixKey(length, hash);
        const auto it = std::lower_bound(m_byHash.begin(), m_byHash.end(), std::make_pair(key, -1));
        if (it == m_byHash.end() || it->first != key) continue;
        if (bestIndex >= 0 && it->second >= bestIndex) continue;
        // Equal hashes do not prove equal text, so the letters are compared before the index is
        // taken.
        if (folded.startsWith(m_folded[static_cast<size_t>(it->second)])) bestIndex = it->second;
    }
    return bestIndex;
}

int CNearNames::BoundedDistance(const QString& a, const QString& b, int limit) {
    // The rows are arrays sized for kMostEdits; a larger limit would write past them.
    limit = std::clamp(limit, 0, kMostEdits);
    const int over = limit + 1;
    const qsizetype sizeA = a.size();
    const qsizetype sizeB = b.size();
    if (std::abs(sizeA - sizeB) > limit) return over;
    // Row i holds the distances of a's first i letters to b's first j, for j within `limit`
    // of i: slot k is j = i + k - limit.
    constexpr int kWidth = 2 * kMostEdits + 1;
    const int width = 2 * limit + 1;
    std::array<int, kWidth> previous;
    std::array<int, kWidth> current;
    previous.fill(over);
    current.fill(over);
    for (int j = 0; j <= limit && j <= sizeB; ++j) previous[static_cast<size_t>(j + limit)] = j;
    for (qsizetype i = 1; i <= sizeA; ++i) {
        int rowLeast = over;
        for (int k = 0; k < width; ++k) {
            const qsizetype j = i + k - limit;
            int value = over;
            if (j == 0) {
                value = i <= limit ? static_cast<int>(i) : over;
            } else if (j > 0 && j <= sizeB) {
                const auto slot = static_cast<size_t>(k);
                // The band moves one letter right with each row, so the same slot of the previous
                // row is the diagonal neighbour, the next slot is the cell above, and the slot
                // before in this row is the cell to the left.
                const int substitution = previous[slot] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
                const int deletion = (k + 1 < width ? previous[slot + 1] : over) + 1;
                const int insertion = (k > 0 ? current[slot - 1] : over) + 1;
                value = std::min({substitution, deletion, insertion, over});
            }
            current[static_cast<size_t>(k)] = value;
            rowLeast = std::min(rowLeast, value);
        }
        // Later rows cannot fall below the least value of this one, so the limit is already out of
        // reach.
        if (rowLeast > limit) return over;
        std::swap(previous, current);
    }
    // After the last swap the final row is in previous. Sizes 5 and 4 with limit 2 read slot 1,
    // and the length test at the top keeps the slot inside the band.
    return std::min(previous[static_cast<size_t>(sizeB - sizeA + limit)], over);
}

}  // namespace tavrik
