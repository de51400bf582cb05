// 工具 → 暴雨强度公式编制: the compilation window, made on first use and kept, proposes
// the current place; its saved formula goes through the custom formula commands and the
// main window then shows that place with the new formula selected.
#include "gui/app/TFormStormCalc.h"
#include "ui_TFormStormCalc.h"

#include "base/CoreError.h"
#include "calc/CustomFormulaEditing.h"
#include "gui/design/TFormFormulaCompilation.h"

#include <QAction>
#include <QPointer>

namespace {

// Keeps the window between uses. A child of the main window.
class FormulaCompilationController : public QObject {
public:
    explicit FormulaCompilationController(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("FormulaCompilationController"));
    }
    QPointer<TFormFormulaCompilation> window;
};

} // namespace

void TFormStormCalc::ConnectFormulaCompilation()
{
    auto *controller = new FormulaCompilationController(this);
    QAction *action = ui->menuTools->addAction(QStringLiteral("暴雨强度公式编制"));
    action->setObjectName(QStringLiteral("mni_FormulaCompilation"));
    action->setStatusTip(QStringLiteral("由年最大降雨资料编制暴雨强度公式（GB 50014-2021 附录 B）"));

    connect(action, &QAction::triggered, this, [this, controller] {
        if (!controller->window) {
            controller->window = new TFormFormulaCompilation(this);
            controller->window->setSaveHandler([this](const CustomFormulaWriter::FormulaFields &draft) {
                if (const std::optional<QString> problem = DraftProblem(draft))
                    throw CoreError(*problem);
                const QString id = AddCustomFormula(m_core, draft);
                ReloadAndSelectFormula(draft.province, draft.city, id); // its place, the new formula selected
                return id;
            });
        }
        controller->window->proposePlace(m_core.currentProvince(), m_core.currentCity());
        controller->window->show();
        controller->window->raise();
        controller->window->activateWindow();
    });
}
