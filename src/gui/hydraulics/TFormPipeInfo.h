#pragma once
// The pipe parameter editor (编辑管道参数): the diameter symbol, pipe type, roughness and
// diameters of one pipe material, saved as a section of the custom pipes file beside
// the program. Saving a database material overrides it in every later sizing; saving
// under a new name adds a material. The database is never written.
//
// The editor is made at its first opening and lives as long as the main window: its
// material list (copied at that opening), grid and inputs stay as they were left.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormPipeInfo;
}
class QTableWidget;
class StormCalcCore;

class TFormPipeInfo : public QDialog {
    Q_OBJECT
public:
    TFormPipeInfo(QWidget *owner, StormCalcCore &core);
    ~TFormPipeInfo() override;

    // Shows the editor of mainWindow modally (made at the first call, with the pipe
    // materials of the session and material selected). Returns whether a section was
    // saved while it showed: the material list of the main window may then need the
    // new name.
    static bool Open(QWidget *mainWindow, StormCalcCore &core, const QString &material);
    // The editor mainWindow already has, or nullptr.
    static TFormPipeInfo *Of(QWidget *mainWindow);
    // The steps of the first opening: the material list, material selected (else the
    // first), its data loaded.
    void Prepare(const QString &material);

    // Loads the selected material into the editor.
    void cbb_PipeChange();
    // The six commands by tag: 1 增加, 2 删除, 3 上移, 4 下移, 5 保存, 6 退出.
    void Button1Click(int tag);
    // Whether a save has succeeded since the flag was last cleared.
    bool savedSinceOpen() const { return m_saved; }

private:
    void FormCreate();
    void setRow(int row, const QString &diameter, const QString &inner);
    void swapRows(int a, int b);
    void save();

    std::unique_ptr<Ui::TFormPipeInfo> ui;
    QTableWidget *StringGrid1;
    StormCalcCore &m_core;
    bool m_saved = false;
};
