/*
 * Supplies the main window's fixed design as plain values: form, fonts, tree settings, image-list
 * settings and menu captions. Nothing here keeps state or needs a loaded window, so frmSylvar can
 * ask for the form design both in its constructor and before any main window exists. While
 * building the controls it hands each tree its bag through ReadProperties and turns the captions
 * into menu items in the order given.
 */
#include "shell/sylvardesign.h"

#include "platform/runtime/font.h"
#include "shell/appicon.h"
#include "shell/programtitle.h"

#include <cstdint>

namespace sylvar {

platform::FontObject DesignFont() {
    // A new font object's other attributes are the design's: weight 400, character set 0, plain.
    return *platform::MakeFont(QStringLiteral("Tahoma"), 8.25);
}

platform::FormDesign MainWindowDesign() {
    platform::FormDesign design;
    design.caption = ProgramTitle();
    design.clientLeft = 1845;
    design.clientTop = 2145;
    design.clientWidth = 11085;
    design.clientHeight = 4230;
    // A fresh font object for each call, so two designs never point at the same one.
    design.font = std::make_shared<platform::FontObject>(DesignFont());
    design.icon = MainWindowIcon();
    return design;
}

// Every bag opens with the extent and closes with the font, and the switch puts the tree's own
// settings between them, which keeps the stored order.
ondo::PropertyBag TreeDesign(DesignTree tree) {
    using I = std::int32_t;
    // I{...} stores each number as a 32-bit integer while flags go in as bool; keep a setting's
    // type when changing its value.
    ondo::PropertyBag bag;
    bag.Set(QStringLiteral("_extentx"), I{4683}).Set(QStringLiteral("_extenty"), I{5741});
    // There is no default branch: a new DesignTree value without a case would get the extent and
    // font alone.
    switch (tree) {
    case DesignTree::Demo:
        bag.Set(QStringLiteral("nocustomdraw"), false)
            .Set(QStringLiteral("fullrowselect"), true)
            .Set(QStringLiteral("linestyle"), I{0})
            .Set(QStringLiteral("style"), I{3})
            .Set(QStringLiteral("labeledit"), true)
            .Set(QStringLiteral("oledropmode"), I{1})
            .Set(QStringLiteral("dragautoexpand"), I{-1});
        break;
    case DesignTree::Colours:
        bag.Set(QStringLiteral("backcolor"), I{0x00000000})
            .Set(QStringLiteral("checkboxes"), true)
            .Set(QStringLiteral("nocustomdraw"), false)
            .Set(QStringLiteral("forecolor"), I{0x00309060})
            .Set(QStringLiteral("linecolor"), I{0x00154530});
        // The selected colours are stored four times over; the last pair holds.
        for (int i = 0; i < 4; ++i)
            bag.Set(QStringLiteral("selectedbackcolor"), I{0x00309060})
                .Set(QStringLiteral("selectedforecolor"), I{0x0060F0C0});
        bag.Set(QStringLiteral("oledropmode"), I{1});
        break;
    case DesignTree::Numbers:
        bag.Set(QStringLiteral("nocustomdraw"), false)
            .Set(QStringLiteral("labeledit"), true)
            .Set(QStringLiteral("oledropmode"), I{1});
        break;
    case DesignTree::History:
        bag.Set(QStringLiteral("borderstyle"), I{0})
            .Set(QStringLiteral("nocustomdraw"), false)
            .Set(QStringLiteral("historystyle"), true)
            .Set(QStringLiteral("fullrowselect"), true)
            .Set(QStringLiteral("singlesel"), true)
            .Set(QStringLiteral("style"), I{1})
            .Set(QStringLiteral("oledropmode"), I{1});
        break;
    }
    bag.Set(QStringLiteral("font"), DesignFont());
    return bag;
}

ondo::PropertyBag ImageListDesign() {
    using I = std::int32_t;
    // The stored image data ("size" and "images") is another program's picture format, which this
    // design does not carry: the control's own eight 16 x 16 images stand in for it.
    ondo::PropertyBag bag;
    bag.Set(QStringLiteral("_extentx"), I{953})
        .Set(QStringLiteral("_extenty"), I{953})
        .Set(QStringLiteral("version"), I{0x00020000})
        .Set(QStringLiteral("keycount"), I{9})
        .Set(QStringLiteral("keys"), QString(8, QChar(0x00FF)));
    return bag;
}

// Positions are the menu indices and the "-" entries count too, so the three commands sit at 0, 2
// and 4.
std::vector<QString> ContextMenuCaptions() {
    return {QStringLiteral("&Add Child Node..."), QStringLiteral("-"),
            QStringLiteral("&Count Child Nodes..."), QStringLiteral("-"),
            QStringLiteral("&Clear Child Nodes...")};
}

} // namespace sylvar
