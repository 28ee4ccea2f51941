#pragma once
// OndoTreeView::Colour: a colour as the tree keeps it, either a fixed RGB value or a slot of the
// widget's palette that follows the theme, with an optional caller's tag read back as given.

#include <QColor>
#include <QPalette>
#include <QRgb>
#include <cstdint>

namespace OndoTreeView {

/// A colour the tree draws in. A fixed colour is drawn as given; a palette colour is looked up in
/// the widget's palette at paint time, so a palette change recolours every node that uses it
/// without the tree visiting them. A default-constructed colour is none: drawing falls back to the
/// tree's colour for that role. The tag is the caller's own name for the colour (a program that
/// keeps colours as numbers stores its number there and reads it back exactly); the tree never
/// interprets it, and two colours are equal only when their kind, value and tag are.
class Colour {
public:
    /// What a colour holds.
    enum class Kind : std::uint8_t {
        None,    ///< No colour: the tree's colour for the role is drawn.
        Fixed,   ///< A fixed RGB value.
        Palette, ///< A role of the widget's palette, looked up at paint time.
    };

    /// No colour, with the tag 0.
    constexpr Colour() = default;

    /// A fixed colour; its alpha is dropped, as rows are opaque.
    static Colour fixed(const QColor& colour, std::uint32_t tag = 0) {
        Colour c;
        c.m_kind = Kind::Fixed;
        c.m_rgb = colour.rgb();
        c.m_tag = tag;
        return c;
    }
    /// A colour that follows the palette's role in the given group.
    static Colour fromPalette(QPalette::ColorGroup group, QPalette::ColorRole role, std::uint32_t tag = 0) {
        Colour c;
        c.m_kind = Kind::Palette;
        c.m_group = static_cast<std::uint8_t>(group);
        c.m_role = static_cast<std::uint8_t>(role);
        c.m_tag = tag;
        return c;
    }
    /// No colour, with only a caller's tag: drawn as the fall-back, read back as the tag.
    static Colour none(std::uint32_t tag) {
        Colour c;
        c.m_tag = tag;
        return c;
    }

    /// What the colour holds.
    Kind kind() const { return m_kind; }
    /// True for no colour.
    bool isNone() const { return m_kind == Kind::None; }
    /// True for a colour that follows the palette.
    bool isPaletteColour() const { return m_kind == Kind::Palette; }
    /// True for a fixed RGB value.
    bool isFixed() const { return m_kind == Kind::Fixed; }
    /// The caller's tag, as given when the colour was made.
    std::uint32_t tag() const { return m_tag; }
    /// The RGB value of a fixed colour (opaque); 0 for the other kinds.
    QRgb rgb() const { return m_rgb; }
    /// The palette group of a palette colour.
    QPalette::ColorGroup group() const { return static_cast<QPalette::ColorGroup>(m_group); }
    /// The palette role of a palette colour.
    QPalette::ColorRole role() const { return static_cast<QPalette::ColorRole>(m_role); }

    /// The colour to draw with in the given palette; an invalid QColor for none.
    QColor resolve(const QPalette& palette) const {
        switch (m_kind) {
        case Kind::Fixed:
            return QColor(m_rgb);
        case Kind::Palette:
            // Opaque, as fixed colours are.
            return QColor(palette.color(group(), role()).rgb());
        case Kind::None:
            break;
        }
        return QColor();
    }

    /// True when both colours have the same kind, value and tag.
    friend bool operator==(const Colour& a, const Colour& b) {
        return a.m_kind == b.m_kind && a.m_tag == b.m_tag && a.m_rgb == b.m_rgb && a.m_group == b.m_group &&
               a.m_role == b.m_role;
    }
    /// True when the colours differ in kind, value or tag.
    friend bool operator!=(const Colour& a, const Colour& b) { return !(a == b); }

private:
    QRgb m_rgb = 0;
    std::uint32_t m_tag = 0;
    Kind m_kind = Kind::None;
    std::uint8_t m_group = 0;
    std::uint8_t m_role = 0;
};

} // namespace OndoTreeView
