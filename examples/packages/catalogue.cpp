/*
 * Builds a made-up package catalogue by walking a fixed table of groups and sections and filling
 * each section with randomly composed packages. All the draws come from one generator that starts
 * from a constant and is local to the call, so repeated calls return equal catalogues. The draws
 * form a single sequence: adding, removing or reordering one changes everything generated after
 * it.
 */
#include "catalogue.h"

#include <QStringList>
#include <array>
#include <cstdint>

namespace {

// A small linear congruential generator: the same catalogue on every machine.
class Dice {
public:
    std::uint32_t next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of a generator modulo 2^32 repeat after short cycles, and below() takes a
        // remainder that would expose them, so the lowest eight are dropped.
        return m_state >> 8;
    }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t m_state = 20261225u;
};

struct GroupPlan {
    const char* name;
    std::array<const char*, 4> sections;
};

constexpr std::array<GroupPlan, 10> kGroups{{
    {"Development", {"Compilers", "Debuggers", "Libraries", "Version control"}},
    {"Editors", {"Text editors", "Word processors", "Hex editors", "Outliners"}},
    {"Graphics", {"Painting", "Vector drawing", "Photo tools", "Viewers"}},
    {"Internet", {"Web browsers", "Mail clients", "Chat", "File transfer"}},
    {"Multimedia", {"Audio players", "Video players", "Sound editors", "Codecs"}},
    {"Office", {"Spreadsheets", "Presentations", "Calendars", "Finance"}},
    {"Science", {"Mathematics", "Astronomy", "Chemistry", "Statistics"}},
    {"System", {"Shells", "Monitors", "Backup", "File systems"}},
    {"Games", {"Puzzles", "Board games", "Strategy", "Arcade"}},
    {"Fonts", {"Serif", "Sans serif", "Monospace", "Symbols"}},
}};

constexpr std::array<const char*, 24> kStems{"arc",    "bolt",   "cedar", "delta",  "ember",  "flux",
                                             "glyph",  "harbor", "iris",  "jade",   "kite",   "lumen",
                                             "maple",  "nova",   "orbit", "pixel",  "quill",  "raven",
                                             "sprout", "tide",   "umbra", "vortex", "willow", "zephyr"};
constexpr std::array<const char*, 12> kEndings{"",      "-core", "-tools", "-gtk",  "-qt",   "-cli",
                                               "-data", "-doc",  "-utils", "-lite", "-plus", "-dev"};

} // namespace

std::vector<Group> MakeCatalogue() {
    Dice dice;
    std::vector<Group> catalogue;
    for (const GroupPlan& plan : kGroups) {
        Group group{QString::fromLatin1(plan.name), {}};
        for (const char* sectionName : plan.sections) {
            Section section{QString::fromLatin1(sectionName), {}};
            // 60 to 89 packages; over 40 sections averaging 74.5 that makes about 2,980.
            const int count = 60 + dice.below(30);
            for (int i = 0; i < count; ++i) {
                // The bounds 24 and 12 must match the sizes of the word arrays. Separate
                // statements fix the order of the three draws.
                const QString stem = QString::fromLatin1(kStems[static_cast<std::size_t>(dice.below(24))]);
                const QString other = QString::fromLatin1(kStems[static_cast<std::size_t>(dice.below(24))]);
                const QString ending =
                    QString::fromLatin1(kEndings[static_cast<std::size_t>(dice.below(12))]);
                Package p;
                // No word contains a digit, so the index keeps names distinct within a section:
                // "arc", "bolt", "-qt" and 7 give "arcbolt-qt7".
                p.name = stem + other + ending + QString::number(i);
                p.summary = QStringLiteral("%1 for %2").arg(section.name.toLower(), group.name.toLower());
                p.sizeKiB = 40 + dice.below(40'000);
                section.packages.push_back(std::move(p));
            }
            group.sections.push_back(std::move(section));
        }
        catalogue.push_back(std::move(group));
    }
    return catalogue;
}
