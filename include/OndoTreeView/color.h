#pragma once
// OndoTreeView::Color: a color as the tree keeps it, either a fixed RGB value or a slot of the
// widget's palette that follows the theme, with an optional caller's tag read back as given.

#include <QColor>
#include <QPalette>
#include <QRgb>
#include <cstdint>

namespace OndoTreeView {

/// A color the tree draws in. A fixed color is drawn as given; a palette color is looked up in
/// the widget's palette at paint time, so a palette change recolors every node that uses it
/// without the tree visiting them. A default-constructed color is none: drawing falls back to the
/// tree's color for that role. The tag is the caller's own name for the color (a program that
/// keeps colors as numbers stores its number there and reads it back exactly); the tree never
/// interprets it, and two colors are equal only when their kind, value and tag are.
class Color {
public:
    /// What a color holds.
    enum class Kind : std::uint8_t {
        None,    ///< No color: the tree's color for the role is drawn.
        Fixed,   ///< A fixed RGB value.
        Palette, ///< A role of the widget's palette, looked up at paint time.
    };

    /// No color, with the tag 0.
    constexpr Color() = default;

    /// A fixed color; its alpha is dropped, as rows are opaque.
    static Color fixed(const QColor& color, std::uint32_t tag = 0) {
        Color c;
        c.m_kind = Kind::Fixed;
        c.m_rgb = color.rgb();
        c.m_tag = tag;
        return c;
    }
    /// A color that follows the palette's role in the given group.
    static Color fromPalette(QPalette::ColorGroup group, QPalette::ColorRole role, std::uint32_t tag = 0) {
        Color c;
        c.m_kind = Kind::Palette;
        c.m_group = static_cast<std::uint8_t>(group);
        c.m_role = static_cast<std::uint8_t>(role);
        c.m_tag = tag;
        return c;
    }
    /// No color, with only a caller's tag: drawn as the fall-back, read back as the tag.
    static Color none(std::uint32_t tag) {
        Color c;
        c.m_tag = tag;
        return c;
    }

    /// What the color holds.
    Kind kind() const { return m_kind; }
    /// True for no color.
    bool isNone() const { return m_kind == Kind::None; }
    /// True for a color that follows the palette.
    bool isPaletteColor() const { return m_kind == Kind::Palette; }
    /// True for a fixed RGB value.
    bool isFixed() const { return m_kind == Kind::Fixed; }
    /// The caller's tag, as given when the color was made.
    std::uint32_t tag() const { return m_tag; }
    /// The RGB value of a fixed color (opaque); 0 for the other kinds.
    QRgb rgb() const { return m_rgb; }
    /// The palette group of a palette color.
    QPalette::ColorGroup group() const { return static_cast<QPalette::ColorGroup>(m_group); }
    /// The palette role of a palette color.
    QPalette::ColorRole role() const { return static_cast<QPalette::ColorRole>(m_role); }

    /// The color to draw with in the given palette; an invalid QColor for none.
    QColor resolve(const QPalette& palette) const {
        switch (m_kind) {
        case Kind::Fixed:
            return QColor(m_rgb);
        case Kind::Palette:
            // Opaque, as fixed colors are.
            return QColor(palette.color(group(), role()).rgb());
        case Kind::None:
            break;
        }
        return QColor();
    }

    /// True when both colors have the same kind, value and tag.
    friend bool operator==(const Color& a, const Color& b) {
        return a.m_kind == b.m_kind && a.m_tag == b.m_tag && a.m_rgb == b.m_rgb && a.m_group == b.m_group &&
               a.m_role == b.m_role;
    }
    /// True when the colors differ in kind, value or tag.
    friend bool operator!=(const Color& a, const Color& b) { return !(a == b); }

private:
    QRgb m_rgb = 0;
    std::uint32_t m_tag = 0;
    Kind m_kind = Kind::None;
    std::uint8_t m_group = 0;
    std::uint8_t m_role = 0;
};

} // namespace OndoTreeView
