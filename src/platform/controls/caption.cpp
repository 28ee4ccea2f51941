// Parsing of captions with access keys.

#include "platform/controls/caption.h"

namespace platform {

// Walks the caption once, so marks vanish as the text is built. "E&xit" gives "Exit" with keyPos
// 1.
ShownCaption ParseCaption(const QString& caption) {
    ShownCaption shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            shown.text += caption[i];
            continue;
        }
        if (i + 1 >= caption.size())
            break; // a trailing "&" marks nothing
        if (caption[i + 1] == u'&') {
            shown.text += u'&';
            // Skips the pair's second "&", which would otherwise be read as a mark.
            ++i;
        } else if (shown.keyPos < 0) {
            // Only the first mark counts; later ones are just dropped.
            shown.keyPos = shown.text.size();
        }
    }
    return shown;
}

QString AccessibleCaption(const QString& caption) {
    return ParseCaption(caption).text.trimmed();
}

} // namespace platform
