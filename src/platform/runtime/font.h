#pragma once
// A font object: name, size in points, weight, italic, underline, strike-through and character set.
// Shared by reference, as the program hands one object to many nodes.

#include <QFont>
#include <QString>
#include <memory>

namespace platform {

struct FontObject {
    QString Name = QStringLiteral("MS Sans Serif");
    double Size = 8.25; // points
    int Weight = 400;   // 400 normal, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Charset = 0;

    bool Bold() const { return Weight >= 600; }
    void SetBold(bool bold) { Weight = bold ? 700 : 400; }
    // The Qt font it stands for; a name the machine lacks falls back through fontconfig.
    QFont ToQFont() const;
    bool operator==(const FontObject&) const = default;
};

using FontRef = std::shared_ptr<FontObject>;

inline FontRef MakeFont(const QString& name, double size, bool italic = false) {
    auto f = std::make_shared<FontObject>();
    f->Name = name;
    f->Size = size;
    f->Italic = italic;
    return f;
}

} // namespace platform
