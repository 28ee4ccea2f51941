#pragma once
// The packages the example offers: groups of sections of packages, made up from a fixed list of
// words so that every run shows the same catalogue.
#include <QString>
#include <vector>

struct Package {
    QString name;
    QString summary;
    int sizeKiB = 0;
};

struct Section {
    QString name;
    std::vector<Package> packages;
};

struct Group {
    QString name;
    std::vector<Section> sections;
};

// About 3,000 packages in 10 groups.
std::vector<Group> MakeCatalogue();
