// The model fuzzer's hostile phases: the lying model's steps, and the reactions it runs from inside
// its own methods and that handlers of the tree's and the selection model's signals run, connected
// before the adapter's and after them.

#include "modelfuzzer.h"
#include "ondotreeview/treeview_p.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <climits>

using namespace OndoTreeView;

namespace modelfuzz {

namespace {

const char* CallName(LyingModel::Call call) {
    switch (call) {
    case LyingModel::Call::Index:
        return "index()";
    case LyingModel::Call::Parent:
        return "parent()";
    case LyingModel::Call::RowCount:
        return "rowCount()";
    case LyingModel::Call::HasChildren:
        return "hasChildren()";
    case LyingModel::Call::CanFetchMore:
        return "canFetchMore()";
    case LyingModel::Call::FetchMore:
        return "fetchMore()";
    case LyingModel::Call::Data:
        return "multiData()";
    case LyingModel::Call::SetData:
        return "setData()";
    case LyingModel::Call::Flags:
        return "flags()";
    }
    return "?";
}

} // namespace

void ModelFuzzer::InstallHostility() {
    if (!m_lying)
        return;
    // Qt's own selection model and its bookkeeping of persistent indexes call index(), parent()
    // and flags() too, in the middle of their own work, which rows changed or signals sent there
    // would break: inside those the model only deletes the view or turns the adapter elsewhere, and
    // nothing that follows from there, down to the calls it makes in turn, reshapes.
    m_lying->onCall = [this](LyingModel::Call call) {
        if (call != LyingModel::Call::Index && call != LyingModel::Call::Parent &&
            call != LyingModel::Call::Flags) {
            React(CallName(call), true, true);
            return;
        }
        const Quiet unshaped(m_unshaped);
        React(CallName(call), true, false);
    };
}

void ModelFuzzer::ConnectHandlers(bool beforeAdapter) {
    TreeView* tree = m_tree;
    const QString when = beforeAdapter ? QStringLiteral(" (before the adapter)") : QString();
    auto on = [&](auto signal, const QString& name) {
        QObject::connect(tree, signal, tree, [this, name] { React(qPrintable(name), false, true); });
    };
    on(&TreeView::fetchChildren, QStringLiteral("fetchChildren") + when);
    on(&TreeView::selectedNodeChanged, QStringLiteral("selectedNodeChanged") + when);
    on(&TreeView::nodeCheckToggled, QStringLiteral("nodeCheckToggled") + when);
    if (beforeAdapter)
        return;
    on(&TreeView::expanded, QStringLiteral("expanded"));
    on(&TreeView::collapsed, QStringLiteral("collapsed"));
    on(&TreeView::labelEdited, QStringLiteral("labelEdited"));
    QObject::connect(tree, &TreeView::expandRequested, tree, [this](NodeEvent* event) {
        if (m_dice.Chance(m_hostility)) {
            m_trail.Note(QStringLiteral("expandRequested vetoed"));
            event->ignore();
            return;
        }
        React("expandRequested", false, true);
    });
    if (QItemSelectionModel* selection = m_adapter->selectionModel())
        QObject::connect(selection, &QItemSelectionModel::currentChanged, tree,
                         [this] { React("currentChanged", false, true); });
}

QModelIndex ModelFuzzer::AnyIndex() {
    const Quiet quiet(m_quiet);
    switch (m_dice.Below(6)) {
    case 0:
        return {};
    case 1:
        return m_lying ? m_lying->StaleIndex() : QModelIndex();
    case 2:
        return m_foreign->index(m_dice.Below(3), 0);
    default: {
        if (!m_lying)
            return {};
        const std::vector<LyingModel::Item*> rows = m_lying->Rows();
        if (rows.empty())
            return {};
        return m_lying->IndexOf(rows[static_cast<std::size_t>(m_dice.Below(static_cast<int>(rows.size())))]);
    }
    }
}

void ModelFuzzer::React(const char* where, bool insideModel, bool mayReshape) {
    if (WellBehaved() || m_reacting >= 3 || m_quiet > 0 || (m_lying && m_lying->InQtChange()) ||
        !m_dice.Chance(m_hostility))
        return;
    // While the tree reads a row (to paint it, among others) the model leaves the tree alone, as
    // any row source must while the tree paints (rowsource.h).
    if (insideModel && m_tree && TreeViewPrivate::get(m_tree)->model->Answering())
        return;
    if ((m_lying && m_lying->InLayoutChange()) || m_unshaped > 0)
        mayReshape = false;
    ++m_reacting;
    ++m_reactions;
    const QString in = QStringLiteral("in %1: ").arg(QLatin1String(where));
    // Without reshaping: the view deleted, another model shown, or a root index set.
    int pick = m_dice.Below(100);
    if (!mayReshape)
        pick = pick < 60 ? pick / 5 : pick < 80 ? 60 : 94;
    if (pick < 12) {
        if (m_tree) {
            m_trail.Note(in + QStringLiteral("the view deleted"));
            ++(insideModel ? m_viewsDeletedInModel : m_viewsDeletedInHandlers);
            delete m_tree.data();
        }
    } else if (pick < 42) {
        m_trail.Note(in + QStringLiteral("the model misbehaves"));
        Misbehave();
    } else if (pick < 55) {
        SendLie();
    } else if (pick < 60) {
        m_trail.Note(in + QStringLiteral("a storm of signals"));
        Storm();
    } else if (pick < 66) {
        if (m_adapter) {
            const bool none = m_dice.Chance(0.5);
            m_trail.Note(in +
                         (none ? QStringLiteral("no model shown") : QStringLiteral("the model shown again")));
            Show(none ? nullptr : m_lying.data());
        }
    } else if (pick < 72) {
        m_trail.Note(in + QStringLiteral("events processed"));
        QCoreApplication::processEvents();
    } else if (pick < 80) {
        if (!insideModel && m_tree) {
            // Behind the adapter's back.
            if (m_dice.Chance(0.3)) {
                m_trail.Note(in + QStringLiteral("the tree cleared"));
                m_tree->clear();
            } else if (const Node node = RandomNode(); !node.isNull()) {
                m_trail.Note(in + QStringLiteral("node '%1' removed").arg(node.text()));
                node.remove();
            }
        }
    } else if (pick < 86) {
        if (m_lying) {
            if (!insideModel && m_lying->Busy() == 0 && m_dice.Chance(0.5)) {
                m_trail.Note(in + QStringLiteral("the model deleted"));
                delete m_lying.data();
            } else {
                m_trail.Note(in + QStringLiteral("the model to be deleted after the step"));
                m_deleteModel = true;
            }
        }
    } else if (pick < 94) {
        // Not while the model's signal is still being heard, nor from inside its methods: Qt's
        // selection models, some yet to hear it, would be moved in the middle of their own work.
        QItemSelectionModel* selection = m_adapter ? m_adapter->selectionModel() : nullptr;
        if (insideModel || (m_lying && m_lying->IsSending()))
            selection = nullptr;
        if (selection) {
            m_trail.Note(in + QStringLiteral("the current index moved"));
            if (m_dice.Chance(0.3))
                selection->clearCurrentIndex();
            else
                selection->setCurrentIndex(AnyIndex(), QItemSelectionModel::ClearAndSelect);
        }
    } else {
        if (m_adapter) {
            m_trail.Note(in + QStringLiteral("a root index set"));
            SetRoot(AnyIndex());
        }
    }
    --m_reacting;
}

void ModelFuzzer::Misbehave() {
    LyingModel* model = m_lying;
    if (!model)
        return;
    const std::vector<LyingModel::Item*> rows = model->Rows();
    auto any = [&](bool orRoot) -> LyingModel::Item* {
        if (rows.empty() || (orRoot && m_dice.Chance(0.3)))
            return orRoot ? model->Root() : nullptr;
        return rows[static_cast<std::size_t>(m_dice.Below(static_cast<int>(rows.size())))];
    };
    const int pick = m_dice.Below(100);
    if (pick < 20) {
        LyingModel::Item* parent = any(true);
        m_trail.Note(QStringLiteral("rows inserted under '%1'").arg(parent->text));
        model->Insert(parent, m_dice.Between(0, static_cast<int>(parent->rows.size())), m_dice.Between(1, 3));
    } else if (pick < 35) {
        LyingModel::Item* parent = any(true);
        m_trail.Note(QStringLiteral("rows removed under '%1'").arg(parent->text));
        model->Remove(parent, m_dice.Below(static_cast<int>(parent->rows.size()) + 1), m_dice.Between(1, 3));
    } else if (pick < 45) {
        LyingModel::Item* item = any(false);
        LyingModel::Item* to = any(true);
        if (item && to) {
            m_trail.Note(QStringLiteral("'%1' moved under '%2'").arg(item->text, to->text));
            int row = 0;
            while (item->parent->rows[static_cast<std::size_t>(row)].get() != item)
                ++row;
            model->Move(item->parent, row, to, m_dice.Between(0, static_cast<int>(to->rows.size())));
        }
    } else if (pick < 55) {
        if (LyingModel::Item* item = any(false)) {
            m_trail.Note(QStringLiteral("'%1' renamed").arg(item->text));
            model->Rename(item, item->text + QLatin1Char('~'));
        }
    } else if (pick < 65) {
        const bool honest = m_dice.Chance(0.5);
        m_trail.Note(QStringLiteral("a branch reversed, %1")
                         .arg(honest ? "its persistent indexes moved" : "no persistent index moved"));
        model->Shuffle(any(true), honest);
    } else if (pick < 72) {
        m_trail.Note(QStringLiteral("rows changed without a word"));
        LyingModel::Item* parent = any(true);
        if (m_dice.Chance(0.5))
            model->SilentInsert(parent, m_dice.Between(0, static_cast<int>(parent->rows.size())));
        else
            model->SilentRemove(parent, m_dice.Below(static_cast<int>(parent->rows.size()) + 1));
    } else if (pick < 84) {
        switch (m_dice.Below(4)) {
        case 0:
            model->rowCountLie = m_dice.Between(-2, 3);
            m_trail.Note(QStringLiteral("rowCount() lies by %1").arg(model->rowCountLie));
            break;
        case 1:
            model->hasChildrenLies = !model->hasChildrenLies;
            m_trail.Note(QStringLiteral("hasChildren() lies: %1").arg(model->hasChildrenLies));
            break;
        case 2:
            model->parentLies = !model->parentLies;
            m_trail.Note(QStringLiteral("parent() lies: %1").arg(model->parentLies));
            break;
        default:
            model->refuseChecks = !model->refuseChecks;
            m_trail.Note(QStringLiteral("checks refused: %1").arg(model->refuseChecks));
            break;
        }
    } else if (pick < 90) {
        m_trail.Note(QStringLiteral("a lazy branch"));
        if (LyingModel::Item* item = any(false))
            item->unfetched = m_dice.Between(1, 3);
    } else {
        // A reset, with rows, told as a model should (inside its own methods, too).
        m_trail.Note(QStringLiteral("reset"));
        model->Reset(m_dice.Between(0, 8));
    }
}

void ModelFuzzer::SendLie() {
    LyingModel* model = m_lying;
    if (!model)
        return;
    const QModelIndex parent = AnyIndex();
    int first = m_dice.Between(-2, 6);
    int last = m_dice.Chance(0.1) ? INT_MAX : m_dice.Chance(0.1) ? first - 2 : first + m_dice.Between(0, 3);
    if (m_dice.Chance(0.05))
        first = INT_MIN;
    // Each a signal out of its pair, with rows the model does not have, or of another model. Out of
    // their pairs go only those that Qt's own selection model takes one at a time: it keeps what
    // it saved at rowsAboutToBeRemoved(), rowsAboutToBeMoved() and layoutAboutToBeChanged() for
    // the signal that ends them, and reads freed indexes when the pair comes apart.
    const int pick = m_dice.Below(7);
    static const char* const kNames[] = {"rowsInserted", "rowsRemoved", "move",         "modelAboutToBeReset",
                                         "modelReset",   "dataChanged", "layout change"};
    m_trail.Note(QStringLiteral("a lying %1 for %2, rows %3 to %4")
                     .arg(QLatin1String(kNames[pick]), Describe(parent))
                     .arg(first)
                     .arg(last));
    switch (pick) {
    case 0:
        model->SendInserted(parent, first, last);
        break;
    case 1:
        model->SendRemoved(parent, first, last);
        break;
    case 2:
        model->SendMove(parent, first, last, AnyIndex(), m_dice.Between(-1, 5));
        break;
    case 3:
        model->SendResetting();
        break;
    case 4:
        model->SendReset();
        break;
    case 5:
        model->SendDataChanged(parent, m_dice.Chance(0.5) ? AnyIndex() : parent);
        break;
    default:
        model->SendLayoutChange();
        break;
    }
}

void ModelFuzzer::Storm() {
    for (int i = m_dice.Between(5, 40); i > 0 && m_lying; --i) {
        LyingModel* model = m_lying;
        switch (m_dice.Below(4)) {
        case 0: {
            const QModelIndex index = AnyIndex();
            model->SendDataChanged(index, index);
            break;
        }
        case 1:
            model->SendLayoutChange();
            break;
        case 2:
            SendLie();
            break;
        default:
            if (!model->Rows().empty()) {
                LyingModel::Item* item = model->Rows().front();
                model->Rename(item, item->text);
            }
            break;
        }
    }
}

void ModelFuzzer::LyingStep() {
    LyingModel* model = m_lying;
    if (!model)
        return;
    const int pick = m_dice.Below(100);
    if (pick < 55) {
        Say(QStringLiteral("lying: misbehaves"));
        Misbehave();
    } else if (pick < 75) {
        Say(QStringLiteral("lying: a lying signal"));
        SendLie();
    } else if (pick < 82) {
        Say(QStringLiteral("lying: a storm of signals"));
        Storm();
    } else if (pick < 88) {
        Say(QStringLiteral("lying: hostility %1").arg(m_hostility));
        m_hostility = 0.01 * m_dice.Between(0, 10);
    } else {
        Say(QStringLiteral("lying: the model deleted while shown"));
        delete m_lying.data();
    }
}

} // namespace modelfuzz
