#include "platform/runtime/font.h"

namespace platform {

QFont FontObject::ToQFont() const {
    QFont f(Name);
    f.setPointSizeF(Size);
    // Windows weights run 100..900 like CSS; Qt 6 uses the same scale.
    f.setWeight(static_cast<QFont::Weight>(qBound(100, Weight, 900)));
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(Strikethrough);
    return f;
}

} // namespace platform
