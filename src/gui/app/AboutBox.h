#pragma once
// The about box "关于": the program's name, its version, the number of formulas in the
// database, the date of the data and a link to the product web site. Created on first
// use and kept; ShowAbout fills it and shows it modally.
#include <QDialog>

class QLabel;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget *parent = nullptr);

    // Fills the three lines; does not show the box.
    void SetAbout(const QString &version, const QString &count, const QString &date);
    // Fills the box and shows it modally over parent's window.
    void ShowAbout(const QString &version, const QString &count, const QString &date);

private:
    void LinkLabel1LinkClick(const QString &link);

    QLabel *Label_Version;
    QLabel *Label_FormulaNum;
    QLabel *Label_LastUpdateDate;
    QLabel *LinkLabel1;
};
