// 工具 → 暴雨强度公式编制: the compilation window, made on first use and kept, proposes
// the current place; its saved formula goes through the custom formula commands and the
// main window then shows that place with the new formula selected.
#include "gui/app/TFormStormCalc.h"
#include "ui_TFormStormCalc.h"

#include "base/CoreError.h"
#include "calc/CustomFormulaEditing.h"
#include "gui/app/MessageBoxes.h"
#include "gui/app/TPlacePicker.h"
#include "gui/design/TFormFormulaCompilation.h"

#include <QAction>
#include <QPointer>
#include <QSignalBlocker>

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

    // After the save: the places read again, the saved place chosen and its new formula
    // selected (it is the last of the place's list).
    const auto showSaved = [this](const QString &province, const QString &city, const QString &id) {
        try {
            m_core.LoadProvinces();
        } catch (const CoreError &e) {
            MessageBoxes::showError(this, e.message());
            return;
        }
        if (!m_core.customFormulaErrors().isEmpty())
            MessageBoxes::showError(this, m_core.customFormulaErrorText());
        const QStringList provinces = PlaceLists::Names(m_core.provinceList());
        if (!provinces.contains(province)) {
            LoadProvinces();
            return;
        }
        ui->cbb_Province->replaceItems(provinces, province);
        m_core.clearCurrentPlace();
        const QStringList cities = m_core.selectProvince(province);
        ui->cbb_City->replaceItems(cities, cities.contains(city) ? city : cities.value(0));
        cbb_CityChange();
        QComboBox *picker = ui->ComboBoxFormulaInCity;
        if (!picker->isEnabled())
            return;
        for (int item = 0; item < picker->count(); ++item) {
            bool ok = false;
            const int index = picker->itemData(item).toInt(&ok);
            if (!ok || index < 0 || index >= m_core.formulaList().size() ||
                m_core.formulaList().at(index).id.compare(id, Qt::CaseInsensitive) != 0)
                continue;
            if (item != picker->currentIndex()) {
                {
                    const QSignalBlocker block(picker);
                    picker->setCurrentIndex(item);
                }
                ComboBoxFormulaInCityChange();
            }
            break;
        }
    };

    connect(action, &QAction::triggered, this, [this, controller, showSaved] {
        if (!controller->window) {
            controller->window = new TFormFormulaCompilation(this);
            controller->window->setSaveHandler([this, showSaved](const CustomFormulaWriter::FormulaFields &draft) {
                if (const std::optional<QString> problem = DraftProblem(draft))
                    throw CoreError(*problem);
                const QString id = AddCustomFormula(m_core, draft);
                showSaved(draft.province, draft.city, id);
                return id;
            });
        }
        controller->window->proposePlace(m_core.currentProvince(), m_core.currentCity());
        controller->window->show();
        controller->window->raise();
        controller->window->activateWindow();
    });
}
