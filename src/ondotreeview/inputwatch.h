#pragma once
// OndoTreeView::InputWatch: notes whether user input reached any object while a handler ran.

#include <QObject>

namespace OndoTreeView {

// Made around a call into a handler. When a press, release, key press or touch reached any object
// meanwhile, a modal loop (a menu, a dialog) took the input, and the press the tree was following
// is over: the tree's controller then drops it (TreeController::NoteModalInput), so no phantom
// click or drag follows the release the tree never sees. Any Qt handler may open a menu, so the
// tree watches for it itself rather than asking the caller.
class InputWatch : public QObject {
public:
    InputWatch();
    ~InputWatch() override;
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    bool sawInput() const { return m_sawInput; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_sawInput = false;
};

} // namespace OndoTreeView
