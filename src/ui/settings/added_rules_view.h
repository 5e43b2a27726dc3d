#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/rule.h"
#include "ui/widgets/list_editor_page.h"
#include "viewmodel/view_model_context.h"

// The added rules page: the rules as their rule strings, added and edited through the rule
// dialog, reordered by dragging (long press), selected and deleted, and reset to what they were
// when the page opened. Every change is stored at once.

namespace ovra {
class AddedRulesViewModel;
}

namespace ovra::ui {

class AddedRulesView : public ListEditorPage
{
    Q_OBJECT

public:
    explicit AddedRulesView(const ViewModelContext &context, QWidget *parent = nullptr);

    AddedRulesViewModel *model() const { return m_model; }

    // Opens the rule dialog for a new rule, or for the rule of a row; the rule it returns is
    // stored. A stored rule without a parse is left as it is and its error shown.
    QCoro::Task<void> addOrEdit(std::optional<int> row) override;
    // Both ask first (the view model does).
    QCoro::Task<void> handleReset() override;
    // A tap on a row edits its rule, selected or not; the check box alone selects.
    void handleTap(int row) override;
    bool handlePop() override;

protected:
    void toggleSelected(int row) override;
    QCoro::Task<void> handleDelete() override;

private:
    AddedRulesView(AddedRulesViewModel *model, QWidget *parent);
    void retranslate();

    AddedRulesViewModel *m_model;
    bool m_dialogOpen = false;
};

} // namespace ovra::ui
