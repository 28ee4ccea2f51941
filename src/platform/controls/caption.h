#pragma once
// Captions with access keys: "&" marks the access key's letter, "&&" is a literal "&". Labels show
// the parsed caption; every control's accessible name is the caption as shown, without the marks.

#include <QString>

namespace platform {

struct ShownCaption {
    QString text;          // the caption as shown, access-key marks removed
    qsizetype keyPos = -1; // index in text of the access key's letter; -1 for none
};

ShownCaption ParseCaption(const QString& caption);

// The name assistive technology reads for a control captioned `caption`: the shown text, without
// the blanks some captions carry at either end for their layout.
QString AccessibleCaption(const QString& caption);

} // namespace platform
