#!/usr/bin/env python3
"""Writes every ```cpp block of a Markdown guide into one C++ file, each block as the body of a
function of its own (in a scope inside its body) in a namespace of its own, so that a block may
declare what another declares too, or what the function takes. The functions take what the guide's examples assume a program has at hand: the tree (`tree`),
the window it is in (`window`) and two icons (`folderIcon`, `fileIcon`). A `#include` line in a
block goes to the top of the file. Exits non-zero when the guide holds no such block or a block is
left open.
Usage: extract_examples.py GUIDE OUTPUT"""
import sys

PRELUDE = """// Written from the guide's ```cpp blocks by tests/docs/extract_examples.py; do not edit.
#include <OndoTreeView/TreeView>
#include <OndoTreeView/Node>
#include <OndoTreeView/TreeEvents>
#include <OndoTreeView/Color>
#include <OndoTreeView/RowState>
#include <OndoTreeView/ImageSource>
#include <OndoTreeView/RowSource>
#include <OndoTreeView/ModelAdapter>
#include <OndoTreeView/Version>
#include <QtWidgets>
#include "ui_minimalwindow.h"
"""


def blocks(lines):
    """Yields (line number, lines) of each ```cpp block."""
    start, body = None, []
    for number, line in enumerate(lines, 1):
        stripped = line.strip()
        if start is None:
            if stripped == "```cpp":
                start, body = number, []
        elif stripped == "```":
            yield start, body
            start = None
        else:
            body.append(line)
    if start is not None:
        sys.exit(f"the ```cpp block opened at line {start} is never closed")


def main():
    guide, output = sys.argv[1], sys.argv[2]
    with open(guide, encoding="utf-8") as f:
        found = list(blocks(f.read().splitlines()))
    if not found:
        sys.exit(f"{guide} holds no ```cpp block")
    includes, functions = [], []
    for index, (line, body) in enumerate(found):
        code = [l for l in body if not l.startswith("#include")]
        includes += [l for l in body if l.startswith("#include")]
        functions.append(
            f"namespace guide_example_{index} {{\n"
            f"// The block at line {line} of the guide.\n"
            f"void example([[maybe_unused]] OndoTreeView::TreeView *tree, [[maybe_unused]] QWidget *window,\n"
            f"             [[maybe_unused]] const QIcon &folderIcon, [[maybe_unused]] const QIcon &fileIcon)\n"
            f"{{\n{{\n#line {line + 1} \"{guide}\"\n" + "\n".join(code) + "\n}\n}\n}\n")
    with open(output, "w", encoding="utf-8") as f:
        f.write(PRELUDE + "\n".join(dict.fromkeys(includes)) + "\n\n" + "\n".join(functions))
        # Each function is called, so that the link needs every symbol the examples use.
        f.write("\nint main(int argc, char **argv)\n{\n    if (argc > 1 && argv[1] == QStringLiteral(\"--never\")) {\n"
                "        QApplication app(argc, argv);\n        OndoTreeView::TreeView tree;\n        QIcon none;\n")
        for index in range(len(found)):
            f.write(f"        guide_example_{index}::example(&tree, &tree, none, none);\n")
        f.write("    }\n    return 0;\n}\n")
    print(f"{len(found)} examples from {guide}")


if __name__ == "__main__":
    main()
