// The "did you mean" search: the banded distance, and the index of a long list giving the
// very answers a plain comparison with every name gives.
#include "tavrik/views/near_names.h"

#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tavrik {
namespace {

TEST(NearNamesTest, TheBandedDistanceIsExactUpToItsLimit) {
    // At 200000 characters a full distance table would need 40 billion cells, so these cases are
    // only practical when the work stays in a narrow band around the diagonal.
    const QString longName(200000, QLatin1Char('a'));
    QString longTypo = longName;
    longTypo[100000] = QLatin1Char('b');
    const struct {
        QString a, b;
        int limit, expected;
    } cases[] = {
        {"abc", "abc", 2, 0},
        {"abc", "abd", 2, 1},
        {"abc", "ab", 2, 1},
        {"ab", "ba", 2, 2},
        {"", "ab", 2, 2},
        {"", "abc", 2, 3},            // over the limit: limit + 1
        {"kitten", "sitting", 2, 3},  // 3 edits
        {"kitten", "sitting", 1, 2},
        {"abcdef", "abcxyz", 2, 3},
        {"xabcdef", "abcdefy", 2, 2},
        {"abcdef", "abcdefgh", 1, 2},  // lengths too far apart
        {longName, longTypo, 2, 1},
        {longName, longName + QLatin1String("cc"), 2, 2},
    };
    // A distance over the limit is reported as limit + 1 and not as its real size: kitten/sitting
    // gives 3 with limit 2, but 2 with limit 1. Each pair is also tried swapped, since the order
    // of the arguments must not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a.left(20) + QLatin1Char('/') + c.b.left(20)).toStdString());
        EXPECT_EQ(CNearNames::BoundedDistance(c.a, c.b, c.limit), c.expected);
        EXPECT_EQ(CNearNames::BoundedDistance(c.b, c.a, c.limit), c.expected);
    }
}

// The rules written out plainly, every known name compared with the name in full.
int Levenshtein(const QString& a, const QString& b) {
    // One row of the distance table is kept: row[j] is the distance from the part of a read so far
    // to the first j characters of b. Before any of a is read that is j insertions.
    std::vector<int> row(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value at j - 1, which the loop is about to overwrite. For "ab"
        // and "ba" the row goes from 0 1 2 to 1 1 1 and then 2 1 2, giving 2.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<size_t>(j)];
            row[static_cast<size_t>(j)] =
                std::min({above + 1, row[static_cast<size_t>(j) - 1] + 1,
                          diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// The reference answer, in three passes of falling priority: equal but for case, then near by
// edits, then sharing a prefix. Each pass settles ties in favour of the name that comes first in
// the list, so the order of known matters.
QString PlainNearest(const QString& name, const QStringList& known) {
    for (const QString& candidate : known)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    QString nearest;
    // Starting at 3 with a strict comparison admits at most 2 edits and keeps the earlier of two
    // equally near names.
    int best = 3;
    for (const QString& candidate : known) {
        if (candidate.size() > CNearNames::kLongestCompared) continue;
        const int distance = Levenshtein(name.toCaseFolded(), candidate.toCaseFolded());
        // The edits may be at most half the candidate's length: a name of 3 letters allows 1 edit,
        // and 2 edits need at least 4 letters.
        if (distance < best && distance * 2 <= candidate.size()) {
            best = distance;
            nearest = candidate;
        }
    }
    // Names under 3 characters stop here, as such a short prefix would match too much; the
    // candidates below must meet the same minimum.
    if (!nearest.isEmpty() || name.size() < 3) return nearest;
    for (const QString& candidate : known) {
        if (candidate.size() >= 3 && (candidate.startsWith(name, Qt::CaseInsensitive) ||
                                      name.startsWith(candidate, Qt::CaseInsensitive)))
            return candidate;
    }
    return QString();
}

TEST(NearNamesTest, ALongListAnswersAsComparingEveryNameWould) {
    // Names alike in shape (one stem, numbers, a few letters), so that many share pieces,
    // and names asked for that are 0 to 3 edits away from one, in any case, cut or longer.
    std::mt19937 random(14);
    // Gives 0 to below - 1, so below must be positive. The fixed seed makes each run draw the same
    // names.
    const auto pick = [&random](int below) {
        return static_cast<int>(random() % static_cast<unsigned>(below));
    };
    const QString letters = QStringLiteral("abcdeXYZ_0123456789");
    const auto letter = [&] { return letters.at(pick(static_cast<int>(letters.size()))); };
    QStringList known;
    for (int i = 0; i < 400; ++i) {
        QString name = (i % 3 == 0) ? QStringLiteral("param_") : QString();
        const int length = 1 + pick(12);
        for (int k = 0; k < length; ++k) name += letter();
        known << name;
    }
    CNearNames near(known);
    for (int i = 0; i < 3000; ++i) {
        QString name = known.at(pick(static_cast<int>(known.size())));
        for (int edits = pick(4); edits > 0; --edits) {
            // The position may equal the length, so that an insertion can append. The other two
            // edits then do nothing, which also keeps them off an empty name.
            const int at = pick(static_cast<int>(name.size()) + 1);
            switch (pick(3)) {
                case 0:
                    name.insert(at, letter());
                    break;
                case 1:
                    if (at < name.size()) name.remove(at, 1);
                    break;
                default:
                    if (at < name.size()) name[at] = letter();
                    break;
            }
        }
        if (pick(5) == 0) name = name.toUpper();
        // Cutting to 3 to 6 characters leads many names past the distance pass and into the prefix
        // pass.
        if (pick(7) == 0) name = name.left(3 + pick(4));
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(near.Nearest(name), PlainNearest(name, known));
    }
}

TEST(NearNamesTest, NamesBeyondTheComparedLengthMatchOnlyByCaseOrPrefix) {
    const QString longName = QString(300, QLatin1Char('k'));
    QString typo = longName;
    typo[150] = QLatin1Char('x');
    QStringList known{QStringLiteral("short"), longName};
    for (int i = 0; i < 100; ++i) known << QStringLiteral("filler%1").arg(i);  // indexed
    // The same expectations run on the list of 102 names and on its first two alone, so the
    // indexed and the short search must agree.
    for (const QStringList& list : {known, known.mid(0, 2)}) {
        CNearNames near(list);
        // One edit apart, but too long to be compared, and the difference at position 150 rules
        // out a prefix match too.
        EXPECT_EQ(near.Nearest(typo), QString());
        EXPECT_EQ(near.Nearest(longName.toUpper()), longName);
        EXPECT_EQ(near.Nearest(longName + QLatin1String("tail")), longName);
        EXPECT_EQ(near.Nearest(QStringLiteral("shrt")), QStringLiteral("short"));
    }
}

}  // namespace
}  // namespace tavrik
